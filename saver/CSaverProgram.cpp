// CSaverProgram: set-up, command line, and the event loop of one screensaver run.
#include "CSaverProgram.h"

#include "CPlatformEnvironment.h"
#include "CDesktopMode.h"
#include "CEnvironmentScope.h"
#include "CForeignWindow.h"
#include "CIdleWatcherProgram.h"
#include "CLoopRenderer.h"
#include "CPlatformFolders.h"
#include "CSaverCommandLine.h"
#include "CSaverStartUp.h"
#include "CSaverWnd.h"
#include "CSingleInstance.h"
#include "CStoredLoops.h"
#include "CTermSignal.h"
#include "ProgramFile.h"
#include "WebEngineSetup.h"

#include <QApplication>
#include <QFile>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "usage: GlowSaver.dat [OPTION...] [MODE]\n"
    "Plays the Glowpane project built into this program as a screensaver.\n"
    "\n"
    "modes (blanks, '-' and '/' before the letter are skipped; either case):\n"
    "  /s            full screen until a key, a button, a mouse move or another window\n"
    "  /p ID, /l ID  preview inside X11 window ID (decimal) until that window goes\n"
    "  /c, none      configure: there is nothing to configure, ends with -1\n"
    "\n"
    "XScreenSaver options (before the mode):\n"
    "  -root, --root              draw into $XSCREENSAVER_WINDOW, else the root window\n"
    "  -window-id ID, --window-id ID   draw into window ID (0x... or decimal)\n"
    "  XSCREENSAVER_WINDOW set and no other mode: draw into that window\n"
    "Drawing into a window ends on SIGTERM or when the window goes.\n"
    "\n"
    "live desktop (first on the command line):\n"
    "  --desktop [PAGE]   the page (else the recorded one) as the desktop of every screen\n"
    "  --desktop --stop   ends the running desktop\n"
    "  --desktop --pause, --resume, --status\n"
    "                     pauses, resumes or tells the status of the running desktop\n"
    "  --disable          ends it, removes its autostart and menu entries and the recorded page,\n"
    "                     and puts back the wallpaper setting a still had replaced\n"
    "  --uninstall NAME [--yes]\n"
    "                     removes what the installer NAME installed (asks first unless --yes)\n"
    "\n"
    "  --render-loop PAGE WIDTHxHEIGHT   renders a repeating page's loop into the loop cache\n"
    "\n"
    "idle watcher (first on the command line):\n"
    "  --idle-watch [--idle TIME]   waits for the user to be idle for TIME (30s, 10m, 1h; else the\n"
    "                     setting, the desktop's delay or 10 minutes), then runs this program /s\n";

const char kIdleWatchOption[] = "--idle-watch";
const char kIdleWatchUsage[] = "usage: GlowSaver.dat --idle-watch [--idle TIME]   (TIME: 30s, 10m, 1h)\n";

const char kToFrontRequest[] = "front";

bool NeedsDisplay(SaverMode mode)
{
    return mode == SaverMode::FullScreen || mode == SaverMode::Preview ||
           mode == SaverMode::Hosted;
}

int RunFullScreen(const CSaverStartUp& startUp)
{
    // One full-screen saver per user and display: a later start brings the running one to the
    // front. The socket lies in the user's private temporary folder, which every saver shares
    // (each one's scratch folder is its own).
    const QString sharedFolder = CPlatformFolders::TempFolder();
    CSingleInstance instance(sharedFolder, QStringLiteral("GlowSaver"), QString::fromLocal8Bit(qgetenv("DISPLAY")));
    if (!sharedFolder.isEmpty() && instance.Send(QLatin1String(kToFrontRequest)))
        return CSaverProgram::kExitOk;

    auto wnd = std::make_unique<CSaverWnd>(startUp, CSaverWnd::Kind::FullScreen);
    QObject::connect(&instance, &CSingleInstance::Request, wnd.get(), [&wnd](const QString& request) {
        if (request == QLatin1String(kToFrontRequest))
            wnd->ToFront();
    });
    if (!sharedFolder.isEmpty())
        instance.Listen();
    wnd->OnCreate(QRect());
    wnd->show();
    wnd->raise();
    wnd->activateWindow();
    wnd->setFocus();
    const int code = QApplication::exec();
    wnd.reset();
    return code;
}

