// Real installer programs under Xvfb: the bare template and a package without a project end silently;
// an installer built from a project is driven with xdotool through a full installation; two
// installations live side by side and are removed one after the other.
#include "CDesktopControl.h"
#include "CPlatformEnvironment.h"
#include "CInstallation.h"
#include "CProcessLauncher.h"
#include "CSelfExe.h"
#include "CUninstallation.h"
#include "CXScreenSaverConfig.h"
#include "Environment.h"
#include "InstallerTestSupport.h"
#include "ScratchHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryFile>
#include <QtTest>

#include <csignal>

using namespace InstallerTest;

namespace {

const QByteArray kIdleWatch = QByteArrayLiteral("--idle-watch");

// A copy of the template at target with the files appended as package entries.
bool MakeInstaller(const QString& target, const QStringList& entries)
{
    QFile::remove(target);
    if (!QFile::copy(AppFolder() + QStringLiteral("/GlowInst.dat"), target))
        return false;
    QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner | QFile::ExeUser);
    CSelfExe package;
    if (!package.Open(target.toStdString(), true))
        return false;
    for (const QString& entry : entries)
        if (package.AppendFile(entry.toStdString(), true) == 0)
            return false;
    return true;
}

QString Run(const QString& program, const QStringList& args, int timeoutMs = 30000)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The id of the visible window whose title is exactly title, waiting up to timeoutMs.
QString WaitForWindow(const QString& title, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const QString ids = Run(QStringLiteral("xdotool"),
                                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                 QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')});
        if (!ids.isEmpty())
            return ids.split(QLatin1Char('\n')).first();
        QTest::qWait(200);
    }
    return {};
}

// The screen as a person sees it.
QImage ScreenShot()
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/shot-XXXXXX.png"));
    if (!file.open())
        return {};
    Run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file.fileName()});
    return QImage(file.fileName());
}

// Pixels (of every second row and column) that differ between a and b; varied tells whether a
// shows more than one colour.
int ChangedPixels(const QImage& a, const QImage& b, bool* varied)
{
    int changed = 0;
    *varied = false;
    if (a.isNull() || a.size() != b.size())
        return 0;
    const QRgb first = a.pixel(0, 0);
    for (int y = 0; y < a.height(); y += 2)
        for (int x = 0; x < a.width(); x += 2) {
            if (a.pixel(x, y) != b.pixel(x, y))
                ++changed;
            if (a.pixel(x, y) != first)
                *varied = true;
        }
    return changed;
}

// Activates window and types each key into it, as a person would.
void Keys(const QString& window, const QStringList& keys)
{
    for (const QString& key : keys) {
        Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window}, 5000);
        Run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}, 5000);
        Run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key});
        QTest::qWait(700);
    }
}

// Processes running program (a path, or a name found in PATH) that the installer started under the
// test's own home, so that the test ends only what it caused to run; with firstArgument, only those
// whose first argument it is.
QList<qint64> ProcessesOf(const QString& program, const QByteArray& firstArgument = {})
{
    QList<qint64> pids;
    const QByteArray home = "HOME=" + QDir::homePath().toUtf8();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QFile cmdline(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
        QFile environ(QStringLiteral("/proc/") + entry + QStringLiteral("/environ"));
        if (!cmdline.open(QIODevice::ReadOnly) || !environ.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> argv = cmdline.readAll().split('\0');
        const QByteArray argv0 = argv.value(0);
        bool same = program.contains(QLatin1Char('/')) ? argv0 == program.toUtf8()
                                                       : argv0.split('/').last() == program.toUtf8();
        same = same && (firstArgument.isEmpty() || argv.value(1) == firstArgument);
        if (same && environ.readAll().split('\0').contains(home))
            pids << pid;
    }
    return pids;
}

}  // namespace

class InstallerProcessTest : public QObject {
    Q_OBJECT
    QString m_work;
    QString m_saverTemplate;

private slots:
    void initTestCase()
    {
        m_work = QDir::homePath() + QStringLiteral("/work");
        QDir().mkpath(m_work);
        m_saverTemplate = AppFolder() + QStringLiteral("/GlowSaver.dat");
        QVERIFY(QFileInfo::exists(AppFolder() + QStringLiteral("/GlowInst.dat")));
        QVERIFY(QFileInfo::exists(m_saverTemplate));
    }

