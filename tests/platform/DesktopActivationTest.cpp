// CDesktopActivation: the page setting, the GlowDesk copy, the autostart entry and the start, without a display.
#include "CDesktopActivation.h"
#include "CDesktopControl.h"
#include "CPlasmaLogin.h"
#include "CProcessLauncher.h"
#include "DesktopEntryText.h"
#include "CSettingsStore.h"
#include "PlatformTestSupport.h"
#include "CPlatformEnvironment.h"
#include "Environment.h"
#include "ScratchFolder.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Owner rights only, 0700. The tests expect 0755 on the copy, which shows that the activation sets
// the mode itself instead of carrying over the template's.
const QFileDevice::Permissions kExecutable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// The inode tells a file that was left alone from one replaced by a rename, even where the
// contents would look right in both cases.
struct Installed {
    ino_t inode = 0;
    mode_t mode = 0;
};

// A missing file gives inode 0 and mode 0, so a comparison with 0755 fails plainly. The mask drops
// the file type bits and keeps the permissions.
Installed StatOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_ino, static_cast<mode_t>(st.st_mode & 07777)};
}

// App() is where a test puts the template GlowSaver.dat, GlowDesk() is where the activation must
// place its copy, and Autostart() is the entry it must write. The recording launcher notes each
// start in order without running the program, so the tests can check program and arguments.
class DesktopActivation : public ::testing::Test {
protected:
    QString App() const { return home.Path("app"); }
    QString GlowDesk() const { return home.Path(".local/share/glowpane/GlowDesk"); }
    QString Autostart() const { return home.Path(".config/autostart/glowpane-desktop.desktop"); }
    // Only the application folder is made here. The folder of the copy is left for the activation
    // to create.
    void SetUp() override { QDir().mkpath(App()); }

    ScratchHome home;
    RecordingLauncher launcher;
};

}  // namespace

TEST_F(DesktopActivation, CopiesTemplateWritesAutostartAndStartsIt)
{
    ASSERT_TRUE(WriteFile(App() + "/GlowSaver.dat", "template one\n", kExecutable));
    QDir().mkpath(home.Path(".config/autostart"));
    // An entry from another place is already there, so the full comparison below also shows that
    // it is replaced and not kept or appended to.
    ASSERT_TRUE(WriteFile(Autostart(), "[Desktop Entry]\nExec=/old/place/GlowDesk --desktop\n"));
    const auto result = CDesktopActivation(App(), launcher).Activate("/pages/Glowpane.htm");
    EXPECT_TRUE(result.pageRecorded && result.programReady && result.autostartWritten && result.started);

    EXPECT_EQ(CSettingsStore().DesktopPage(), "/pages/Glowpane.htm");
    EXPECT_EQ(ReadFile(GlowDesk()), "template one\n");
    EXPECT_EQ(StatOf(GlowDesk()).mode, 0755u);
    // The Exec line carries --desktop but no page: the page lives in the settings, so choosing
    // another one does not need a new entry.
    EXPECT_EQ(ReadFile(Autostart()), "[Desktop Entry]\n"
                                     "Type=Application\n"
                                     "Name=Glowpane desktop\n"
                                     "Comment=Shows the animated Glowpane page as the desktop\n"
                                     "Exec=\""
                                         + QFile::encodeName(GlowDesk())
                                         + "\" --desktop\n"
                                           "Terminal=false\n"
                                           "NoDisplay=true\n"
                                           "X-GNOME-Autostart-enabled=true\n");
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0].program, GlowDesk());
    // The immediate start, unlike the autostart entry, is handed the page as an argument.
    EXPECT_EQ(launcher.started[0].arguments, QStringList({"--desktop", "/pages/Glowpane.htm"}));
}

