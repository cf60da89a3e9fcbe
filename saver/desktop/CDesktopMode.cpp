// CDesktopMode: command line, hand-over to a running desktop, and the start of a desktop session.
#include "CDesktopMode.h"

#include "CDesktopActivation.h"
#include "CDesktopControl.h"
#include "CStillWallpaper.h"
#include "CDesktopMechanism.h"
#include "CDesktopRestart.h"
#include "CLayerDesktopMode.h"
#include "CDesktopSession.h"
#include "CShellDesktopView.h"
#include "CX11DesktopView.h"
#include "CX11Stacking.h"
#include "CInstallRecord.h"
#include "CLoopRenderer.h"
#include "CPlasmaLogin.h"
#include "CPlasmaWallpaper.h"
#include "CPlatformFolders.h"
#include "CProcessLauncher.h"
#include "CSettingsStore.h"
#include "CSingleInstance.h"
#include "CUninstallation.h"
#include "ProgramFile.h"
#include "SaverLog.h"
#include "WebEngineSetup.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

const char kDesktopOption[] = "--desktop";
const char kStopOption[] = "--stop";
const char kPauseOption[] = "--pause";
const char kResumeOption[] = "--resume";
const char kStatusOption[] = "--status";
const char kDisableOption[] = "--disable";
const char kYesOption[] = "--yes";

// One live desktop per user and display; the requests later starts send it are CDesktopControl's.
const char* const kPageRequest = CDesktopControl::kPageRequest;
const char* const kShowRequest = CDesktopControl::kShowRequest;
// How long a start waits for a desktop that holds the lock to listen: it may be starting too, or
// be the still fallback, which renders for up to 34 seconds and ends (the lock is free then).
constexpr int kHandOverWaitMs = 40000;
constexpr int kHandOverPollMs = 100;

}  // namespace

CDesktopMode::Command CDesktopMode::Parse(const std::vector<std::string>& args)
{
    Command command;
    if (args.empty())
        return command;
    if (args[0] == CInstallRecord::kUninstallOption) {
        const bool yes = args.size() == 3 && args[2] == kYesOption;
        command.action = (args.size() == 2 || yes) && !args[1].empty() ? Action::Uninstall : Action::Invalid;
        command.name = args.size() > 1 ? QString::fromLocal8Bit(args[1].c_str()) : QString();
        command.ask = !yes;
        return command;
    }
    if (args[0] == kDisableOption) {
        command.action = args.size() == 1 ? Action::Disable : Action::Invalid;
        return command;
    }
    if (args[0] != kDesktopOption)
        return command;
    if (args.size() == 1) {
        command.action = Action::Show;
    } else if (args.size() == 2 && args[1] == kStopOption) {
        command.action = Action::Stop;
    } else if (args.size() == 2 && args[1] == kPauseOption) {
        command.action = Action::Pause;
    } else if (args.size() == 2 && args[1] == kResumeOption) {
        command.action = Action::Resume;
    } else if (args.size() == 2 && args[1] == kStatusOption) {
        command.action = Action::Status;
    } else if (args.size() == 2 && !args[1].empty() && args[1][0] != '-') {
        command.action = Action::Show;
        command.page = QString::fromLocal8Bit(args[1].c_str());
    } else {
        command.action = Action::Invalid;
    }
    return command;
}

int CDesktopMode::Run(const Command& command, int argc, char** argv)
{
    switch (command.action) {
    case Action::Show:
        return Show(command.page, argc, argv);
    case Action::Stop:
        if (CDesktopControl::StopAll() == 0)
            SaverLog(QStringLiteral("no desktop is running"));
        return kExitOk;
    case Action::Pause:
        return Control(CDesktopControl::kPauseRequest);
    case Action::Resume:
        return Control(CDesktopControl::kResumeRequest);
    case Action::Status:
        return Control(CDesktopControl::kStatusRequest);
    case Action::Disable:
        return Disable();
    case Action::Uninstall:
        return Uninstall(command, argc, argv);
    case Action::Invalid:
        std::fputs("usage: GlowSaver.dat --desktop [PAGE] | --desktop --stop|--pause|--resume|--status | --disable"
                   " | --uninstall NAME [--yes]\n",
                   stderr);
        return kExitUsage;
    case Action::None:
        break;
    }
    return kExitUsage;
}

int CDesktopMode::Disable()
{
    CProcessLauncher launcher;
    QString why;
    QStringList notes;
    const bool disabled = CDesktopControl::Disable(launcher, &why, &notes);
    for (const QString& note : notes)
        SaverLog(note);
    if (disabled)
        return kExitOk;
    SaverLog(why);
    return kExitFailed;
}

