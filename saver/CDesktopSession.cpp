// CDesktopSession: windows of every screen, live or replayed, and what pauses them.
#include "CDesktopSession.h"

#include "CDesktopControl.h"
#include "CDesktopWindow.h"
#include "CLoopReader.h"
#include "SaverLog.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSet>

namespace {

// Keeps one desktop window per screen, all showing the same page, live or replayed from a stored
// loop. AddScreen and LoadPage try the replay first; failing that, they load the page live and
// request a loop, which PollLoops looks for until the windows replay or the wait runs out.
// PollVisibility, driven by a timer, by changes of m_rest and by the user's pause, decides which
// windows rest. m_stacking holds its own list of window ids, so WatchStacking has to run after
// each change of m_windows.
constexpr int kVisibilityPollMs = 1000;
constexpr int kLoopPollMs = 1000;    // while a loop is being rendered
constexpr int kLoopWaitMs = 300000;  // how long a window waits for its loop

}  // namespace

CDesktopSession::CDesktopSession(const QString& page, bool unmanaged) : m_strPage(page), m_bUnmanaged(unmanaged)
{
    // The page is set and the loop timer connected before the first AddScreen, which already opens
    // loops and may start that timer.
    m_loops.SetPage(page);
    connect(&m_loopPoll, &QTimer::timeout, this, &CDesktopSession::PollLoops);
    connect(&m_rest, &CDesktopRest::Changed, this, &CDesktopSession::PollVisibility);
    for (QScreen* screen : QGuiApplication::screens())
        AddScreen(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, &CDesktopSession::AddScreen);
    connect(qApp, &QGuiApplication::screenRemoved, this, &CDesktopSession::RemoveScreen);
    connect(&m_poll, &QTimer::timeout, this, &CDesktopSession::PollVisibility);
    m_poll.start(kVisibilityPollMs);
}

// Defaulted here because the header only forward-declares CDesktopWindow, and deleting the windows
// needs the complete type.
CDesktopSession::~CDesktopSession() = default;

void CDesktopSession::SetUserPaused(bool paused)
{
    SaverLog(paused ? QStringLiteral("paused (by request)") : QStringLiteral("resumed (by request)"));
    m_rest.SetUserPaused(paused);
    PollVisibility();
}

QString CDesktopSession::Status(const QString& mode) const
{
    bool hidden = false;
    bool replaying = false;
    // One paused window is enough to report "hidden": with two screens and one covered, the answer
    // is "hidden" although the other still plays. A reason from m_rest takes precedence, as it
    // pauses every window.
    for (const auto& window : m_windows) {
        hidden = hidden || window->IsPaused();
        replaying = replaying || window->IsReplaying();
    }
    const QString rest = m_rest.Reason();
    const QString paused = !rest.isEmpty() ? rest : hidden ? QStringLiteral("hidden") : QStringLiteral("no");
    return CDesktopControl::StatusAnswer(mode, paused, m_strPage, m_loops.Verdict(replaying));
}

void CDesktopSession::LoadPage(const QString& page)
{
    SaverLog(QStringLiteral("showing %1").arg(page));
    m_strPage = page;
    m_loops.SetPage(page);
    for (const auto& window : m_windows) {
        if (!TryReplay(*window)) {
            window->Navigate(page);
            RequestLoop(*window);
        }
    }
}

void CDesktopSession::AddScreen(QScreen* screen)
{
    auto window = std::make_unique<CDesktopWindow>(screen, m_bUnmanaged);
    // Looked up before Create, which is told whether a loop was found. SizeOf already works here
    // because the constructor has set the screen.
    std::unique_ptr<CLoopReader> loop = m_loops.Open(SizeOf(*window));
    window->Create(!loop);
    if (!loop || !window->ShowReplay(std::move(loop))) {
        window->Navigate(m_strPage);
        RequestLoop(*window);
    } else {
        SaverLog(QStringLiteral("replaying the stored loop on %1").arg(screen->name()));
    }
    connect(screen, &QScreen::geometryChanged, window.get(), &CDesktopWindow::FollowScreen);
    m_windows.push_back(std::move(window));
    WatchStacking();
}

QSize CDesktopSession::SizeOf(const CDesktopWindow& window)
{
    return window.Screen() ? window.Screen()->geometry().size() : window.size();
}

bool CDesktopSession::TryReplay(CDesktopWindow& window)
{
    std::unique_ptr<CLoopReader> loop = m_loops.Open(SizeOf(window));
    if (!loop || !window.ShowReplay(std::move(loop)))
        return false;
    SaverLog(QStringLiteral("replaying the stored loop on %1")
                 .arg(window.Screen() ? window.Screen()->name() : QString()));
    return true;
}

// Has the window's loop rendered, once per page and size, and looks for it until it is there.
void CDesktopSession::RequestLoop(const CDesktopWindow& window)
{
    // A refused request leaves clock and timer alone; an accepted one restarts the five-minute
    // wait for all windows, since they share both.
    if (!m_loops.Request(SizeOf(window)))
        return;
    m_loopClock.start();
    m_loopPoll.start(kLoopPollMs);
}

void CDesktopSession::PollLoops()
{
    bool waiting = false;
    // TryReplay stands before "|| waiting" so that every window is tried on each tick; the other
    // way round, the first window still waiting would short-circuit the rest.
    for (const auto& window : m_windows)
        waiting = (!window->IsReplaying() && !TryReplay(*window)) || waiting;
    if (!waiting || m_loopClock.elapsed() > kLoopWaitMs)
        m_loopPoll.stop();
}

void CDesktopSession::WatchStacking()
{
    if (!m_bUnmanaged)
        return;
    QVector<unsigned long> ids;
    for (const auto& window : m_windows)
        ids.append(static_cast<unsigned long>(window->winId()));
    m_stacking.SetWindows(ids);
}

void CDesktopSession::RemoveScreen(QScreen* screen)
{
    for (auto it = m_windows.begin(); it != m_windows.end(); ++it) {
        // The erase invalidates the iterator, hence the return straight after it.
        if ((*it)->Screen() == screen) {
            m_windows.erase(it);
            WatchStacking();
            return;
        }
    }
}

void CDesktopSession::PollVisibility()
{
    QSet<unsigned long> own;
    for (const auto& window : m_windows)
        own.insert(static_cast<unsigned long>(window->winId()));
    m_visibility.Poll(own);
    const QString rest = m_rest.Reason();
    for (const auto& window : m_windows) {
        const bool hidden = m_visibility.IsHidden(window->geometry());
        // Being hidden pauses just this window, while a reason from m_rest pauses all of them.
        // Only a change is logged and passed on, so the poll stays quiet while nothing happens.
        const bool paused = hidden || !rest.isEmpty();
        if (paused != window->IsPaused()) {
            if (!m_rest.IsUserPaused())
                SaverLog(rest == QLatin1String("locked")       ? QStringLiteral("paused (session locked)")
                         : rest == QLatin1String("on battery") ? QStringLiteral("paused (on battery)")
                         : hidden                              ? QStringLiteral("paused (desktop hidden)")
                                                               : QStringLiteral("resumed"));
            window->SetPaused(paused);
        }
    }
}