TEST_F(DesktopActivation, CopiesOnlyWhenTheTemplateChanged)
{
    ASSERT_TRUE(WriteFile(App() + "/GlowSaver.dat", "template one\n", kExecutable));
    CDesktopActivation activation(App(), launcher);
    activation.Activate("/pages/A.htm");
    const Installed first = StatOf(GlowDesk());
    // Narrows the copy to 0700 by hand. The next activation must bring back 0755 although it has
    // no reason to copy the contents again.
    QFile::setPermissions(GlowDesk(), kExecutable);

    activation.Activate("/pages/B.htm");
    EXPECT_EQ(StatOf(GlowDesk()).inode, first.inode) << "an identical copy must not be rewritten";
    EXPECT_EQ(StatOf(GlowDesk()).mode, 0755u);

    // Only the template's contents change here, which must be enough to cause a new copy. Renaming
    // a finished file into place gives a new inode and leaves a program still running from the old
    // one undisturbed; Linux refuses to open a running executable for writing.
    ASSERT_TRUE(WriteFile(App() + "/GlowSaver.dat", "template two, longer\n", kExecutable));
    activation.Activate("/pages/C.htm");
    EXPECT_EQ(ReadFile(GlowDesk()), "template two, longer\n");
    EXPECT_NE(StatOf(GlowDesk()).inode, first.inode) << "a new copy is renamed into place, not written over";
    EXPECT_EQ(CSettingsStore().DesktopPage(), "/pages/C.htm");
    // Each of the three activations starts the program, including the second, which copied
    // nothing.
    EXPECT_EQ(launcher.started.size(), 3u);
    EXPECT_EQ(QDir(home.Path(".local/share/glowpane")).entryList(QDir::Files), QStringList({"GlowDesk"}))
        << "no temporary file is left behind";
}

TEST_F(DesktopActivation, FallsBackToTheTemplateAnInstallerUnpacked)
{
    // The installer unpacks it into its own scratch folder and activates from the same process.
    CPlatformEnvironment environment(&launcher);
    // The environment is a local object, so it is unset again at the end of the test, before the
    // pointer would outlive it.
    SetEnvironment(&environment);
    const QString unpacked = QFile::decodeName(QByteArray::fromStdString(ScratchFolder::Path()));
    // Pins the folder below the scratch home, which matters because the test later deletes it with
    // everything in it.
    ASSERT_TRUE(unpacked.startsWith(home.Path("tmp/glowpane-" + QString::number(::getuid()) + "/Glowpane/")));
    // App() holds no template in this test, so this one is the only source. It is written without
    // asking for execute rights, and the copy must still come out as 0755.
    ASSERT_TRUE(WriteFile(unpacked + "/GlowSaver.dat", "from the installer\n"));
    const auto result = CDesktopActivation(App(), launcher).Activate("/inst/My Desk.htm");
    EXPECT_TRUE(result.started);
    EXPECT_EQ(ReadFile(GlowDesk()), "from the installer\n");
    EXPECT_EQ(StatOf(GlowDesk()).mode, 0755u);

    // Once the installer's files are gone, the copy keeps the desktop working.
    QDir(unpacked).removeRecursively();
    // Now no template exists anywhere; the copy made by the first activation is enough for another
    // start.
    EXPECT_TRUE(CDesktopActivation(App(), launcher).Activate("/inst/My Desk.htm").started);
    EXPECT_EQ(launcher.started.size(), 2u);
    SetEnvironment(nullptr);
}

TEST_F(DesktopActivation, WithoutAnyTemplateOnlyThePageIsRecorded)
{
    // Differs from the installer case above in that no earlier copy exists either. Recording the
    // page does not depend on the program, so it succeeds while the three later steps report false
    // and leave no entry behind.
    const auto result = CDesktopActivation(App(), launcher).Activate("/pages/Glowpane.htm");
    EXPECT_TRUE(result.pageRecorded);
    EXPECT_FALSE(result.programReady || result.autostartWritten || result.started);
    EXPECT_FALSE(QFileInfo::exists(Autostart()));
    EXPECT_TRUE(launcher.started.empty());
    EXPECT_EQ(CSettingsStore().DesktopPage(), "/pages/Glowpane.htm");
}

