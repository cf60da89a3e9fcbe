// CDesktopMode: command line, hand-over, the desktop windows of all screens and their pause.
#include "CDesktopMode.h"

#include "CDesktopActivation.h"
#include "CDesktopControl.h"
#include "CDesktopFallback.h"
#include "CDesktopFramePacing.h"
#include "CDesktopStacking.h"
#include "CDesktopVisibility.h"
#include "CDesktopWindow.h"
#include "CInstallRecord.h"
#include "CFrameCache.h"
#include "CLoopReader.h"
#include "CLoopRenderer.h"
#include "CPageLoop.h"
#include "CPowerSource.h"
#include "CPlatformFolders.h"
#include "CProcessLauncher.h"
#include "CSettingsStore.h"
#include "CSingleInstance.h"
#include "CTermSignal.h"
#include "ProgramFile.h"
#include "SaverLog.h"
#include "WebEngineSetup.h"

#include <QApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace {

// Turns the desktop options of the command line into one action and carries it out. Parse only
// classifies the arguments and Run dispatches. Showing a page first offers it to a desktop that
// already runs; if none answers, this process becomes the desktop and builds a CDesktopSession
// that lives as long as the event loop. The session has a window for each screen, replaying a
// stored loop where one exists and playing live otherwise; one timer looks for finished loops,
// another decides on pausing. Requests from later starts arrive through CSingleInstance and are
// mapped to session calls in Show.
const char kDesktopOption[] = "--desktop";
const char kStopOption[] = "--stop";
const char kPauseOption[] = "--pause";
const char kResumeOption[] = "--resume";
const char kStatusOption[] = "--status";
const char kDisableOption[] = "--disable";
const char kYesOption[] = "--yes";
constexpr int kVisibilityPollMs = 1000;
constexpr int kLoopPollMs = 1000;    // while a loop is being rendered
constexpr int kLoopWaitMs = 300000;  // how long a window waits for its loop

// One live desktop per user and display; the requests later starts send it are CDesktopControl's.
const char* const kPageRequest = CDesktopControl::kPageRequest;
const char* const kShowRequest = CDesktopControl::kShowRequest;
const char* const kStopRequest = CDesktopControl::kStopRequest;

// Sender and listener must both be made from these same three values, or they would not meet;
// DISPLAY keeps desktops on different displays apart.
CSingleInstance MakeInstance()
{
    return CSingleInstance(CPlatformFolders::TempFolder(), QString::fromLatin1(CDesktopControl::kInstanceName),
                           QString::fromLocal8Bit(qgetenv("DISPLAY")));
}

// The desktop windows of all screens, one page, and the poll that pauses them.
// A page that repeats is replayed from its stored loop when the loop of the screen's size is in
// the cache; otherwise it plays live while a helper (this program with --render-loop) renders
// the loop, and each window switches to the replay once it is there.
class CDesktopSession : public QObject {
public:
    // unmanaged: override-redirect windows kept at the bottom, for a tiling window manager.
    CDesktopSession(const QString& page, bool unmanaged)
        : m_strPage(page), m_bUnmanaged(unmanaged), m_cache(CLoopRenderer::Cache())
    {
        // Has to come before the screens are added, because each window's lookup of a stored loop
        // relies on m_bRepeats and m_pageLoop.
        CheckPage();
        connect(&m_loopPoll, &QTimer::timeout, this, &CDesktopSession::PollLoops);
        // "Desktop"/"PauseOnBattery" (default "1"): the desktop rests while on battery.
        m_bPauseOnBattery = CSettingsStore().ReadString(QLatin1String(CSettingsStore::kDesktopSection),
                                                        QStringLiteral("PauseOnBattery"),
                                                        QStringLiteral("1")) != QLatin1String("0");
        // A change of power source is then acted on at once instead of at the next poll.
        if (m_bPauseOnBattery)
            connect(&m_power, &CPowerSource::OnBatteryChanged, this, &CDesktopSession::PollVisibility);
        // The screenAdded signal reports only screens that appear later, so those already there
        // are added by hand.
        for (QScreen* screen : QGuiApplication::screens())
            AddScreen(screen);
        connect(qApp, &QGuiApplication::screenAdded, this, &CDesktopSession::AddScreen);
        connect(qApp, &QGuiApplication::screenRemoved, this, &CDesktopSession::RemoveScreen);
        connect(&m_poll, &QTimer::timeout, this, &CDesktopSession::PollVisibility);
        m_poll.start(kVisibilityPollMs);
    }