// Preview and XScreenSaver: the saver window becomes a child of a window of another program.
int RunEmbedded(const CSaverStartUp& startUp, std::uint32_t window, CSaverWnd::Kind kind)
{
    CForeignWindow host;
    if (!host.Watch(window))
        return CSaverProgram::kExitFailed;

    auto wnd = std::make_unique<CSaverWnd>(startUp, kind);
    // The host's size is in X's (device) pixels, the window's in logical ones: at a device pixel
    // ratio of 2 a window of the host's size would reach twice past it.
    const auto logical = [&wnd](QSize size) {
        return QRect(QPoint(0, 0), (QSizeF(size) / wnd->devicePixelRatioF()).toSize());
    };
    wnd->OnCreate(logical(host.Size()));
    // The page starts before the native window exists; only then is it put into the host.
    wnd->winId();
    QWindow* foreign = QWindow::fromWinId(host.Id());
    wnd->windowHandle()->setParent(foreign);
    if (kind == CSaverWnd::Kind::Hosted)
        wnd->windowHandle()->setFlag(Qt::WindowTransparentForInput);
    wnd->setGeometry(logical(host.Size()));
    wnd->show();

    QObject::connect(&host, &CForeignWindow::Resized, wnd.get(),
                     [&wnd, logical](QSize size) { wnd->setGeometry(logical(size)); });
    QObject::connect(&host, &CForeignWindow::Gone, qApp, [] { QCoreApplication::exit(0); });
    const int code = QApplication::exec();
    wnd.reset();
    delete foreign;
    return code;
}

}  // namespace

int CSaverProgram::Run(int argc, char** argv)
{
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    // Where no GlowIdle was put beside it (an installer's screensaver), the screensaver is its own
    // idle watcher: a plain Qt program that loads no browser while it waits.
    if (!args.empty() && args[0] == kIdleWatchOption) {
        QCoreApplication app(argc, argv);
        return CIdleWatcherProgram::Run(QCoreApplication::arguments().mid(2), QFile::decodeName(QByteArray::fromStdString(ProgramFile())),
                                        kIdleWatchUsage);
    }
    if (CLoopRenderer::Wants(args))
        return CLoopRenderer::Run(args, argc, argv);
    // The live desktop (--desktop, --disable, --uninstall) is a mode of its own, ahead of the saver's options.
    if (const CDesktopMode::Command desktop = CDesktopMode::Parse(args);
        desktop.action != CDesktopMode::Action::None)
        return CDesktopMode::Run(desktop, argc, argv);
    const CSaverCommandLine commandLine =
        CSaverCommandLine::Parse(args, std::getenv("XSCREENSAVER_WINDOW"));
    if (commandLine.m_mode == SaverMode::Help) {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }

    // With stored loops about, the saver starts without the browser's set-up: a replayed page
    // needs none, and a page that plays live after all prepares it then.
    std::unique_ptr<QApplication> app;
    if (NeedsDisplay(commandLine.m_mode)) {
        const bool replayFirst = CStoredLoops::MayReplay();
        if (replayFirst)
            WebEngineSetup::PrepareWithoutBrowser();
        else
            WebEngineSetup::PrepareApplication(argc, argv);
        app = std::make_unique<QApplication>(argc, argv);
        WebEngineSetup::EndPreparationWithoutBrowser();
    }

    // The platform's folders and screen for the engine, for as long as this run lasts.
    CPlatformEnvironment environment;
    const CEnvironmentScope environmentScope(environment);

    CSaverStartUp startUp;
    startUp.Run(ProgramFile());

    CTermSignal termSignal;
    if (app) {
        termSignal.Install();
        QObject::connect(&termSignal, &CTermSignal::Received, [] { QCoreApplication::exit(0); });
    }
    switch (commandLine.m_mode) {
    case SaverMode::FullScreen:
        return RunFullScreen(startUp);
    case SaverMode::Preview:
        if (commandLine.m_window == 0)
            return kExitFailed;
        return RunEmbedded(startUp, commandLine.m_window, CSaverWnd::Kind::Preview);
    case SaverMode::Hosted:
        if (!commandLine.m_bRoot && commandLine.m_window == 0)
            return kExitFailed;
        return RunEmbedded(startUp, commandLine.m_bRoot ? 0 : commandLine.m_window,
                           CSaverWnd::Kind::Hosted);
    case SaverMode::Help:
    case SaverMode::Configure:       // no configuration dialog exists
    case SaverMode::ChangePassword:  // no password provider exists
    case SaverMode::Invalid:
        break;
    }
    return kExitFailed;
}