int CDesktopMode::Uninstall(const Command& command, int argc, char** argv)
{
    const std::optional<CInstallRecord::Contents> contents = CUninstallation::Find(command.name);
    if (!contents) {
        SaverLog(QStringLiteral("nothing is recorded as installed by \"%1\"").arg(command.name));
        return kExitFailed;
    }
    // Asked through a window (the menu entry), the answer comes in a window too.
    std::unique_ptr<QApplication> app;
    if (command.ask) {
        app = std::make_unique<QApplication>(argc, argv);
        const QString question = QStringLiteral("Remove %1?\n\nThis %2. Nothing else is touched.")
                                     .arg(command.name, CUninstallation::Summary(*contents));
        if (QMessageBox::question(nullptr, QStringLiteral("Remove %1").arg(command.name), question) != QMessageBox::Yes)
            return kExitOk;
    }
    CProcessLauncher launcher;
    CUninstallation uninstallation(launcher);
    const bool removed = uninstallation.Run(command.name);
    for (const QString& note : uninstallation.Notes())
        SaverLog(note);
    if (removed) {
        if (app) {
            QStringList lines{QStringLiteral("%1 has been removed.").arg(command.name)};
            lines << uninstallation.Notes();
            QMessageBox::information(nullptr, QStringLiteral("Remove %1").arg(command.name),
                                     lines.join(QLatin1Char('\n')));
        }
        return kExitOk;
    }
    SaverLog(uninstallation.Why());
    if (app)
        QMessageBox::warning(nullptr, QStringLiteral("Remove %1").arg(command.name),
                             QStringLiteral("%1 could not be removed completely: %2.")
                                 .arg(command.name, uninstallation.Why()));
    return kExitFailed;
}

int CDesktopMode::Control(const char* request)
{
    QString answer;
    if (!CDesktopControl::Send(QString::fromLatin1(request), &answer)) {
        // Under Plasma the page is Plasma's wallpaper: the menu's Pause and Resume reach it there.
        const bool pause = qstrcmp(request, CDesktopControl::kPauseRequest) == 0;
        if ((pause || qstrcmp(request, CDesktopControl::kResumeRequest) == 0) && CPlasmaWallpaper::ShellRunning() &&
            CPlasmaWallpaper::WriteSwitch(QStringLiteral("Paused"), pause, nullptr))
            return kExitOk;
        SaverLog(QStringLiteral("no desktop is running"));
        return kExitFailed;
    }
    if (!answer.isEmpty())
        std::printf("%s\n", answer.toLocal8Bit().constData());
    return kExitOk;
}

