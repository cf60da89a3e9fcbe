// CScreenSaverRegistration: ~/.xscreensaver written in place of the old one, the settings program started.
#include "CScreenSaverRegistration.h"
#include "CXScreenSaverConfig.h"
#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Permission bits of a file, without the file type: 07777 also keeps setuid, setgid and sticky. A
// file that cannot be examined gives 0, which matches none of the modes expected here. As stat
// follows links, a link would yield its target's mode.
mode_t ModeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

}  // namespace

TEST(ScreenSaverRegistration, CreatesTheFileAndStartsTheSettingsProgram)
{
    ScratchHome home;
    RecordingLauncher launcher;
    launcher.installed = "/usr/bin/xscreensaver-settings";
    launcher.findable = QStringList{"xscreensaver-settings"};
    const QString saver = home.Path(".local/share/glowpane/system/Party Time.scr");

    // Install reports the place of the new entry in the list; in a file that did not exist before,
    // that is 0.
    const auto result = CScreenSaverRegistration(launcher).Install(saver);
    EXPECT_EQ(result.index, 0);
    EXPECT_TRUE(result.settingsStarted);
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0].program, "/usr/bin/xscreensaver-settings");
    EXPECT_TRUE(launcher.started[0].arguments.isEmpty());

    const QString file = home.Path(".xscreensaver");
    // A newly created file gets 0644; an existing one keeps its own mode, as the next test shows.
    EXPECT_EQ(ModeOf(file), 0644u);
    const CXScreenSaverConfig config(ReadFile(file), true);
    ASSERT_EQ(config.Programs().size(), 1);
    // The entry's name is the file name without folder and .scr.
    EXPECT_EQ(config.Programs()[0].name, "Party Time");
    EXPECT_EQ(CXScreenSaverConfig::FirstShellWord(config.Programs()[0].command), QFile::encodeName(saver));
    // "selected" counts from 0 and has effect together with mode "one", so both have to be written
    // for our screensaver to be the one shown.
    EXPECT_EQ(config.Value("selected"), "0");
    EXPECT_EQ(config.Value("mode"), "one");
}

