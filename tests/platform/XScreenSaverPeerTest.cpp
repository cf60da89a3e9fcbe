// The real XScreenSaver daemon runs the entry CScreenSaverRegistration wrote, from the index it selected.
//
// Runs under Xvfb. XScreenSaver refuses to run screensavers as root, so as root the daemon
// runs as an unprivileged user id; the screensaver is a script that writes down how it was
// started.
#include "CScreenSaverRegistration.h"
#include "CXScreenSaverConfig.h"
#include "PlatformTestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

const uid_t kPeerUser = 4242;

QStringList AsPeer(const QString& program, const QStringList& arguments)
{
    if (::geteuid() != 0)
        return QStringList{program} + arguments;
    return QStringList{"setpriv", "--reuid=" + QString::number(kPeerUser), "--regid=" + QString::number(kPeerUser),
                       "--clear-groups", program}
           + arguments;
}

void GiveAway(const QString& path)
{
    if (::geteuid() == 0)
        QProcess::execute("chown", {"-R", QString::number(kPeerUser) + ":" + QString::number(kPeerUser), path});
}

}  // namespace

TEST(XScreenSaverPeer, DaemonRunsTheSelectedEntry)
{
    ASSERT_FALSE(qEnvironmentVariable("DISPLAY").isEmpty()) << "runs under Xvfb";
    struct Case {
        const char* what;
        bool oursAtThree;  // our entry already stands, disabled and renamed, at index 3
        int index;
    };
    const Case cases[] = {{"first install, head of the list", false, 0}, {"entry replaced where it stands", true, 3}};
    for (const Case& c : cases) {
        ScratchHome home;
        QFile::setPermissions(home.Path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                               | QFileDevice::ReadOther | QFileDevice::ExeOther);
        const QString saver = home.Path("system dir/Glowpane.scr");
        QDir().mkpath(home.Path("system dir"));
        ASSERT_TRUE(WriteFile(saver,
                              "#!/bin/sh\necho \"$*|$XSCREENSAVER_WINDOW\" > \"$HOME/ran.tmp\"\n"
                              "mv \"$HOME/ran.tmp\" \"$HOME/ran\"\nexec sleep 60\n",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                  | QFileDevice::ReadOther | QFileDevice::ExeOther));
        QByteArray text = ReadFile(GLOW_TEST_DATA "/platform/xscreensaver-6.06");
        text.replace("fade:\t\tTrue", "fade:\t\tFalse").replace("lock:\t\tTrue", "lock:\t\tFalse");
        if (c.oursAtThree)
            text.replace("\t\t\t\t\"Phosphor (text)\"  phosphor -root -scale 2 \\n\\\n",
                         "-\t\t\t\t\"Old\"  '" + QFile::encodeName(saver) + "' -root \\n\\\n");
        ASSERT_TRUE(WriteFile(home.Path(".xscreensaver"), text));

        RecordingLauncher launcher;
        ASSERT_EQ(CScreenSaverRegistration(launcher).Install(saver).index, c.index) << c.what;

        const QString auth = qEnvironmentVariable("XAUTHORITY");
        if (!auth.isEmpty())
            QFile::copy(auth, home.Path(".Xauthority"));
        GiveAway(home.Path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.Path());
        if (!auth.isEmpty())
            env.insert("XAUTHORITY", home.Path(".Xauthority"));

        QProcess daemon;
        daemon.setProcessEnvironment(env);
        daemon.setProcessChannelMode(QProcess::MergedChannels);
        const QStringList daemonLine = AsPeer("xscreensaver", {"-no-splash"});
        daemon.start(daemonLine.first(), daemonLine.mid(1));
        ASSERT_TRUE(daemon.waitForStarted());

        // Ask the daemon to blank until it answers (it needs a moment to start).
        const QStringList activate = AsPeer("xscreensaver-command", {"-activate"});
        bool blanked = false;
        for (int i = 0; i < 50 && !blanked; ++i) {
            QProcess command;
            command.setProcessEnvironment(env);
            command.start(activate.first(), activate.mid(1));
            blanked = command.waitForFinished(10000) && command.exitCode() == 0;
            if (!blanked)
                QThread::msleep(200);
        }
        EXPECT_TRUE(blanked) << c.what;
        const QByteArray ran = WaitForFile(home.Path("ran"));
        // Ask the daemon to leave before the next case starts one on the same display;
        // a signal to runuser alone may leave it running under load.
        const QStringList leave = AsPeer("xscreensaver-command", {"-exit"});
        QProcess exit;
        exit.setProcessEnvironment(env);
        exit.start(leave.first(), leave.mid(1));
        exit.waitForFinished(10000);
        if (!daemon.waitForFinished(10000)) {
            daemon.terminate();
            daemon.waitForFinished(10000);
        }

        std::printf("ran: %s", ran.constData());
        EXPECT_TRUE(ran.startsWith("--root|0x") || ran.startsWith("-root|0x"))
            << c.what << ": " << ran.constData() << "\n" << daemon.readAll().constData();
    }
}