    // The user's pause: the windows stay paused until Resume, covered or not.
    void SetUserPaused(bool paused)
    {
        SaverLog(paused ? QStringLiteral("paused (by request)") : QStringLiteral("resumed (by request)"));
        m_bUserPaused = paused;
        // Applies the change now rather than up to a second later. After a resume, a window that
        // is hidden or on battery still stays paused.
        PollVisibility();
    }

    // Several reasons can hold at once; the user's pause is named before the battery, and the
    // battery before hidden windows. One paused window is enough for "hidden", even if another
    // screen still plays.
    QString Status(const QString& mode) const
    {
        bool hidden = false;
        for (const auto& window : m_windows)
            hidden = hidden || window->IsPaused();
        const bool onBattery = m_bPauseOnBattery && m_power.IsOnBattery();
        const QString paused = m_bUserPaused ? QStringLiteral("user")
                               : onBattery   ? QStringLiteral("on battery")
                               : hidden      ? QStringLiteral("hidden")
                                             : QStringLiteral("no");
        return CDesktopControl::StatusAnswer(mode, paused, m_strPage);
    }

    void LoadPage(const QString& page)
    {
        SaverLog(QStringLiteral("showing %1").arg(page));
        m_strPage = page;
        // The page and its check must be renewed before the windows are visited, since TryReplay
        // and RequestLoop build their keys from them.
        CheckPage();
        for (const auto& window : m_windows) {
            if (!TryReplay(*window)) {
                window->Navigate(page);
                RequestLoop(*window);
            }
        }
    }

private:
    void AddScreen(QScreen* screen)
    {
        auto window = std::make_unique<CDesktopWindow>(screen, m_bUnmanaged);
        std::unique_ptr<CLoopReader> loop = OpenLoop(*window);
        // The loop is looked up before the window is created because Create is told whether the
        // page has to play live.
        window->Create(!loop);
        // A loop that the window refuses to show is treated like a missing one: the page plays
        // live and a loop is requested.
        if (!loop || !window->ShowReplay(std::move(loop))) {
            window->Navigate(m_strPage);
            RequestLoop(*window);
        } else {
            SaverLog(QStringLiteral("replaying the stored loop on %1").arg(screen->name()));
        }
        // The window is the receiver, so Qt drops this connection when the window is deleted.
        connect(screen, &QScreen::geometryChanged, window.get(), &CDesktopWindow::FollowScreen);
        m_windows.push_back(std::move(window));
        // Comes after the push, so that the new window is in the list handed on.
        WatchStacking();
    }

    // Whether the page repeats; GLOWPANE_LIVE_ONLY set keeps every page live (for measurements).
    void CheckPage()
    {
        // Cleared first, so the early return leaves the page live and no loop is looked up or
        // requested for it.
        m_bRepeats = false;
        if (!qEnvironmentVariableIsEmpty("GLOWPANE_LIVE_ONLY"))
            return;
        m_pageLoop.Check(m_strPage.toStdString());
        m_bRepeats = m_pageLoop.Repeats();
        if (!m_bRepeats)
            SaverLog(QStringLiteral("the page plays live: %1").arg(QString::fromStdString(m_pageLoop.Reason())));
    }

    // Names the loop by page and pixel size; an empty key means that the page has no loop, and
    // callers stop there. Two screens of 1920x1080 share one key, while a third of 2560x1440 has
    // its own. Without a screen the window's own size is used.
    std::string KeyFor(const CDesktopWindow& window) const
    {
        const QSize size = window.Screen() ? window.Screen()->geometry().size() : window.size();
        return m_bRepeats ? CFrameCache::Key(m_pageLoop, uint32_t(size.width()), uint32_t(size.height()))
                          : std::string();
    }

    // Null when the page does not repeat or when the cache cannot open a loop under the key.
    std::unique_ptr<CLoopReader> OpenLoop(const CDesktopWindow& window) const
    {
        auto reader = std::make_unique<CLoopReader>();
        const std::string key = KeyFor(window);
        if (key.empty() || !m_cache.Open(key, *reader))
            return nullptr;
        return reader;
    }

