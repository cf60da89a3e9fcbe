// CDesktopSession: windows of every screen, live or replayed, and what pauses them.
#include "CDesktopSession.h"

#include "CDesktopControl.h"
#include "CDesktopWindow.h"
#include "CLoopReader.h"
#include "CLoopRenderer.h"
#include "CSettingsStore.h"
#include "ProgramFile.h"
#include "SaverLog.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSet>

namespace {

constexpr int kVisibilityPollMs = 1000;
constexpr int kLoopPollMs = 1000;    // while a loop is being rendered
constexpr int kLoopWaitMs = 300000;  // how long a window waits for its loop

}  // namespace

// unmanaged: override-redirect windows kept at the bottom, for a tiling window manager.
CDesktopSession::CDesktopSession(const QString& page, bool unmanaged)
    : m_strPage(page), m_bUnmanaged(unmanaged), m_cache(CLoopRenderer::Cache())
{
    CheckPage();
    connect(&m_loopPoll, &QTimer::timeout, this, &CDesktopSession::PollLoops);
    // The setting is read again at every poll: the editor and the tool change it while we run.
    m_bPauseOnBattery = CSettingsStore().PauseOnBattery();
    connect(&m_power, &CPowerSource::OnBatteryChanged, this, &CDesktopSession::PollVisibility);
    // While the session is locked or its screensaver shows, nobody sees the desktop.
    connect(&m_lock, &CSessionLock::LockedChanged, this, &CDesktopSession::PollVisibility);
    for (QScreen* screen : QGuiApplication::screens())
        AddScreen(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, &CDesktopSession::AddScreen);
    connect(qApp, &QGuiApplication::screenRemoved, this, &CDesktopSession::RemoveScreen);
    connect(&m_poll, &QTimer::timeout, this, &CDesktopSession::PollVisibility);
    m_poll.start(kVisibilityPollMs);
}

// The user's pause: the windows stay paused until Resume, covered or not.
void CDesktopSession::SetUserPaused(bool paused)
{
    SaverLog(paused ? QStringLiteral("paused (by request)") : QStringLiteral("resumed (by request)"));
    m_bUserPaused = paused;
    PollVisibility();
}

QString CDesktopSession::Status(const QString& mode) const
{
    bool hidden = false;
    for (const auto& window : m_windows)
        hidden = hidden || window->IsPaused();
    const bool onBattery = m_bPauseOnBattery && m_power.IsOnBattery();
    const QString paused = m_bUserPaused        ? QStringLiteral("user")
                           : m_lock.IsLocked() ? QStringLiteral("locked")
                           : onBattery   ? QStringLiteral("on battery")
                           : hidden      ? QStringLiteral("hidden")
                                         : QStringLiteral("no");
    return CDesktopControl::StatusAnswer(mode, paused, m_strPage);
}

void CDesktopSession::LoadPage(const QString& page)
{
    SaverLog(QStringLiteral("showing %1").arg(page));
    m_strPage = page;
    CheckPage();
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
    std::unique_ptr<CLoopReader> loop = OpenLoop(*window);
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

// Whether the page repeats; GLOWPANE_LIVE_ONLY set keeps every page live (for measurements).
void CDesktopSession::CheckPage()
{
    m_bRepeats = false;
    if (!qEnvironmentVariableIsEmpty("GLOWPANE_LIVE_ONLY"))
        return;
    m_pageLoop.Check(m_strPage.toStdString());
    m_bRepeats = m_pageLoop.Repeats();
    if (!m_bRepeats)
        SaverLog(QStringLiteral("the page plays live: %1").arg(QString::fromStdString(m_pageLoop.Reason())));
}

std::string CDesktopSession::KeyFor(const CDesktopWindow& window) const
{
    const QSize size = window.Screen() ? window.Screen()->geometry().size() : window.size();
    return m_bRepeats ? CFrameCache::Key(m_pageLoop, uint32_t(size.width()), uint32_t(size.height()))
                      : std::string();
}

std::unique_ptr<CLoopReader> CDesktopSession::OpenLoop(const CDesktopWindow& window) const
{
    auto reader = std::make_unique<CLoopReader>();
    const std::string key = KeyFor(window);
    if (key.empty() || !m_cache.Open(key, *reader))
        return nullptr;
    return reader;
}

bool CDesktopSession::TryReplay(CDesktopWindow& window)
{
    std::unique_ptr<CLoopReader> loop = OpenLoop(window);
    if (!loop || !window.ShowReplay(std::move(loop)))
        return false;
    SaverLog(QStringLiteral("replaying the stored loop on %1")
                 .arg(window.Screen() ? window.Screen()->name() : QString()));
    return true;
}

// Starts the helper that renders the window's loop, once per page and size.
void CDesktopSession::RequestLoop(const CDesktopWindow& window)
{
    const std::string key = KeyFor(window);
    if (key.empty() || !m_requested.insert(key).second)
        return;
    const QSize size = window.Screen() ? window.Screen()->geometry().size() : window.size();
    const QString program = QString::fromStdString(ProgramFile());
    if (program.isEmpty() ||
        !m_launcher.StartDetached(program, {QLatin1String(CLoopRenderer::kOption), m_strPage,
                                            QStringLiteral("%1x%2").arg(size.width()).arg(size.height())}))
        SaverLog(QStringLiteral("cannot start the loop renderer"));
    m_loopClock.start();
    m_loopPoll.start(kLoopPollMs);
}

void CDesktopSession::PollLoops()
{
    bool waiting = false;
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
    m_bPauseOnBattery = CSettingsStore().PauseOnBattery();
    const bool onBattery = m_bPauseOnBattery && m_power.IsOnBattery();
    const bool locked = m_lock.IsLocked();
    for (const auto& window : m_windows) {
        const bool hidden = m_visibility.IsHidden(window->geometry());
        const bool paused = hidden || onBattery || locked || m_bUserPaused;
        if (paused != window->IsPaused()) {
            if (!m_bUserPaused)
                SaverLog(locked      ? QStringLiteral("paused (session locked)")
                         : onBattery ? QStringLiteral("paused (on battery)")
                         : hidden    ? QStringLiteral("paused (desktop hidden)")
                                     : QStringLiteral("resumed"));
            window->SetPaused(paused);
        }
    }
}

CDesktopSession::~CDesktopSession() = default;
