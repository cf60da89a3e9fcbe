// CPlatformFolders: XDG folders taken from the environment at each call, and the private temporary folder.
#include "CPlatformFolders.h"
#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat, so for a symbolic link it reports the link itself and not its target. A missing path
// gives 0.
mode_t ModeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// The user's number is part of the name, so users who share a temporary folder get different
// places.
QString OwnTempFolder(const ScratchHome& home)
{
    return home.Path("tmp/glowpane-" + QString::number(::getuid()));
}

}  // namespace

TEST(Folders, ApplicationFolderIsTheRunningProgramsFolder)
{
    // The kernel's own link to the running program gives the expected folder without going through
    // the code under test.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(CPlatformFolders::ApplicationFolder().toStdString(), exe.parent_path().string());
}

TEST(Folders, DefaultsBelowHomeAreCreatedOnDemand)
{
    ScratchHome home;
    // Nothing exists below .local yet, so the folders found at the end must have been made by the
    // calls in between.
    EXPECT_FALSE(QFileInfo::exists(home.Path(".local")));
    EXPECT_EQ(CPlatformFolders::DataFolder(), home.Path(".local/share/glowpane"));
    EXPECT_EQ(CPlatformFolders::WallpaperFolder(), home.Path(".local/share/glowpane/Web/Wallpaper"));
    EXPECT_EQ(CPlatformFolders::SystemFolder(), home.Path(".local/share/glowpane/system"));
    EXPECT_EQ(CPlatformFolders::AutostartFolder(), home.Path(".config/autostart"));
    for (const char* folder : {".local/share/glowpane/Web/Wallpaper", ".local/share/glowpane/system"})
        EXPECT_TRUE(QFileInfo(home.Path(folder)).isDir()) << folder;
}

TEST(Folders, XdgVariablesAreReadAtEachCall)
{
    ScratchHome home;
    // The variables change while the process runs, so a folder remembered from an earlier call
    // would fail these checks.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.Path("data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.Path("cache")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.Path("config")));
    EXPECT_EQ(CPlatformFolders::DataFolder(), home.Path("data/glowpane"));
    EXPECT_EQ(CPlatformFolders::SystemFolder(), home.Path("data/glowpane/system"));
    EXPECT_EQ(CPlatformFolders::AutostartFolder(), home.Path("config/autostart"));

    // A relative XDG path is not valid and is ignored.
    qputenv("XDG_DATA_HOME", "relative/data");
    // The answer returns to the default below home; neither the relative path nor the earlier
    // value of data may be used.
    EXPECT_EQ(CPlatformFolders::DataFolder(), home.Path(".local/share/glowpane"));
}

