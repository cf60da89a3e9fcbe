// CProject over CPlatformEnvironment: the wallpaper, the screensaver and the settings reach the user's desktop files.
#include "CPlatformEnvironment.h"
#include "CProject.h"
#include "CSettingsStore.h"
#include "CXScreenSaverConfig.h"
#include "EditorSettings.h"
#include "RecordText.h"
#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Turns a Qt path into the bytes that CProject and the environment take, in the encoding used for
// file names.
std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A home of its own, the desktop environment installed with a recording launcher, and a
// fake application folder whose templates are copies of an executable.
class ProjectOnDesktop : public ::testing::Test {
protected:
    ScratchHome home;
    RecordingLauncher launcher;
    // Keeps the launcher's address, so launcher must stay declared before it: members are built in
    // this order and destroyed in reverse.
    CPlatformEnvironment env{&launcher};
    CProject project;

    void SetUp() override
    {
        // With only the settings program findable, the outcome does not depend on what is
        // installed on the machine running the test.
        launcher.installed = "/usr/bin/xscreensaver-settings";
        launcher.findable = QStringList{"xscreensaver-settings"};
        QDir().mkpath(home.Path("app"));
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, which would
        // otherwise work without a template.
        ASSERT_TRUE(QFile::copy("/bin/true", home.Path("app/GlowSaver.dat")));
        env.SetApplicationFolder(home.Path("app"));
        // Installs env for the engine code as a whole, so it comes after the application folder is
        // set and before a test uses project.
        SetEnvironment(&env);
        SetFieldText(project.Record().name, "Party");
    }
    // Runs before the members are destroyed; without the reset, the engine would keep a pointer to
    // an env that no longer exists.
    void TearDown() override { SetEnvironment(nullptr); }
};

}  // namespace

TEST_F(ProjectOnDesktop, SetAsWallpaperWithoutPathActivatesTheDefaultPage)
{
    // An empty path selects the default page under the data folder, and a result other than zero
    // means success.
    ASSERT_NE(project.SetAsWallpaper(""), 0);
    const QString page = home.Path(".local/share/glowpane/Web/Wallpaper/Glowpane.htm");
    EXPECT_TRUE(QFileInfo::exists(page));
    EXPECT_EQ(CSettingsStore().DesktopPage(), page);
    EXPECT_TRUE(ReadFile(home.Path(".config/autostart/glowpane-desktop.desktop")).contains("--desktop"));
    // The desktop program is a copy of the GlowSaver.dat template, which SetUp made from
    // /bin/true; equal bytes show that it was copied unchanged.
    EXPECT_EQ(ReadFile(home.Path(".local/share/glowpane/GlowDesk")), ReadFile("/bin/true"));
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0].program, home.Path(".local/share/glowpane/GlowDesk"));
    EXPECT_EQ(launcher.started[0].arguments, QStringList({"--desktop", page}));
}

TEST_F(ProjectOnDesktop, SetAsWallpaperWithAPathActivatesThatPage)
{
    QDir().mkpath(home.Path("Inst"));
    // The path has no extension: "Inst/My Desk" becomes "Inst/My Desk.htm", and that full name has
    // to reach both the settings and the started program. The space must not split the argument.
    ASSERT_NE(project.SetAsWallpaper(Native(home.Path("Inst/My Desk"))), 0);
    EXPECT_EQ(CSettingsStore().DesktopPage(), home.Path("Inst/My Desk.htm"));
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0].arguments, QStringList({"--desktop", home.Path("Inst/My Desk.htm")}));
}

TEST_F(ProjectOnDesktop, InstallScreenSaverWithoutAnyXScreenSaverFile)
{
    ASSERT_NE(project.InstallScreenSaver("", ""), 0);
    const QString saver = home.Path(".local/share/glowpane/system/Glowpane.scr");
    // The template is plain data to the engine, but the screensaver made from it has to be
    // runnable, or XScreenSaver could not start it.
    EXPECT_TRUE(QFileInfo(saver).isExecutable());
    const CXScreenSaverConfig config(ReadFile(home.Path(".xscreensaver")), true);
    ASSERT_EQ(config.Programs().size(), 1);
    // The command is compared by its first shell word, which undoes the quoting, and not as raw
    // text.
    EXPECT_EQ(CXScreenSaverConfig::FirstShellWord(config.Programs()[0].command), QFile::encodeName(saver));
    EXPECT_EQ(config.Value("mode"), "one");
    // No XScreenSaver daemon answers and no GlowIdle lies beside the program: the screensaver is
    // started as its own idle watcher, and XScreenSaver's settings stay closed.
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0].program, saver);
    EXPECT_EQ(launcher.started[0].arguments, QStringList{"--idle-watch"});
}

TEST_F(ProjectOnDesktop, InstallScreenSaverKeepsAnExistingFileAndReplacesItsEntry)
{
    const QByteArray original = ReadFile(GLOW_TEST_DATA "/platform/xscreensaver-6.06");
    ASSERT_FALSE(original.isEmpty());
    ASSERT_TRUE(WriteFile(home.Path(".xscreensaver"), original));
    const QString saver = home.Path("Party Time.scr");

    ASSERT_NE(project.InstallScreenSaver(Native(saver), ""), 0);
    const QByteArray once = ReadFile(home.Path(".xscreensaver"));
    // The expected text comes from applying Install to the original in memory, under the name
    // "Party Time" taken from the file name. The comparison thus covers the rest of the file as
    // well, not just the new entry.
    CXScreenSaverConfig expected(original, true);
    expected.Install("Party Time", saver);
    EXPECT_EQ(once, expected.Text()) << "every other line and setting kept byte for byte";

    ASSERT_NE(project.InstallScreenSaver(Native(saver), ""), 0);
    EXPECT_EQ(ReadFile(home.Path(".xscreensaver")), once) << "the entry is replaced, not added again";
    const auto programs = CXScreenSaverConfig(once, true).Programs();
    // Counts the entries by the unquoted program path, since the space in "Party Time.scr" means
    // the path is quoted in the command. One match after two installs shows that the old entry was
    // replaced.
    EXPECT_EQ(std::count_if(programs.begin(), programs.end(),
                            [&](const CXScreenSaverConfig::Program& p) {
                                return CXScreenSaverConfig::FirstShellWord(p.command) == QFile::encodeName(saver);
                            }),
              1);
}

TEST_F(ProjectOnDesktop, EditorSettingsLiveInTheSettingsStore)
{
    EditorSettings written;
    written.placement.left = 42;
    SetFieldText(written.defaults.copyright, "(c) Tester");
    ASSERT_NE(written.Write(), 0);
    // The record has a fixed size of 792 bytes, on which the check for a short value below is
    // built.
    EXPECT_EQ(CSettingsStore().ReadBinary("Settings", "Settings")->size(), 792);

    EditorSettings read;
    ASSERT_NE(read.Read(), 0);
    // Comparing the encoded forms covers the whole record, including fields this test never set.
    EXPECT_EQ(read.Encode(), written.Encode());

    // One byte short of 792. Such a value must be ignored as a whole rather than read in part, so
    // the settings stay equal to freshly built ones.
    CSettingsStore().WriteBinary("Settings", "Settings", QByteArray(791, '\1'));
    EditorSettings ignored;
    ignored.Read();
    EXPECT_EQ(ignored.Encode(), EditorSettings().Encode());
}
