// IdleWatcherRegistrationTest: the idle delay as typed, and what activation puts in place with and without XScreenSaver.
#include "CIdleDelay.h"
#include "CIdleWatcherRegistration.h"
#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A launcher whose xscreensaver-command answers, or not, and whose gsettings tells a delay.
struct SessionLauncher : RecordingLauncher {
    // Answer of xscreensaver-command in Run. It starts false, so a fresh launcher stands for a
    // session where XScreenSaver is found on disk but its daemon does not answer.
    bool daemonRuns = false;
    QByteArray gnomeDelay;  // gsettings' answer; empty: no gsettings
    // One string per Run call, the program and its arguments joined by spaces, so that a test can
    // look up a whole command line at once.
    QStringList ran;

    // Takes the place of the base's findable list: a name resolves to /usr/bin whether or not it
    // exists there. Since xscreensaver-command is thus found in both states, it is the result of
    // Run that tells whether the daemon is there.
    QString FindProgram(const QString& name) const override
    {
        if (name == "gsettings" && gnomeDelay.isEmpty())
            return {};
        return "/usr/bin/" + name;
    }
    // Records the call first, so that failing commands show up in ran as well. gsettings succeeds
    // and hands over gnomeDelay if the caller wants output; xscreensaver-command succeeds only
    // with daemonRuns; other programs fail.
    bool Run(const QString& program, const QStringList& arguments, int, QByteArray* output) override
    {
        ran << program + " " + arguments.join(' ');
        if (program.endsWith("/gsettings")) {
            if (output)
                *output = gnomeDelay;
            return true;
        }
        return program.endsWith("/xscreensaver-command") && daemonRuns;
    }
};