    // Leaves it to the caller what a failure means: LoadPage goes live, PollLoops tries again
    // later.
    bool TryReplay(CDesktopWindow& window)
    {
        std::unique_ptr<CLoopReader> loop = OpenLoop(window);
        if (!loop || !window.ShowReplay(std::move(loop)))
            return false;
        SaverLog(QStringLiteral("replaying the stored loop on %1")
                     .arg(window.Screen() ? window.Screen()->name() : QString()));
        return true;
    }

    // Starts the helper that renders the window's loop, once per page and size.
    void RequestLoop(const CDesktopWindow& window)
    {
        const std::string key = KeyFor(window);
        // The insertion is also the test: second is false for a key already in the set, so two
        // screens of one size start one helper. The key stays there even if the start fails, so a
        // helper that cannot run is not tried again and again.
        if (key.empty() || !m_requested.insert(key).second)
            return;
        const QSize size = window.Screen() ? window.Screen()->geometry().size() : window.size();
        const QString program = QString::fromStdString(ProgramFile());
        // The size goes over as text such as "1920x1080". It is worked out the same way as in
        // KeyFor, so that the helper renders the size the windows look for.
        if (program.isEmpty() ||
            !m_launcher.StartDetached(program, {QLatin1String(CLoopRenderer::kOption), m_strPage,
                                                QStringLiteral("%1x%2").arg(size.width()).arg(size.height())}))
            SaverLog(QStringLiteral("cannot start the loop renderer"));
        // One clock and one timer serve all windows, so each new helper restarts the full waiting
        // time.
        m_loopClock.start();
        m_loopPoll.start(kLoopPollMs);
    }

    void PollLoops()
    {
        bool waiting = false;
        // TryReplay stands left of waiting so that it runs for each window not yet replaying. The
        // other way round, one window still waiting would keep the ones after it from being tried.
        for (const auto& window : m_windows)
            waiting = (!window->IsReplaying() && !TryReplay(*window)) || waiting;
        // Once the time is up the windows left over simply go on playing live.
        if (!waiting || m_loopClock.elapsed() > kLoopWaitMs)
            m_loopPoll.stop();
    }

    // Hands over the complete list each time, so it has to be called after every change to
    // m_windows. Windows that a window manager looks after are not watched.
    void WatchStacking()
    {
        if (!m_bUnmanaged)
            return;
        QVector<unsigned long> ids;
        for (const auto& window : m_windows)
            ids.append(static_cast<unsigned long>(window->winId()));
        m_stacking.SetWindows(ids);
    }

    void RemoveScreen(QScreen* screen)
    {
        for (auto it = m_windows.begin(); it != m_windows.end(); ++it) {
            if ((*it)->Screen() == screen) {
                // Erasing deletes the window and invalidates the iterator, hence the return right
                // after the list is renewed.
                m_windows.erase(it);
                WatchStacking();
                return;
            }
        }
    }

    // The one place where windows are paused or resumed. Timer, battery signal and user requests
    // all lead here, so the three reasons are always weighed together.
    void PollVisibility()
    {
        QSet<unsigned long> own;
        for (const auto& window : m_windows)
            own.insert(static_cast<unsigned long>(window->winId()));
        m_visibility.Poll(own);
        const bool onBattery = m_bPauseOnBattery && m_power.IsOnBattery();
        for (const auto& window : m_windows) {
            // Hiding is judged for each window by its own area: with the left screen covered and
            // the right one free, only the left pauses. Battery and user pause apply to all
            // windows.
            const bool hidden = m_visibility.IsHidden(window->geometry());
            const bool paused = hidden || onBattery || m_bUserPaused;
            // Acts on changes only, otherwise the log would gain a line for each window every
            // second.
            if (paused != window->IsPaused()) {
                // A pause by request was already logged in SetUserPaused.
                if (!m_bUserPaused)
                    SaverLog(onBattery ? QStringLiteral("paused (on battery)")
                                       : hidden ? QStringLiteral("paused (desktop hidden)") : QStringLiteral("resumed"));
                window->SetPaused(paused);
            }
        }
    }