int CDesktopMode::Show(const QString& pageArgument, int argc, char** argv)
{
    QString page = pageArgument.isEmpty() ? CSettingsStore().DesktopPage() : pageArgument;
    if (!page.isEmpty())
        page = QFileInfo(page).absoluteFilePath();

    // Being the desktop is holding its lock, taken before anything else. A desktop that holds
    // it already (or is starting and will listen soon) takes the page over.
    CSingleInstance instance = CDesktopControl::Channel();
    // A desktop that started over in place keeps its lock and socket; its bridge takes neither.
    const CDesktopRestart::Role role = CDesktopRestart::ThisRole();
    const bool channel = role == CDesktopRestart::Role::First || !CDesktopRestart::AdoptChannel(instance);
    if (role == CDesktopRestart::Role::StartedOver && channel)
        SaverLog(QStringLiteral("started over without the control channel: taking it anew"));
    const QString handOver =
        pageArgument.isEmpty() ? QString::fromLatin1(kShowRequest) : QLatin1String(kPageRequest) + page;
    const bool reachable = !CPlatformFolders::TempFolder().isEmpty();
    if (!reachable)
        SaverLog(QStringLiteral("no private temporary folder: later starts cannot reach this desktop"));
    for (int waited = 0; channel && role != CDesktopRestart::Role::Bridge && reachable && !instance.Lock();
         waited += kHandOverPollMs) {
        if (instance.Send(handOver))
            return kExitOk;
        if (waited >= kHandOverWaitMs) {
            SaverLog(QStringLiteral("another desktop is starting and does not answer"));
            return kExitFailed;
        }
        QThread::msleep(kHandOverPollMs);
    }

    // Screens with a page of their own show it even when no page for all is recorded.
    const QMap<QString, QString> screenPages = CSettingsStore().ScreenPages();
    if (page.isEmpty() && screenPages.isEmpty()) {
        SaverLog(QStringLiteral("no desktop page is recorded"));
        return kExitFailed;
    }
    if (!page.isEmpty() && !QFileInfo(page).isFile()) {
        SaverLog(QStringLiteral("the desktop page %1 does not exist").arg(page));
        return kExitFailed;
    }
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const CDesktopMechanism::Decision mechanism = CDesktopMechanism::ForThisSession();
    if (mechanism.kind == CDesktopMechanism::Kind::Nothing) {
        SaverLog(QStringLiteral("no live desktop can show here: %1").arg(mechanism.reason));
        return kExitFailed;
    }
    SaverLog(QStringLiteral("desktop through a %1: %2").arg(CDesktopMechanism::Name(mechanism.kind), mechanism.reason));
    // Plasma shows the page itself through our plugin; no program of ours stays. Where the plugin
    // cannot run, a still of the page becomes Plasma's wallpaper below.
    QString plasmaObstacle;
    if (mechanism.kind == CDesktopMechanism::Kind::PlasmaWallpaper) {
        // Started without a page is the log-in's start: Plasma keeps its wallpaper from before.
        if (pageArgument.isEmpty() && !CPlasmaLogin::ShouldShowNow(page)) {
            SaverLog(QStringLiteral("Plasma keeps its wallpaper from the last session: nothing to do"));
            return kExitOk;
        }
        if (CPlasmaWallpaper::EnsurePlugin(CPlatformFolders::ApplicationFolder(), &plasmaObstacle) &&
            CPlasmaWallpaper::ShowPage(page, QString::fromStdString(ProgramFile()), CSettingsStore().PauseOnBattery(),
                                       &plasmaObstacle)) {
            SaverLog(QStringLiteral("Plasma shows %1 as its wallpaper").arg(page));
            return kExitOk;
        }
        plasmaObstacle = QStringLiteral("the Glowpane wallpaper plugin cannot be used: %1").arg(plasmaObstacle);
    }
    if (mechanism.kind == CDesktopMechanism::Kind::LayerSurface)
        return CLayerDesktopMode::Run(page, instance, argc, argv);

    // Desktop windows are an X11 matter: under Wayland the program runs through XWayland, and
    // only without it does the still fallback draw on Wayland itself.
    if (x11)
        qputenv("QT_QPA_PLATFORM", "xcb");
    // With stored loops about, the desktop starts without the browser's set-up: replayed screens
    // need none, and the first screen that plays live prepares it (CDesktopWindow).
    if (!qEnvironmentVariableIsEmpty("GLOWPANE_LIVE_ONLY") || CLoopRenderer::Cache().TotalSize() == 0)
        WebEngineSetup::PrepareApplication(argc, argv);
    else
        WebEngineSetup::PrepareWithoutBrowser();
    QApplication app(argc, argv);
    WebEngineSetup::EndPreparationWithoutBrowser();
    app.setQuitOnLastWindowClosed(false);

    const QString obstacle = mechanism.kind == CDesktopMechanism::Kind::Still             ? mechanism.reason
                             : mechanism.kind == CDesktopMechanism::Kind::PlasmaWallpaper ? plasmaObstacle
                                                                                          : CStillWallpaper::LiveWindowObstacle();
    // Starting over, the desktop window seen is our own (the bridge's, or the one it covers).
    if (!obstacle.isEmpty() && role == CDesktopRestart::Role::First) {
        SaverLog(QStringLiteral("no live desktop window (%1): falling back to a still wallpaper").arg(obstacle));
        WebEngineSetup::PrepareApplication();
        CProcessLauncher launcher;
        // Without a page for all, a screen without its own page shows the first recorded one.
        return CStillWallpaper::Run(page.isEmpty() ? screenPages.first() : page, screenPages, launcher);
    }

    if (role != CDesktopRestart::Role::Bridge && !instance.Listen())
        SaverLog(QStringLiteral("cannot listen for later starts"));
    const QString tiler = CX11Stacking::TilingManager();
    if (tiler.isEmpty())
        SaverLog(QStringLiteral("live desktop window, showing %1").arg(page));
    else
        SaverLog(QStringLiteral("live desktop window kept at the bottom (tiling manager %1), showing %2").arg(tiler, page));
    // Under GNOME Shell our extension may show the windows in the shell's background.
    std::unique_ptr<CDesktopView> view;
    if (tiler.isEmpty() && CShellBackground::ShellRuns())
        view = std::make_unique<CShellDesktopView>();
    else
        view = std::make_unique<CX11DesktopView>(!tiler.isEmpty());
    CDesktopSession session(std::move(view), page);
    return session.Serve(instance, tiler.isEmpty() ? QStringLiteral("window") : QStringLiteral("bottom window"));
}
