// CPlatformFolders: XDG folders taken from the environment at each call, and the private temporary folder.
#include "CPlatformFolders.h"
#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t ModeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

QString OwnTempFolder(const ScratchHome& home)
{
    return home.Path("tmp/glowpane-" + QString::number(::getuid()));
}

}  // namespace

TEST(Folders, ApplicationFolderIsTheRunningProgramsFolder)
{
    const auto exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(CPlatformFolders::ApplicationFolder().toStdString(), exe.parent_path().string());
}

TEST(Folders, DefaultsBelowHomeAreCreatedOnDemand)
{
    ScratchHome home;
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
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.Path("data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.Path("cache")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.Path("config")));
    EXPECT_EQ(CPlatformFolders::DataFolder(), home.Path("data/glowpane"));
    EXPECT_EQ(CPlatformFolders::SystemFolder(), home.Path("data/glowpane/system"));
    EXPECT_EQ(CPlatformFolders::AutostartFolder(), home.Path("config/autostart"));

    // A relative XDG path is not valid and is ignored.
    qputenv("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(CPlatformFolders::DataFolder(), home.Path(".local/share/glowpane"));
}

TEST(Folders, TempFolderIsRuntimeFolderWhenSet)
{
    ScratchHome home;
    QDir().mkpath(home.Path("run"));
    QFile::setPermissions(home.Path("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.Path("run")));
    EXPECT_EQ(CPlatformFolders::TempFolder(), home.Path("run"));
}

TEST(Folders, TempFolderIsCreatedPrivateBelowTmpdir)
{
    ScratchHome home;
    EXPECT_EQ(CPlatformFolders::TempFolder(), OwnTempFolder(home));
    EXPECT_EQ(ModeOf(OwnTempFolder(home)), 0700u);

    // Readable by others but writable only by us: tightened, not refused.
    ::chmod(QFile::encodeName(OwnTempFolder(home)).constData(), 0755);
    EXPECT_EQ(CPlatformFolders::TempFolder(), OwnTempFolder(home));
    EXPECT_EQ(ModeOf(OwnTempFolder(home)), 0700u);
}

TEST(Folders, UnsafeTempFolderIsRefused)
{
    struct Case {
        const char* what;
        void (*prepare)(const QString& place, const QString& elsewhere);
    };
    const Case cases[] = {
        {"symbolic link to a folder of ours",
         [](const QString& place, const QString& elsewhere) {
             QDir().mkpath(elsewhere);
             ::chmod(QFile::encodeName(elsewhere).constData(), 0700);
             QFile::link(elsewhere, place);
         }},
        {"dangling symbolic link", [](const QString& place, const QString& elsewhere) { QFile::link(elsewhere, place); }},
        {"plain file", [](const QString& place, const QString&) { WriteFile(place, "x"); }},
        {"writable by everybody",
         [](const QString& place, const QString&) {
             QDir().mkpath(place);
             ::chmod(QFile::encodeName(place).constData(), 0777);
         }},
        {"writable by the group",
         [](const QString& place, const QString&) {
             QDir().mkpath(place);
             ::chmod(QFile::encodeName(place).constData(), 0770);
         }},
    };
    for (const Case& c : cases) {
        ScratchHome home;
        c.prepare(OwnTempFolder(home), home.Path("elsewhere"));
        EXPECT_EQ(CPlatformFolders::TempFolder(), QString()) << c.what;
    }
}

TEST(Folders, TempFolderOwnedByAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder away";
    ScratchHome home;
    QDir().mkpath(OwnTempFolder(home));
    ::chmod(QFile::encodeName(OwnTempFolder(home)).constData(), 0700);
    ASSERT_EQ(::chown(QFile::encodeName(OwnTempFolder(home)).constData(), 65534, 65534), 0);
    EXPECT_EQ(CPlatformFolders::TempFolder(), QString());
}

TEST(Folders, UnsafeRuntimeFolderFallsBackToOwnFolder)
{
    ScratchHome home;
    QDir().mkpath(home.Path("run"));
    ::chmod(QFile::encodeName(home.Path("run")).constData(), 0777);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.Path("run")));
    EXPECT_EQ(CPlatformFolders::TempFolder(), OwnTempFolder(home));
}