    QString m_strPage;
    bool m_bUnmanaged;
    bool m_bUserPaused = false;
    CFrameCache m_cache;
    CPageLoop m_pageLoop;
    // While false, KeyFor returns an empty key, which turns off replay, rendering and lookup
    // together.
    bool m_bRepeats = false;
    std::set<std::string> m_requested;  // loops a helper was started for
    CProcessLauncher m_launcher;
    QTimer m_loopPoll;
    // Time since the last helper was requested, compared with kLoopWaitMs.
    QElapsedTimer m_loopClock;
    CDesktopStacking m_stacking;
    // Owns the windows, one for each screen; AddScreen and RemoveScreen keep the two in step.
    std::vector<std::unique_ptr<CDesktopWindow>> m_windows;
    CDesktopVisibility m_visibility;
    CPowerSource m_power;
    bool m_bPauseOnBattery = true;
    QTimer m_poll;
};

}  // namespace

// Arguments that begin with none of the known options give back the default command; a known
// option with wrong arguments gives Invalid, which makes Run print the usage.
CDesktopMode::Command CDesktopMode::Parse(const std::vector<std::string>& args)
{
    Command command;
    if (args.empty())
        return command;
    if (args[0] == CInstallRecord::kUninstallOption) {
        const bool yes = args.size() == 3 && args[2] == kYesOption;
        // The count is tested before args[1] is read, so "--uninstall" alone is Invalid and reads
        // nothing beyond the list. An empty name is refused too.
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
        // A page may not begin with a dash, so a mistyped option is not taken for a file name.
        command.action = Action::Show;
        command.page = QString::fromLocal8Bit(args[1].c_str());
    } else {
        // Reached by "--desktop --stpo", by an empty page and by more than one argument after the
        // option.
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
        // Having nothing to stop still counts as success, since the wanted state is already there;
        // pause, resume and status fail in that case.
        if (!MakeInstance().Send(QString::fromLatin1(kStopRequest)))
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
    if (CDesktopControl::Disable(launcher, &why))
        return kExitOk;
    SaverLog(why);
    return kExitFailed;
}

int CDesktopMode::Uninstall(const Command& command, int argc, char** argv)
{
    // Read before anything is asked, so an unknown name ends here without a dialog.
    const std::optional<CInstallRecord::Contents> contents = CInstallRecord::Read(command.name);
    if (!contents) {
        SaverLog(QStringLiteral("nothing is recorded as installed by \"%1\"").arg(command.name));
        return kExitFailed;
    }
    if (command.ask) {
        // The application object exists just for the question; with --yes the removal needs no
        // display.
        QApplication app(argc, argv);
        QStringList parts;
        if (contents->wallpaper)
            parts << QStringLiteral("deactivates its wallpaper");
        if (contents->screensaver)
            parts << QStringLiteral("deactivates its screensaver");
        // The parts become one sentence, such as "This deactivates its wallpaper, deletes the 12
        // files it installed."
        parts << QStringLiteral("deletes the %1 files it installed").arg(contents->files.size());
        const QString question = QStringLiteral("Remove %1?\n\nThis %2. Nothing else is touched.")
                                     .arg(command.name, parts.join(QStringLiteral(", ")));
        // Declining or closing the dialog is a valid choice, not an error, and leaves everything
        // in place.
        if (QMessageBox::question(nullptr, QStringLiteral("Remove %1").arg(command.name), question) != QMessageBox::Yes)
            return kExitOk;
    }
    CProcessLauncher launcher;
    QString why;
    if (CInstallRecord::Remove(command.name, launcher, &why))
        return kExitOk;
    SaverLog(why);
    return kExitFailed;
}

int CDesktopMode::Control(const char* request)
{
    QString answer;
    if (!CDesktopControl::Send(QString::fromLatin1(request), &answer)) {
        SaverLog(QStringLiteral("no desktop is running"));
        return kExitFailed;
    }
    // The running desktop answers status with a text and the other requests with an empty one, so
    // pause and resume print nothing. The answer goes to standard output, where a script can read
    // it.
    if (!answer.isEmpty())
        std::printf("%s\n", answer.toLocal8Bit().constData());
    return kExitOk;
}

int CDesktopMode::Show(const QString& pageArgument, int argc, char** argv)
{
    // A page given on the command line wins over the recorded one.
    QString page = pageArgument.isEmpty() ? CSettingsStore().DesktopPage() : pageArgument;
    // The desktop that receives the path may have another working directory, so "loops/a.html" has
    // to be made absolute here.
    if (!page.isEmpty())
        page = QFileInfo(page).absoluteFilePath();

    // A desktop already running takes the page over.
    CSingleInstance instance = MakeInstance();
    // Without a page argument only the show request is sent, so a running desktop keeps its page
    // even if the recorded one differs.
    if (instance.Send(pageArgument.isEmpty() ? QString::fromLatin1(kShowRequest)
                                             : QLatin1String(kPageRequest) + page))
        return kExitOk;

    // Checked after the hand-over, so that a start without any page still succeeds while a desktop
    // runs.
    if (page.isEmpty()) {
        SaverLog(QStringLiteral("no desktop page is recorded"));
        return kExitFailed;
    }
    if (!QFileInfo(page).isFile()) {
        SaverLog(QStringLiteral("the desktop page %1 does not exist").arg(page));
        return kExitFailed;
    }
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    if (!x11 && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        SaverLog(QStringLiteral("no display for a desktop"));
        return kExitFailed;
    }

    // Desktop windows are an X11 matter: under Wayland the program runs through XWayland, and
    // only without it does the still fallback draw on Wayland itself.
    if (x11)
        qputenv("QT_QPA_PLATFORM", "xcb");
    // Has to stay between the platform choice and the application object: Qt reads QT_QPA_PLATFORM
    // when QApplication is constructed.
    WebEngineSetup::PrepareApplication(argc, argv);
    QApplication app(argc, argv);
    // Unplugging the last screen leaves the session without windows for a while, which must not
    // end the program.
    app.setQuitOnLastWindowClosed(false);

    // Needs the application object, as it asks Qt for the platform in use and for its X11
    // connection.
    const QString obstacle = CDesktopFallback::LiveWindowObstacle();
    if (!obstacle.isEmpty()) {
        SaverLog(QStringLiteral("no live desktop window (%1): falling back to a still wallpaper").arg(obstacle));
        CProcessLauncher launcher;
        return CDesktopFallback::Run(page, launcher);
    }

    // Not fatal: the desktop still shows its page, but later starts cannot reach it.
    if (!instance.Listen())
        SaverLog(QStringLiteral("cannot listen for later starts"));
    CTermSignal termSignal;
    termSignal.Install();
    // Leaving through the event loop, instead of dying at the signal, lets the clean-up after exec
    // run.
    QObject::connect(&termSignal, &CTermSignal::Received, &app, [] { QCoreApplication::exit(0); });

    if (qEnvironmentVariableIsEmpty("GLOWPANE_SCREEN_PACE"))  // set: the screen's pace, for measurements
        CDesktopFramePacing::Install();
    // Empty when no tiling manager runs; otherwise the session makes unmanaged windows and keeps
    // them at the bottom itself.
    const QString tiler = CDesktopStacking::TilingManager();
    if (tiler.isEmpty())
        SaverLog(QStringLiteral("live desktop window, showing %1").arg(page));
    else
        SaverLog(QStringLiteral("live desktop window kept at the bottom (tiling manager %1), showing %2").arg(tiler, page));
    auto session = std::make_unique<CDesktopSession>(page, !tiler.isEmpty());
    const QString mode = tiler.isEmpty() ? QStringLiteral("window") : QStringLiteral("bottom window");
    // Supplies the text sent back to the asking process. It refers to the session variable itself,
    // so it must be removed before the session goes.
    instance.SetAnswerer([&session, mode](const QString& request) {
        return request == QLatin1String(CDesktopControl::kStatusRequest) ? session->Status(mode) : QString();
    });
    // The session is the context object, so the connection ends with it. A show request matches no
    // branch and changes nothing.
    QObject::connect(&instance, &CSingleInstance::Request, session.get(), [&session](const QString& request) {
        const QString pagePrefix = QLatin1String(kPageRequest);
        // The prefix alone carries no page and is ignored.
        if (request.startsWith(pagePrefix) && request.size() > pagePrefix.size())
            session->LoadPage(request.mid(pagePrefix.size()));
        else if (request == QLatin1String(CDesktopControl::kPauseRequest))
            session->SetUserPaused(true);
        else if (request == QLatin1String(CDesktopControl::kResumeRequest))
            session->SetUserPaused(false);
        else if (request == QLatin1String(kStopRequest))
            QCoreApplication::exit(0);
    });
    const int code = QApplication::exec();
    // The order counts: first the answerer is cleared, since it would reach into an empty pointer,
    // then the windows are deleted while the application object still exists.
    instance.SetAnswerer({});
    session.reset();
    return code;
}