TEST(ScreenSaverRegistration, ExistingFileKeepsItsModeAndOtherLines)
{
    ScratchHome home;
    RecordingLauncher launcher;  // finds no settings program
    const QString file = home.Path(".xscreensaver");
    const QByteArray original = ReadFile(GLOW_TEST_DATA "/platform/xscreensaver-6.06");
    // 0600 differs from the 0644 of a new file, so a rewrite that forgot to carry the mode over
    // would be noticed.
    ASSERT_TRUE(WriteFile(file, original, QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    const QString saver = home.Path(".local/share/glowpane/system/Glowpane.scr");
    const auto first = CScreenSaverRegistration(launcher).Install(saver);
    const QByteArray once = ReadFile(file);
    const auto second = CScreenSaverRegistration(launcher).Install(saver);
    EXPECT_EQ(first.index, 0);
    // Again 0, not 1: the second install finds its own entry and does not add another before or
    // after it.
    EXPECT_EQ(second.index, 0);
    EXPECT_FALSE(second.settingsStarted);
    // No settings program is found, which must not keep the entry from being written.
    EXPECT_TRUE(launcher.started.empty());
    EXPECT_EQ(ReadFile(file), once) << "a second install changes nothing";
    EXPECT_EQ(ModeOf(file), 0600u);

    CXScreenSaverConfig expected(original, true);
    expected.Install("Glowpane", saver);
    EXPECT_EQ(once, expected.Text());
    // Nothing else may remain beside the file, such as a temporary copy from writing it.
    // QDir::Hidden is needed because the names begin with a dot.
    EXPECT_EQ(QDir(home.Path()).entryList({".xscreensaver*"}, QDir::Files | QDir::Hidden), QStringList({".xscreensaver"}));
}

TEST(ScreenSaverRegistration, LinkedFileIsUpdatedThroughTheLink)
{
    ScratchHome home;
    RecordingLauncher launcher;
    QDir().mkpath(home.Path("dotfiles"));
    ASSERT_TRUE(WriteFile(home.Path("dotfiles/xscreensaver"), "timeout: 0:02:00\n"));
    ASSERT_TRUE(QFile::link(home.Path("dotfiles/xscreensaver"), home.Path(".xscreensaver")));
    EXPECT_EQ(CScreenSaverRegistration(launcher).Install("/opt/Glowpane.scr").index, 0);
    // Putting a new file in place of the link would cut the user's dotfiles off from it; the link
    // has to stay and its target has to change.
    EXPECT_TRUE(QFileInfo(home.Path(".xscreensaver")).isSymLink());
    EXPECT_EQ(CXScreenSaverConfig(ReadFile(home.Path("dotfiles/xscreensaver")), true).Programs().size(), 1);
}

TEST(ScreenSaverRegistration, RealSettingsProgramIsStartedWithoutWaiting)
{
    ScratchHome home;
    QDir().mkpath(home.Path("bin"));
    // Only the older name is on PATH here. It writes down that it ran once the test has got
    // control back (the file "go"), which it only gets when Install did not wait for it.
    ASSERT_TRUE(WriteFile(home.Path("bin/xscreensaver-demo"),
                          "#!/bin/sh\ni=0\n"
                          "while [ ! -e \"$HOME/go\" ] && [ $i -lt 200 ]; do /bin/sleep 0.05; i=$((i+1)); done\n"
                          "[ -e \"$HOME/go\" ] && echo started > \"$HOME/demo.tmp\" && /bin/mv \"$HOME/demo.tmp\" \"$HOME/demo\"\n",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // Narrowed to the scratch folder and one that does not exist, so a settings program installed
    // on the machine cannot be found and started. The script therefore calls sleep and mv by full
    // path. Its loop ends after 200 rounds of 0.05 s, about 10 s, even if "go" never comes.
    qputenv("PATH", QFile::encodeName(home.Path("bin")) + ":/usr/bin/nonexistent");
    CProcessLauncher real;
    const auto result = CScreenSaverRegistration(real).Install("/opt/Glowpane.scr");
    WriteFile(home.Path("go"), "");
    EXPECT_TRUE(result.settingsStarted);
    // The script writes demo.tmp first and then renames it, so a half-written "demo" is never
    // seen. An empty result here means that the waiting time ran out.
    EXPECT_EQ(WaitForFile(home.Path("demo")), "started\n");
}

// Deactivate gives the file back as it was before the first Install, or, when the user changed it
// since, takes out only our entries and the selection of ours.
TEST(ScreenSaverRegistration, DeactivateGivesTheFileBack)
{
    const QByteArray fixture = ReadFile(GLOW_TEST_DATA "/platform/xscreensaver-6.06");
    // Differs from xscreensaver's own layout: the first program stands on the same line as the
    // keyword. Getting these bytes back shows that the file is not merely rewritten in a standard
    // form.
    const QByteArray ownLayout = "timeout: 0:05:00\nmode: random\nselected: 1\nprograms: maze -root\\n\\\n  qix -root\n";
    // Where the user has appended a line, putting back a saved copy would lose it, so those rows
    // expect the original plus that line. Otherwise the original itself is expected, or no file if
    // there was none.
    const struct {
        const char* name;
        bool exists;
        QByteArray before;
        int installs;            // different screensavers activated one after the other
        QByteArray userAppends;  // what the user changes after activation
        QByteArray expected;     // the file after Deactivate
    } cases[] = {
        {"xscreensaver's own file", true, fixture, 1, {}, fixture},
        {"no file before", false, {}, 1, {}, {}},
        {"one-line list, two savers", true, ownLayout, 2, {}, ownLayout},
        {"changed meanwhile", true, fixture, 1, "lock:\t\tTrue\n", fixture + "lock:\t\tTrue\n"},
        {"changed meanwhile, own layout", true, ownLayout, 1, "dpmsEnabled: True\n",
         ownLayout + "dpmsEnabled: True\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new home for each row, so that neither the file nor the record of what was installed
        // carries over to the next.
        ScratchHome home;
        RecordingLauncher launcher;
        const QString file = home.Path(".xscreensaver");
        if (c.exists) {
            ASSERT_TRUE(WriteFile(file, c.before));
        }
        EXPECT_FALSE(CScreenSaverRegistration::IsActive());
        // With two installs the savers are Saver0.scr and Saver1.scr; the state to return to is
        // the one before the first, not the one between them.
        for (int i = 0; i < c.installs; ++i)
            ASSERT_GE(CScreenSaverRegistration(launcher).Install(home.Path(QString("system/Saver%1.scr").arg(i))).index, 0);
        EXPECT_TRUE(CScreenSaverRegistration::IsActive());
        if (!c.userAppends.isEmpty()) {
            ASSERT_TRUE(WriteFile(file, ReadFile(file) + c.userAppends));
        }

        QString why;
        EXPECT_TRUE(CScreenSaverRegistration::Deactivate(&why)) << why.toStdString();
        // Checked apart from the content, because ReadFile gives an empty result both for a
        // missing file and for an empty one.
        EXPECT_EQ(QFileInfo::exists(file), c.exists);
        EXPECT_EQ(ReadFile(file).toStdString(), c.expected.toStdString());
        EXPECT_FALSE(CScreenSaverRegistration::IsActive());
        // Deactivate may be called again at any time: with nothing active it succeeds and leaves
        // the file alone.
        EXPECT_TRUE(CScreenSaverRegistration::Deactivate(&why)) << "nothing left to do is no failure";
        EXPECT_EQ(ReadFile(file).toStdString(), c.expected.toStdString());
    }
}

TEST(ScreenSaverRegistration, DeactivateKeepsTheUsersLaterChoice)
{
    ScratchHome home;
    RecordingLauncher launcher;
    const QString file = home.Path(".xscreensaver");
    ASSERT_TRUE(WriteFile(file, ReadFile(GLOW_TEST_DATA "/platform/xscreensaver-6.06")));
    ASSERT_EQ(CScreenSaverRegistration(launcher).Install(home.Path("Glowpane.scr")).index, 0);
    // The user chooses the third of the list (ours is first) in xscreensaver-settings.
    CXScreenSaverConfig chosen(ReadFile(file), true);
    QByteArray text = chosen.Text();
    // Edits the text the way the settings program would; the search relies on the tab that the
    // fixture's layout has after the colon.
    text.replace("selected:\t0", "selected:\t2");
    ASSERT_TRUE(WriteFile(file, text));
    // replace does nothing when the text is not found, so this makes sure that the user's choice
    // really is in the file before the test goes on.
    ASSERT_EQ(CXScreenSaverConfig(ReadFile(file), true).Value("selected"), "2");

    ASSERT_TRUE(CScreenSaverRegistration::Deactivate());
    const CXScreenSaverConfig after(ReadFile(file), true);
    // Ours was at 0 and the chosen one at 2. With ours gone the rest moves up, so the number must
    // drop to 1 to name the same screensaver; left at 2 it would point to the next one.
    EXPECT_EQ(after.Value("selected"), "1") << "the same screensaver, one place up";
    // The mode must not go back to an earlier value here, because the user's choice of one
    // screensaver depends on it.
    EXPECT_EQ(after.Value("mode"), "one");
    for (const auto& program : after.Programs())
        EXPECT_NE(CXScreenSaverConfig::FirstShellWord(program.command), QFile::encodeName(home.Path("Glowpane.scr")));
}

// Installations side by side: taking one screensaver out leaves the other one's entry, moves the
// selection to it when the removed one was selected, and the last removal gives the file back
// byte for byte; in either order, with the user's own file or none before.
TEST(ScreenSaverRegistration, RemoveTakesOutOneScreensaverAtATime)
{
    const QByteArray fixture = ReadFile(GLOW_TEST_DATA "/platform/xscreensaver-6.06");
    const QByteArray ownLayout =
        "timeout: 0:05:00\nmode: random\nselected: 1\nprograms: maze -root\\n\\\n  qix -root\n";
    // The rows vary what was there before and which of the two goes first, since the original has
    // to come back in either order of removal.
    const struct {
        const char* name;
        bool exists;
        QByteArray before;
        bool firstInstalledGoesFirst;
    } cases[] = {
        {"xscreensaver's file, first installed removed first", true, fixture, true},
        {"xscreensaver's file, last installed removed first", true, fixture, false},
        {"one-line list, last installed removed first", true, ownLayout, false},
        {"no file before", false, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchHome home;
        RecordingLauncher launcher;
        const QString file = home.Path(".xscreensaver");
        if (c.exists) {
            ASSERT_TRUE(WriteFile(file, c.before));
        }
        const QString alpha = home.Path("system/Alpha.scr");
        const QString beta = home.Path("system/Beta.scr");
        ASSERT_GE(CScreenSaverRegistration(launcher).Install(alpha).index, 0);
        ASSERT_GE(CScreenSaverRegistration(launcher).Install(beta).index, 0);
        // The screensavers entered by Install, in the order of their installation.
        EXPECT_EQ(CScreenSaverRegistration::Entered(), QStringList({alpha, beta}));
        const QString gone = c.firstInstalledGoesFirst ? alpha : beta;
        const QString stays = c.firstInstalledGoesFirst ? beta : alpha;

        QString why;
        ASSERT_TRUE(CScreenSaverRegistration::Remove(gone, &why)) << why.toStdString();
        const CXScreenSaverConfig after(ReadFile(file), true);
        // Collects the unquoted program paths, so that the checks do not depend on how a command
        // is quoted or which options follow.
        QList<QByteArray> listed;
        for (const auto& program : after.Programs())
            listed << CXScreenSaverConfig::FirstShellWord(program.command);
        EXPECT_FALSE(listed.contains(QFile::encodeName(gone)));
        EXPECT_TRUE(listed.contains(QFile::encodeName(stays)));
        EXPECT_EQ(after.SelectedProgram(), QFile::encodeName(stays)) << "the remaining one is chosen";
        EXPECT_EQ(after.Value("mode"), "one");
        // One entry of ours is still there, so the registration stays active and the original is
        // not yet put back.
        EXPECT_TRUE(CScreenSaverRegistration::IsActive());
        EXPECT_EQ(CScreenSaverRegistration::Entered(), QStringList({stays}));
        // The second removal must neither fail nor touch the entry that remains, which the final
        // comparison with the original would reveal.
        EXPECT_TRUE(CScreenSaverRegistration::Remove(gone, &why)) << "removed twice: nothing to do";

        ASSERT_TRUE(CScreenSaverRegistration::Remove(stays, &why)) << why.toStdString();
        // The last removal deletes the file if there was none before the first install, instead of
        // leaving an empty one.
        EXPECT_EQ(QFileInfo::exists(file), c.exists);
        EXPECT_EQ(ReadFile(file).toStdString(), c.before.toStdString());
        EXPECT_FALSE(CScreenSaverRegistration::IsActive());
    }
}

// A screensaver that is not ours in the file is never taken out.
TEST(ScreenSaverRegistration, RemoveLeavesOtherEntriesAlone)
{
    ScratchHome home;
    RecordingLauncher launcher;
    const QString file = home.Path(".xscreensaver");
    // This entry resembles one of ours: a quoted name, a .scr path, selected and with mode "one".
    // What sets it apart is that Install never entered it.
    const QByteArray text =
        "mode: one\nselected: 0\nprograms: \\\n  \"Other\" /opt/Other.scr -root \\n\\\n  maze -root\n";
    ASSERT_TRUE(WriteFile(file, text));
    // With nothing of ours to take out, Remove reports success and leaves the file as it is.
    EXPECT_TRUE(CScreenSaverRegistration::Remove("/opt/Other.scr"));
    EXPECT_EQ(ReadFile(file), text);
    ASSERT_GE(CScreenSaverRegistration(launcher).Install(home.Path("system/Mine.scr")).index, 0);
    // Asked again while a registration is active: the presence of Mine.scr must not make Remove
    // treat the other entry as ours.
    EXPECT_TRUE(CScreenSaverRegistration::Remove("/opt/Other.scr"));
    EXPECT_TRUE(ReadFile(file).contains("/opt/Other.scr"));
    ASSERT_TRUE(CScreenSaverRegistration::Remove(home.Path("system/Mine.scr")));
    // Taking out the one entry of ours brings back the exact text from before, including the
    // selection of Other.scr.
    EXPECT_EQ(ReadFile(file), text);
}