    void bareTemplateEndsSilently()
    {
        QProcess p;
        p.start(AppFolder() + QStringLiteral("/GlowInst.dat"), {});
        QVERIFY(p.waitForStarted(10000));
        const qint64 pid = p.processId();
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(p.readAllStandardOutput(), QByteArray());
        QCOMPARE(p.readAllStandardError(), QByteArray());
        QVERIFY(!QFileInfo::exists(ScratchParent()) ||
                QDir(ScratchParent()).entryList({QString::number(pid) + QStringLiteral(".*")}).isEmpty());
    }

    void packageWithoutAProjectEndsSilently()
    {
        const QString notProject = m_work + QStringLiteral("/notes.txt");
        QFile f(notProject);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("GlowEd4 is not the magic; this is just text.\n");
        f.close();
        const QString installer = m_work + QStringLiteral("/broken.run");
        QVERIFY(MakeInstaller(installer, {notProject, m_saverTemplate}));
        QProcess p;
        QProcessEnvironment keep = QProcessEnvironment::systemEnvironment();
        keep.insert(QStringLiteral("GLOWPANE_KEEP_SCRATCH"), QStringLiteral("1"));
        p.setProcessEnvironment(keep);
        p.start(installer, {});
        QVERIFY(p.waitForStarted(10000));
        const qint64 pid = p.processId();
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        // Entry 0 was unpacked, and that is all: no screensaver template, no window.
        const QString scratch = ProcessScratchFolder(pid);
        QVERIFY(!scratch.isEmpty());
        QVERIFY(QFileInfo::exists(scratch + QStringLiteral("/GlowSS.tmp")));
        QVERIFY(!QFileInfo::exists(scratch + QStringLiteral("/GlowSaver.dat")));
    }