TEST_F(DesktopActivation, RealStartRunsTheCopyDetachedWithThePage)
{
    // The template is a script that writes down how it was started.
    ASSERT_TRUE(WriteFile(App() + "/GlowSaver.dat",
                          "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$(dirname \"$0\")/started.tmp\"\n"
                          "mv \"$(dirname \"$0\")/started.tmp\" \"$(dirname \"$0\")/started\"\n",
                          kExecutable));
    // Uses the real launcher, so the script written as the template is actually run. It writes to
    // started.tmp and renames it, so that whoever waits for the file never reads half of it.
    CProcessLauncher real;
    // The space in the folder's name checks that the autostart path is handled whole.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.Path("config dir")));
    const auto result = CDesktopActivation(App(), real).Activate("/pages/My $Desk.htm");
    EXPECT_TRUE(result.started);
    // The start is detached and may return before the script has run, hence the wait. The script
    // prints its own path and then each argument on a line; the page arriving as one line with
    // $Desk intact shows that no shell split or expanded it.
    EXPECT_EQ(WaitForFile(home.Path(".local/share/glowpane/started")),
              QFile::encodeName(GlowDesk()) + "\n--desktop\n/pages/My $Desk.htm\n");
    EXPECT_TRUE(QFileInfo::exists(home.Path("config dir/autostart/glowpane-desktop.desktop")));
}

TEST_F(DesktopActivation, AutostartEntryRunsThroughADesktopEntryLauncher)
{
    // GLib's launcher reads the Exec key back into the program's path, however odd the path.
    const QString gio = QStandardPaths::findExecutable("gio");
    if (gio.isEmpty())
        GTEST_SKIP() << "gio is not installed";
    ASSERT_TRUE(WriteFile(App() + "/GlowSaver.dat",
                          "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$HOME/started.tmp\"\n"
                          "mv \"$HOME/started.tmp\" \"$HOME/started\"\n",
                          kExecutable));
    // The folder's name holds a dollar sign, backquotes, double and single quotes, a backslash and
    // spaces, so the Exec line comes out right only if quoting and escaping both work.
    const QString data = home.Path("we$ird `q` \"d\" \\b 'e'");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    // The recording launcher does not run the script, so the file awaited below can only come from
    // gio.
    ASSERT_TRUE(CDesktopActivation(App(), launcher).Activate("/pages/Glowpane.htm").autostartWritten);

    QProcess launch;
    launch.start(gio, {"launch", Autostart()});
    ASSERT_TRUE(launch.waitForFinished(10000));
    EXPECT_EQ(launch.exitCode(), 0) << launch.readAllStandardError().constData();
    // No page follows --desktop, since the entry does not name one.
    EXPECT_EQ(WaitForFile(home.Path("started")), QFile::encodeName(data + "/glowpane/GlowDesk") + "\n--desktop\n");
}