TEST(IdleWatcherRegistration, DelaysAsTyped)
{
    // A bare number counts as seconds, otherwise the unit multiplies it: "10m" is 10 * 60 = 600.
    // The upper end is a day, so "24h" gives 86400 and "25h" is refused with -1, as zero is.
    // Spaces around the text are dropped, but one between number and unit is an error.
    const struct {
        const char* text;
        int seconds;
    } cases[] = {
        {"30s", 30}, {"30", 30},  {"10m", 600}, {"1h", 3600}, {" 5s ", 5}, {"24h", 86400}, {"0", -1}, {"0s", -1},
        {"25h", -1}, {"-5s", -1}, {"5 s", -1},  {"1.5m", -1}, {"10x", -1}, {"", -1},       {"m", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CIdleDelay::ParseDelay(c.text), c.seconds) << c.text;
    EXPECT_EQ(CIdleDelay::DelayText(5), "5 s");
    EXPECT_EQ(CIdleDelay::DelayText(600), "10 min");
    // 5430 = 1 * 3600 + 30 * 60 + 30, so three parts appear. Parts that are zero are left out,
    // which is why 600 above reads "10 min" without seconds.
    EXPECT_EQ(CIdleDelay::DelayText(5430), "1 h 30 min 30 s");
}

TEST(IdleWatcherRegistration, DelayIsTheStoredOneElseTheDesktopsElseTenMinutes)
{
    ScratchHome home;
    SessionLauncher launcher;
    // Nothing is stored and gsettings is not found, which leaves the built-in ten minutes.
    EXPECT_EQ(CIdleDelay::EffectiveDelay(launcher), 600);
    // The variable belongs to the whole process, so its value is kept for the tests that follow. A
    // null array stands for "was not set", which must be undone with qunsetenv rather than by
    // setting an empty value.
    const QByteArray desktop = qEnvironmentVariableIsSet("XDG_CURRENT_DESKTOP") ? qgetenv("XDG_CURRENT_DESKTOP")
                                                                                : QByteArray();
    launcher.gnomeDelay = "uint32 300\n";
    qputenv("XDG_CURRENT_DESKTOP", "openbox");  // gsettings answers GNOME's default there
    EXPECT_EQ(CIdleDelay::EffectiveDelay(launcher), 600);
    qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    // XDG_CURRENT_DESKTOP is a list separated by colons; GNOME counts although it is the second
    // entry. The number is taken from behind the type name in "uint32 300".
    EXPECT_EQ(CIdleDelay::EffectiveDelay(launcher), 300);
    launcher.gnomeDelay = "uint32 0\n";  // GNOME's "never"
    // Zero must not be passed on as a delay of no seconds, so the fallback applies again.
    EXPECT_EQ(CIdleDelay::EffectiveDelay(launcher), 600);
    launcher.gnomeDelay = "uint32 300\n";
    // Restored before the ASSERT below, because a failing ASSERT leaves the test at once and would
    // skip it. The stored 45 has to win whichever desktop is in force from here on.
    desktop.isNull() ? qunsetenv("XDG_CURRENT_DESKTOP") : qputenv("XDG_CURRENT_DESKTOP", desktop);
    ASSERT_TRUE(CIdleDelay::StoreDelay(45));
    EXPECT_EQ(CIdleDelay::EffectiveDelay(launcher), 45);
}

TEST(IdleWatcherRegistration, WatcherIsPutInPlaceOnlyWhereXScreenSaverIsNotInCharge)
{
    ScratchHome home;
    SessionLauncher launcher;
    QDir().mkpath(home.Path("app"));
    // Written without execute permission being asked for; activation has to make its copy
    // executable, as checked below.
    WriteFile(home.Path("app/GlowIdle"), "watcher\n");
    // The space in the folder name shows that the path is quoted in the autostart entry and still
    // passed as a single argument at the start.
    const QString saver = home.Path("My saver/Glowpane.scr");
    const QString program = home.Path(".local/share/glowpane/GlowIdle");
    const QString entry = home.Path(".config/autostart/glowpane-idle.desktop");

    const CIdleWatcherRegistration::Result activated =
        CIdleWatcherRegistration(home.Path("app"), launcher).Activate(saver);
    EXPECT_FALSE(activated.xscreensaverInCharge);
    EXPECT_TRUE(activated.programReady && activated.autostartWritten && activated.started);
    EXPECT_EQ(ReadFile(program), "watcher\n");
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    const QByteArray text = ReadFile(entry);
    // Program and screensaver are quoted separately; without the quotes the space in "My saver"
    // would split the path into two arguments.
    EXPECT_TRUE(text.contains("Exec=\"" + QFile::encodeName(program) + "\" \"" + QFile::encodeName(saver) + "\"\n"))
        << text.constData();
    // An ASSERT, since the lines below index the first element and must not run on an empty
    // vector.
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0].program, program);
    EXPECT_EQ(launcher.started[0].arguments, QStringList{saver});

    // XScreenSaver's daemon answers: it starts the screensaver, and the watcher's entry goes.
    launcher.daemonRuns = true;
    const CIdleWatcherRegistration::Result declined =
        CIdleWatcherRegistration(home.Path("app"), launcher).Activate(saver);
    EXPECT_TRUE(declined.xscreensaverInCharge);
    EXPECT_FALSE(declined.started);
    // The one start is left over from the first activation; the second has added none.
    EXPECT_EQ(launcher.started.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_TRUE(launcher.ran.contains("/usr/bin/xscreensaver-command -version"));
}

// An installer runs from a folder without GlowIdle: the installed screensaver watches by itself.
TEST(IdleWatcherRegistration, ScreensaverIsItsOwnWatcherWithoutGlowIdle)
{
    ScratchHome home;
    SessionLauncher launcher;
    // The folder exists but holds no GlowIdle, so activation finds nothing to copy and falls back
    // to the screensaver.
    QDir().mkpath(home.Path("Downloads"));
    const QString saver = home.Path(".local/share/glowpane/system/Borealis.scr");
    QDir().mkpath(QFileInfo(saver).path());
    WriteFile(saver, "saver\n");
    // Here the screensaver itself is the program that gets started, so it carries the execute bit,
    // unlike the plain GlowIdle file in the test before.
    QFile::setPermissions(saver, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const CIdleWatcherRegistration::Result activated =
        CIdleWatcherRegistration(home.Path("Downloads"), launcher).Activate(saver);
    EXPECT_TRUE(activated.saverWatches && activated.programReady && activated.autostartWritten && activated.started);
    EXPECT_FALSE(QFileInfo::exists(home.Path(".local/share/glowpane/GlowIdle")));
    const QByteArray text = ReadFile(home.Path(".config/autostart/glowpane-idle.desktop"));
    // The switch takes the place of the screensaver's path as the argument: the program already is
    // the screensaver and needs only to be told to watch.
    EXPECT_TRUE(text.contains("Exec=\"" + QFile::encodeName(saver) + "\" \"--idle-watch\"\n")) << text.constData();
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0].program, saver);
    EXPECT_EQ(launcher.started[0].arguments, QStringList{"--idle-watch"});
}

}  // namespace