    void fullInstallationThroughTheRealProgram()
    {
        InstallerFields fields;
        fields.installerName = QStringLiteral("Borealis");
        const QString folder = QDir::homePath() + QStringLiteral("/Desktops/Borealis Desk");
        fields.installationFolder = folder;
        // Built the way the editor builds it.
        const QString installer = m_work + QStringLiteral("/Borealis.run");
        {
            CProject project;
            MakeProject(project, fields);
            QVERIFY(project.BuildInstaller(installer.toStdString()));
        }
        QVERIFY(QFileInfo(installer).isExecutable());

        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(installer, {});
        QVERIFY(p.waitForStarted());
        const QString window = WaitForWindow(QStringLiteral("Borealis Setup"), 60000);
        QVERIFY2(!window.isEmpty(), "the wizard did not appear");
        // Next (welcome), Next (destination: the project's folder), Install (both components).
        Keys(window, {QStringLiteral("Return"), QStringLiteral("Return"), QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder + QStringLiteral("/Borealis.htm")), 30000);
        // The screensaver settings the installation opened (when XScreenSaver is installed) come
        // up over the wizard; the person closes them, then presses Finish.
        QTest::qWait(1500);
        for (qint64 pid : ProcessesOf(QStringLiteral("xscreensaver-settings")))
            ::kill(static_cast<pid_t>(pid), SIGTERM);
        QTest::qWait(500);
        QCOMPARE(p.state(), QProcess::Running);
        QCOMPARE(WaitForWindow(QStringLiteral("Borealis Setup"), 5000), window);
        Keys(window, {QStringLiteral("Escape")});
        QVERIFY(p.state() == QProcess::NotRunning || p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);

        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Borealis.swf")));
        const QString data = QString::fromUtf8(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/glowpane");
        const QString saver = data + QStringLiteral("/system/Borealis.scr");
        QVERIFY(QFileInfo(saver).isExecutable());
        QFile xscreensaver(QDir::homePath() + QStringLiteral("/.xscreensaver"));
        QVERIFY(xscreensaver.open(QIODevice::ReadOnly));
        QVERIFY(xscreensaver.readAll().contains(saver.toUtf8()));
        const QString autostart = QString::fromUtf8(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/autostart");
        QStringList entries = QDir(autostart).entryList({QStringLiteral("*.desktop")}, QDir::Files);
        QVERIFY(!entries.isEmpty());
        QFile entry(autostart + QLatin1Char('/') + entries.first());
        QVERIFY(entry.open(QIODevice::ReadOnly));
        QVERIFY(entry.readAll().contains("--desktop"));

        // No XScreenSaver daemon runs here and no GlowIdle lies beside the installer: the installed
        // screensaver is its own idle watcher, started now and at every log-in.
        QFile idleEntry(autostart + QStringLiteral("/glowpane-idle.desktop"));
        QVERIFY(idleEntry.open(QIODevice::ReadOnly));
        const QByteArray idleText = idleEntry.readAll();
        QVERIFY2(idleText.contains("\nExec=\"" + saver.toUtf8() + "\" \"--idle-watch\"\n"), idleText.constData());
        QTRY_VERIFY_WITH_TIMEOUT(!ProcessesOf(saver, kIdleWatch).isEmpty(), 10000);
        QVERIFY(!QFileInfo::exists(data + QStringLiteral("/GlowIdle")));
    }

    // After the full installation: the live desktop it started runs from the data folder's copy
    // of the template (the test ends it) and plays the movie.
    void liveDesktopPlaysTheInstalledMovie()
    {
        // The desktop mode arrives with its own change to the screensaver program.
        QProcess help;
        help.setProcessChannelMode(QProcess::MergedChannels);
        help.start(m_saverTemplate, {QStringLiteral("--help")});
        help.waitForFinished(10000);
        if (!help.readAllStandardOutput().contains("--desktop"))
            QSKIP("this GlowSaver.dat has no --desktop mode yet");
        const QString data = QString::fromUtf8(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/glowpane");
        const QString desk = data + QStringLiteral("/GlowDesk");
        QVERIFY(QFileInfo(desk).isExecutable());
        struct EndLater {
            QList<qint64> pids;
            ~EndLater()
            {
                for (qint64 pid : pids)
                    ::kill(static_cast<pid_t>(pid), SIGTERM);
            }
        } live;
        QTRY_VERIFY_WITH_TIMEOUT(!(live.pids = ProcessesOf(desk)).isEmpty(), 20000);
        // The screen keeps changing.
        bool moving = false, varied = false;
        for (int attempt = 0; attempt < 30 && !(moving && varied); ++attempt) {
            const QImage before = ScreenShot();
            QTest::qWait(400);
            const QImage after = ScreenShot();
            moving = ChangedPixels(before, after, &varied) > 50;
        }
        QVERIFY2(varied, "the desktop shows nothing");
        QVERIFY2(moving, "the desktop does not move");
    }

    // The installer's "Remove Borealis" menu entry, run as a menu runs it (--yes answers its
    // question): every file the installer wrote goes, a file the user put beside them stays, the
    // wallpaper and the screensaver are deactivated.
    void removalEntryTakesBackTheInstallation()
    {
        const QString data = QString::fromUtf8(qgetenv("XDG_DATA_HOME"));
        QFile entry(data + QStringLiteral("/applications/glowpane-remove-Borealis.desktop"));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(entry.readAll());
        entry.close();
        QVERIFY(text.contains(QStringLiteral("\nName=Remove Borealis\n")));
        QVERIFY(text.contains(QStringLiteral("\" --uninstall \"Borealis\"\n")));
        const QString program = text.section(QStringLiteral("\nExec=\""), 1).section(QLatin1Char('"'), 0, 0);

        const QString folder = QDir::homePath() + QStringLiteral("/Desktops/Borealis Desk");
        const QStringList installed = {folder + QStringLiteral("/Borealis.htm"), folder + QStringLiteral("/Borealis.swf"),
                                       data + QStringLiteral("/glowpane/system/Borealis.scr")};
        for (const QString& file : installed)
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        QFile notes(folder + QStringLiteral("/Borealis notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("mine\n");
        notes.close();

        QProcess removal;
        removal.setProcessChannelMode(QProcess::ForwardedChannels);
        removal.start(program, {QStringLiteral("--uninstall"), QStringLiteral("Borealis"), QStringLiteral("--yes")});
        QVERIFY(removal.waitForFinished(60000));
        QCOMPARE(removal.exitStatus(), QProcess::NormalExit);
        QCOMPARE(removal.exitCode(), 0);
        for (const QString& file : installed)
            QVERIFY2(!QFileInfo::exists(file), qPrintable(file));
        QVERIFY(notes.exists());
        QVERIFY(!entry.exists());
        const QString config = QString::fromUtf8(qgetenv("XDG_CONFIG_HOME"));
        QVERIFY(!QFileInfo::exists(config + QStringLiteral("/autostart/glowpane-desktop.desktop")));
        QVERIFY(!QFileInfo::exists(data + QStringLiteral("/applications/glowpane-desktop.desktop")));
        QVERIFY(ProcessesOf(data + QStringLiteral("/glowpane/GlowDesk")).isEmpty());
        QFile xscreensaver(QDir::homePath() + QStringLiteral("/.xscreensaver"));
        QVERIFY(!xscreensaver.open(QIODevice::ReadOnly) || !xscreensaver.readAll().contains("Borealis.scr"));
        // The screensaver's own watcher ended with it, and its autostart entry went.
        QTRY_VERIFY_WITH_TIMEOUT(ProcessesOf(data + QStringLiteral("/glowpane/system/Borealis.scr"), kIdleWatch).isEmpty(),
                                 10000);
        QVERIFY(!QFileInfo::exists(config + QStringLiteral("/autostart/glowpane-idle.desktop")));
    }

    // A step that fails is not reported as success: the installer ends with status 1.
    void failingStepEndsWithStatusOne()
    {
        InstallerFields fields;
        fields.installerName = QStringLiteral("Glacier");
        fields.installationFolder = QDir::homePath() + QStringLiteral("/Desktops/Glacier");
        const QString installer = m_work + QStringLiteral("/Glacier.run");
        {
            CProject project;
            MakeProject(project, fields);
            QVERIFY(project.BuildInstaller(installer.toStdString()));
        }
        // The screensaver cannot be written: a folder stands where it would be. (A ~/.xscreensaver
        // that cannot be written is no failure here, where the idle watcher starts the screensaver.)
        const QString config = QString::fromUtf8(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/glowpane/system/Glacier.scr");
        QFile::remove(config);
        QVERIFY(QDir().mkpath(config));
        QProcess p;
        p.start(installer, {});
        QVERIFY(p.waitForStarted());
        const QString window = WaitForWindow(QStringLiteral("Glacier Setup"), 60000);
        QVERIFY2(!window.isEmpty(), "the wizard did not appear");
        Keys(window, {QStringLiteral("Return"), QStringLiteral("Return"), QStringLiteral("Return")});
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(fields.installationFolder + QStringLiteral("/Glacier.htm")), 30000);
        QTest::qWait(1000);
        Keys(window, {QStringLiteral("Escape")});
        QVERIFY(p.state() == QProcess::NotRunning || p.waitForFinished(30000));
        QDir(config).removeRecursively();
        const QString desk = QString::fromUtf8(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/glowpane/GlowDesk");
        for (qint64 pid : ProcessesOf(desk))
            ::kill(static_cast<pid_t>(pid), SIGTERM);
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
    }

    // Two installations into one home, both with wallpaper and screensaver, their desktop and
    // watcher really running: removing the first leaves the second's desktop running with its
    // page, its screensaver chosen and watched, and its Remove entry working; removing the second
    // gives the home back as it was before both.
    void twoInstallationsLiveSideBySide()
    {
        CProcessLauncher launcher;
        CUninstallation(launcher).Run(QStringLiteral("Glacier"));  // what the case before left
        const QString home = QDir::homePath();
        const QString data = QString::fromUtf8(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/glowpane");
        const QString desk = data + QStringLiteral("/GlowDesk");
        const QString idle = data + QStringLiteral("/GlowIdle");
        struct EndLater {
            QString desk, idle;
            ~EndLater()
            {
                for (qint64 pid : ProcessesOf(desk) + ProcessesOf(idle))
                    ::kill(static_cast<pid_t>(pid), SIGTERM);
            }
        } end{desk, idle};
        const QString config = home + QStringLiteral("/.xscreensaver");
        const QByteArray mine = "mode: random\nselected: 1\nprograms: \\\n  maze -root \\n\\\n  qix -root\n";
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(mine);
        file.close();
        const QString autostart = QString::fromUtf8(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/autostart");
        const QStringList entriesBefore = QDir(autostart).entryList(QDir::Files);
        const bool hadDesk = QFileInfo::exists(desk);
        const bool hadIdle = QFileInfo::exists(idle);

        for (const QString name : {QStringLiteral("Alpha"), QStringLiteral("Beta")}) {
            InstallerFields fields;
            fields.installerName = name;
            CProject project;
            MakeProject(project, fields);
            QVERIFY(CInstallation(project, name, m_saverTemplate)
                        .Run(home + QStringLiteral("/Side/") + name, true, true)
                        .Complete());
            // One after the other, as a person installs them: the first desktop is up before the second comes.
            const auto shows = [&name] {
                const CDesktopControl::Status status = CDesktopControl::QueryStatus();
                return status.running && status.page.endsWith(name + QStringLiteral(".htm"));
            };
            QTRY_VERIFY_WITH_TIMEOUT(shows(), 30000);
        }
        const QString betaPage = home + QStringLiteral("/Side/Beta/Beta.htm");
        const QByteArray betaSaver = (data + QStringLiteral("/system/Beta.scr")).toUtf8();
        QTRY_COMPARE_WITH_TIMEOUT(CDesktopControl::QueryStatus().page, betaPage, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!ProcessesOf(idle, betaSaver).isEmpty(), 10000);

        QProcess tool;
        tool.setProcessChannelMode(QProcess::ForwardedChannels);
        tool.start(AppFolder() + QStringLiteral("/glowpane"),
                   {QStringLiteral("uninstall"), QStringLiteral("Alpha"), QStringLiteral("--yes")});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(home + QStringLiteral("/Side/Alpha")));
        const CDesktopControl::Status status = CDesktopControl::QueryStatus();
        QVERIFY(status.running);
        QCOMPARE(status.page, betaPage);
        QVERIFY(!ProcessesOf(idle, betaSaver).isEmpty());
        QFile left(config);
        QVERIFY(left.open(QIODevice::ReadOnly));
        QCOMPARE(CXScreenSaverConfig(left.readAll(), true).SelectedProgram(), betaSaver);
        left.close();

        QFile entry(QString::fromUtf8(qgetenv("XDG_DATA_HOME"))
                    + QStringLiteral("/applications/glowpane-remove-Beta.desktop"));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QString program =
            QString::fromUtf8(entry.readAll()).section(QStringLiteral("\nExec=\""), 1).section(QLatin1Char('"'), 0, 0);
        QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
        QProcess removal;
        removal.setProcessChannelMode(QProcess::ForwardedChannels);
        removal.start(program, {QStringLiteral("--uninstall"), QStringLiteral("Beta"), QStringLiteral("--yes")});
        QVERIFY(removal.waitForFinished(60000));
        QCOMPARE(removal.exitCode(), 0);

        // The desktop ends at once; a loop renderer it had started ends when its page is gone.
        QVERIFY(!CDesktopControl::QueryStatus().running);
        QTRY_VERIFY_WITH_TIMEOUT(ProcessesOf(desk).isEmpty(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(ProcessesOf(idle).isEmpty(), 10000);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), mine);
        QCOMPARE(QDir(autostart).entryList(QDir::Files), entriesBefore);
        QCOMPARE(QFileInfo::exists(desk), hadDesk);
        QCOMPARE(QFileInfo::exists(idle), hadIdle);
        QVERIFY(!QFileInfo::exists(home + QStringLiteral("/Side")));
    }

    // The watchers the installations started end with the test.
    void cleanupTestCase()
    {
        const QString system = QString::fromUtf8(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/glowpane/system/");
        for (const char* name : {"Borealis.scr", "Glacier.scr"})
            for (qint64 pid : ProcessesOf(system + QLatin1String(name), kIdleWatch))
                ::kill(static_cast<pid_t>(pid), SIGTERM);
    }
};

int main(int argc, char** argv)
{
    // A fresh home with its XDG folders, as on another user's machine, before QApplication exists.
    const ScratchHome home(ScratchHome::Xdg::Set);
    QCoreApplication app(argc, argv);
    CPlatformEnvironment environment;
    environment.SetApplicationFolder(AppFolder());  // where BuildInstaller finds the templates
    SetEnvironment(&environment);
    InstallerProcessTest test;
    const int result = QTest::qExec(&test, argc, argv);
    SetEnvironment(nullptr);
    return result;
}

#include "InstallerProcessTest.moc"