TEST(DesktopEntryExec, QuotesAndEscapesArguments)
{
    struct Case {
        const char* argument;
        const char* exec;
    };
    // Two layers of escaping apply in turn. Quoting puts a backslash before a dollar sign, quote,
    // backquote or backslash; the entry's string rules then double each backslash. So $ ends as
    // two backslashes and $, and one backslash as four. A newline meets only the second layer and
    // becomes \n, and % is doubled because a single one would begin a field code.
    const Case cases[] = {
        {"/home/u/.local/share/glowpane/GlowDesk", R"("/home/u/.local/share/glowpane/GlowDesk")"},
        {"/home/my user/GlowDesk", R"("/home/my user/GlowDesk")"},
        {"/home/u/50%/GlowDesk", R"("/home/u/50%%/GlowDesk")"},
        {"/home/$USER/GlowDesk", R"("/home/\\$USER/GlowDesk")"},
        {"/home/a\"b/GlowDesk", R"("/home/a\\"b/GlowDesk")"},
        {"/home/a`b`/GlowDesk", R"("/home/a\\`b\\`/GlowDesk")"},
        {"/home/back\\slash/GlowDesk", R"("/home/back\\\\slash/GlowDesk")"},
        {"/home/new\nline/GlowDesk", R"("/home/new\nline/GlowDesk")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DesktopEntryText::QuoteExecArgument(QString::fromUtf8(c.argument)), QString::fromUtf8(c.exec))
            << c.argument;
}

TEST_F(DesktopActivation, AScreensPageIsItsOwnAndDisablingItLeavesTheOthers)
{
    ASSERT_TRUE(WriteFile(App() + "/GlowSaver.dat", "template\n", kExecutable));
    CDesktopActivation activation(App(), launcher);
    activation.Activate("/pages/All.htm");
    // The second argument names a screen, so the page is recorded for that screen alone and the
    // page for all is not touched.
    const auto result = activation.Activate("/pages/Left.htm", "HDMI-1");
    activation.Activate("/pages/Right.htm", "eDP-1");
    EXPECT_TRUE(result.pageRecorded && result.programReady && result.autostartWritten && result.started);
    EXPECT_EQ(CSettingsStore().DesktopPage(), "/pages/All.htm") << "the page for all stays";
    const QMap<QString, QString> own{{"HDMI-1", "/pages/Left.htm"}, {"eDP-1", "/pages/Right.htm"}};
    EXPECT_EQ(CSettingsStore().ScreenPages(), own);
    // No desktop runs: one starts and reads the recorded pages itself.
    ASSERT_EQ(launcher.started.size(), 3u);
    // Entry 1 is the HDMI-1 activation. It gets no page argument, whereas an activation without a
    // screen passes its page along.
    EXPECT_EQ(launcher.started[1].arguments, QStringList({"--desktop"}));

    QString why;
    // A screen without a record is refused with a reason, and the records of the other screens
    // stay as they are.
    EXPECT_FALSE(CDesktopControl::DisableScreen(launcher, "DP-3", &why));
    EXPECT_EQ(why, "no page of its own is recorded for screen DP-3");
    EXPECT_TRUE(CDesktopControl::DisableScreen(launcher, "HDMI-1", &why));
    EXPECT_EQ(CSettingsStore().ScreenPages(), (QMap<QString, QString>{{"eDP-1", "/pages/Right.htm"}}));
    EXPECT_EQ(CSettingsStore().DesktopPage(), "/pages/All.htm");
    // A page for all and one for eDP-1 remain, so the autostart entry must survive the removal of
    // HDMI-1.
    EXPECT_TRUE(QFileInfo::exists(Autostart()));

    // The last page gone, the desktop is disabled whole.
    CSettingsStore().SetDesktopPage(QString());
    // The page for all was cleared just before, so eDP-1 holds the last record. Removing it must
    // also take away the autostart entry.
    EXPECT_TRUE(CDesktopControl::DisableScreen(launcher, "eDP-1", &why));
    EXPECT_TRUE(CSettingsStore().ScreenPages().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Autostart()));
    EXPECT_FALSE(CDesktopControl::IsActive());
}

TEST_F(DesktopActivation, ScreenPagePathKeepsTheNameInOneFolder)
{
    const QString data = home.Path(".local/share/glowpane/Web/Wallpaper/Screens/");
    EXPECT_EQ(CDesktopActivation::ScreenPagePath("HDMI-1"), data + "HDMI-1/Glowpane");
    // The dots and the slash are percent-encoded, so "../x" becomes the single folder name
    // %2E%2E%2Fx. Unencoded, it would climb out of Screens.
    EXPECT_EQ(CDesktopActivation::ScreenPagePath("../x"), data + "%2E%2E%2Fx/Glowpane");
    // Asking for the path also creates the screen's folder.
    EXPECT_TRUE(QFileInfo(data + "HDMI-1").isDir());
}

// Under Plasma the program the autostart entry starts gives Plasma the page only where Plasma lacks
// it, and never undoes a wallpaper the user chose in Plasma since.
TEST(PlasmaLogin, GivesThePageOnlyWherePlasmaLacksIt)
{
    const QString page = "/home/u/.local/share/glowpane/Web/Wallpaper/Glowpane.htm";
    // The page's path begins with a slash, so the address gets the three slashes of a file address
    // without a host.
    const QString shown = "file://" + page;
    // What Plasma shows decides first: our plugin needs the page again if one of its addresses
    // differs, and our still is always replaced here. An empty kind means neither of ours, and
    // then givenBefore decides: true means the user has changed it since, so it is left alone;
    // false means it was never given, so it is shown.
    const struct {
        const char* name;
        CPlasmaLogin::Shown plasma;
        bool givenBefore;
        bool show;
    } cases[] = {
        {"our plugin with the page", {"Plasma wallpaper", {shown, shown}}, true, false},
        {"our plugin with a page from before", {"Plasma wallpaper", {shown, "file:///old/Glowpane.htm"}}, true, true},
        {"our still", {"still", {}}, true, true},
        {"a wallpaper the user chose since", {"", {}}, true, false},
        {"never given it (chosen in another session)", {"", {}}, false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPlasmaLogin::ShouldShow(c.plasma, page, c.givenBefore), c.show) << c.name;
}