TEST(Folders, TempFolderIsRuntimeFolderWhenSet)
{
    ScratchHome home;
    QDir().mkpath(home.Path("run"));
    // Owner-only rights are what make the folder acceptable; the last test gives it 0777 and sees
    // it refused.
    QFile::setPermissions(home.Path("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.Path("run")));
    // The runtime folder is returned as it is, with no glowpane folder added below it.
    EXPECT_EQ(CPlatformFolders::TempFolder(), home.Path("run"));
}

TEST(Folders, TempFolderIsCreatedPrivateBelowTmpdir)
{
    ScratchHome home;
    EXPECT_EQ(CPlatformFolders::TempFolder(), OwnTempFolder(home));
    // The mode is exactly 0700.
    EXPECT_EQ(ModeOf(OwnTempFolder(home)), 0700u);

    // Readable by others but writable only by us: tightened, not refused.
    ::chmod(QFile::encodeName(OwnTempFolder(home)).constData(), 0755);
    EXPECT_EQ(CPlatformFolders::TempFolder(), OwnTempFolder(home));
    EXPECT_EQ(ModeOf(OwnTempFolder(home)), 0700u);
}

// A fresh folder beside the expected one: "glowpane-<uid>.XXXXXX", ours and 0700, and the same
// one for every later call.
void ExpectFallbackFolder(const ScratchHome& home, const char* what)
{
    const QString folder = CPlatformFolders::TempFolder();
    EXPECT_TRUE(folder.startsWith(OwnTempFolder(home) + QLatin1Char('.'))) << what << ": " << folder.toStdString();
    // The 7 is the dot plus the six characters that make the name unique.
    EXPECT_EQ(folder.size(), OwnTempFolder(home).size() + 7) << what;
    EXPECT_EQ(ModeOf(folder), 0700u) << what;
    EXPECT_TRUE(QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink()) << what;
    // A second call must find the folder made by the first. Otherwise each call would leave
    // another folder behind and callers would not share one place.
    EXPECT_EQ(CPlatformFolders::TempFolder(), folder) << what << ": found again";
}

TEST(Folders, UnsafeTempFolderIsLeftAloneForAFreshOne)
{
    struct Case {
        const char* what;
        // The lambdas below capture nothing, so they convert to this plain function pointer; place
        // is the expected folder and elsewhere a spare path for link targets.
        void (*prepare)(const QString& place, const QString& elsewhere);
    };
    const Case cases[] = {
        {"symbolic link to a folder of ours",
         [](const QString& place, const QString& elsewhere) {
             // The target is a folder of our own with mode 0700, so it would pass every other
             // check and only the link itself can cause the refusal.
             QDir().mkpath(elsewhere);
             ::chmod(QFile::encodeName(elsewhere).constData(), 0700);
             QFile::link(elsewhere, place);
         }},
        {"dangling symbolic link", [](const QString& place, const QString& elsewhere) { QFile::link(elsewhere, place); }},
        {"plain file", [](const QString& place, const QString&) { WriteFile(place, "x"); }},
        {"writable by everybody",
         [](const QString& place, const QString&) {
             // The rights are set with a separate chmod because the umask would take bits away
             // from a newly made folder.
             QDir().mkpath(place);
             ::chmod(QFile::encodeName(place).constData(), 0777);
         }},
        {"writable by the group",
         [](const QString& place, const QString&) {
             // Nothing is granted to others here: write access for the group is enough for a
             // refusal.
             QDir().mkpath(place);
             ::chmod(QFile::encodeName(place).constData(), 0770);
         }},
    };
    for (const Case& c : cases) {
        // A new home for each case keeps the fallback folder of one case from being found by the
        // next.
        ScratchHome home;
        c.prepare(OwnTempFolder(home), home.Path("elsewhere"));
        // Taken before the first call, so that the comparison at the end shows the refused object
        // was not tightened. For a link this is the mode of the link itself.
        const mode_t before = ModeOf(OwnTempFolder(home));
        ExpectFallbackFolder(home, c.what);
        EXPECT_EQ(ModeOf(OwnTempFolder(home)), before) << c.what << ": left as it was";
    }
}

// Another user made the expected folder first (and a look-alike of the fallback's name): we use
// a fresh folder of our own, and theirs stay as they were.
TEST(Folders, TempFolderOwnedByAnotherUserChangesNothing)
{
    // Only root may give files to another user, so the test is skipped for everybody else.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder away";
    ScratchHome home;
    // The second name has the fallback's form, a dot and six characters. A search that went by
    // name alone would pick it, so the owner has to be checked too.
    const QString theirs[] = {OwnTempFolder(home), OwnTempFolder(home) + QStringLiteral(".AAAAAA")};
    for (const QString& folder : theirs) {
        QDir().mkpath(folder);
        WriteFile(folder + QStringLiteral("/GlowDesk-_0"), "theirs");
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        // The file and its folder both change owner, so nothing in them belongs to the user
        // running the test.
        ASSERT_EQ(::chown(QFile::encodeName(folder + QStringLiteral("/GlowDesk-_0")).constData(), 65534, 65534), 0);
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    }
    ExpectFallbackFolder(home, "owned by another user");
    for (const QString& folder : theirs) {
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        // The listing must hold just the file placed there, which shows that nothing was added to
        // or removed from either folder.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::System), QStringList{QStringLiteral("GlowDesk-_0")});
    }
}

TEST(Folders, UnsafeRuntimeFolderFallsBackToOwnFolder)
{
    ScratchHome home;
    QDir().mkpath(home.Path("run"));
    ::chmod(QFile::encodeName(home.Path("run")).constData(), 0777);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.Path("run")));
    // The result has no six-character suffix: the usual place below the temporary folder is still
    // free, so no fresh folder beside it is needed.
    EXPECT_EQ(CPlatformFolders::TempFolder(), OwnTempFolder(home));
}
