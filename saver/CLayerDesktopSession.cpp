// CLayerDesktopSession: outputs, what each pane shows, and what pauses them.
#include "CLayerDesktopSession.h"

#include "CDesktopControl.h"
#include "CLayerPane.h"
#include "CLoopReader.h"
#include "CLoopRenderer.h"
#include "CSettingsStore.h"
#include "CWaylandToplevels.h"
#include "ProgramFile.h"
#include "SaverLog.h"

#include <QCoreApplication>

namespace {

constexpr int kLoopPollMs = 1000;    // while a loop is being rendered
constexpr int kLoopWaitMs = 300000;  // how long a pane waits for its loop
constexpr int kSettingsPollMs = 1000;
constexpr double kLiveFrameRate = 25;  // a page without a movie rate

QString DesktopSetting(const char* name, const char* fallback)
{
    return CSettingsStore().ReadString(QLatin1String(CSettingsStore::kDesktopSection), QLatin1String(name),
                                       QLatin1String(fallback));
}

}  // namespace

CLayerDesktopSession::CLayerDesktopSession(const QString& page)
    : m_strPage(page), m_cache(CLoopRenderer::Cache())
{
    if (!m_client.Connect() || !m_client.Compositor() || !m_client.Shm() || !m_client.LayerShell())
        return;
    m_bReady = true;
    // "Desktop"/"Still" = "1": a still of the page in place of the movie.
    m_bStill = DesktopSetting("Still", "0") == QLatin1String("1");
    // The desktop rests while on battery (a setting read again every second) and while the
    // session is locked or its screensaver shows.
    m_bPauseOnBattery = CSettingsStore().PauseOnBattery();
    connect(&m_power, &CPowerSource::OnBatteryChanged, this, &CLayerDesktopSession::UpdatePause);
    connect(&m_lock, &CSessionLock::LockedChanged, this, &CLayerDesktopSession::UpdatePause);
    connect(&m_settingsPoll, &QTimer::timeout, this, [this] {
        const bool pauseOnBattery = CSettingsStore().PauseOnBattery();
        if (pauseOnBattery != m_bPauseOnBattery) {
            m_bPauseOnBattery = pauseOnBattery;
            UpdatePause();
        }
    });
    m_settingsPoll.start(kSettingsPollMs);
    CheckPage();
    connect(&m_loopPoll, &QTimer::timeout, this, &CLayerDesktopSession::PollLoops);
    m_pToplevels = std::make_unique<CWaylandToplevels>(m_client);
    connect(m_pToplevels.get(), &CWaylandToplevels::Changed, this, &CLayerDesktopSession::UpdatePause);
    connect(&m_client, &CWaylandClient::OutputAdded, this, &CLayerDesktopSession::AddOutput);
    connect(&m_client, &CWaylandClient::OutputRemoved, this, &CLayerDesktopSession::RemoveOutput);
    connect(&m_client, &CWaylandClient::Lost, this, [] {
        SaverLog(QStringLiteral("the Wayland compositor went away"));
        QCoreApplication::exit(0);
    });
    for (wl_output* output : m_client.Outputs())
        AddOutput(output);
    m_client.Watch();
}

CLayerDesktopSession::~CLayerDesktopSession()
{
    m_panes.clear();
    m_pToplevels.reset();
}

void CLayerDesktopSession::AddOutput(wl_output* output)
{
    auto pane = std::make_unique<CLayerPane>(m_client, output);
    CLayerPane* raw = pane.get();
    connect(raw, &CLayerPane::Configured, this, [this, raw] { Fill(*raw); });
    connect(raw, &CLayerPane::Closed, this, [this, output] { RemoveOutput(output); });
    m_panes.push_back(std::move(pane));
    SaverLog(QStringLiteral("a layer surface for output %1").arg(m_panes.size()));
}

void CLayerDesktopSession::RemoveOutput(wl_output* output)
{
    for (auto it = m_panes.begin(); it != m_panes.end(); ++it) {
        if ((*it)->Output() == output) {
            (*it).release()->deleteLater();
            m_panes.erase(it);
            return;
        }
    }
}

// What the pane shows, once its size is known: the still, the stored loop or the live page.
void CLayerDesktopSession::Fill(CLayerPane& pane)
{
    if (m_bStill) {
        SaverLog(QStringLiteral("still wallpaper on a layer surface, showing %1").arg(m_strPage));
        pane.ShowStill(m_strPage);
    } else if (TryReplay(pane)) {
        SaverLog(QStringLiteral("replaying the stored loop on a layer surface"));
    } else {
        SaverLog(QStringLiteral("live desktop on a layer surface, showing %1").arg(m_strPage));
        pane.ShowLive(m_strPage, m_pageLoop.FrameRate() > 0 ? m_pageLoop.FrameRate() : kLiveFrameRate);
        RequestLoop(pane);
    }
    UpdatePause();
}

void CLayerDesktopSession::SetUserPaused(bool paused)
{
    SaverLog(paused ? QStringLiteral("paused (by request)") : QStringLiteral("resumed (by request)"));
    m_bUserPaused = paused;
    UpdatePause();
}

QString CLayerDesktopSession::Status(const QString& mode) const
{
    bool hidden = false;
    for (const auto& pane : m_panes)
        hidden = hidden || pane->IsPaused();
    const bool onBattery = m_bPauseOnBattery && m_power.IsOnBattery();
    const QString paused = m_bUserPaused        ? QStringLiteral("user")
                           : m_lock.IsLocked() ? QStringLiteral("locked")
                           : onBattery         ? QStringLiteral("on battery")
                           : hidden      ? QStringLiteral("hidden")
                                         : QStringLiteral("no");
    return CDesktopControl::StatusAnswer(mode, paused, m_strPage);
}

void CLayerDesktopSession::LoadPage(const QString& page)
{
    SaverLog(QStringLiteral("showing %1").arg(page));
    m_strPage = page;
    CheckPage();
    for (const auto& pane : m_panes)
        if (!pane->Size().isEmpty())
            Fill(*pane);
}

// Whether the page repeats; GLOWPANE_LIVE_ONLY set keeps every page live (for measurements).
void CLayerDesktopSession::CheckPage()
{
    m_pageLoop.Check(m_strPage.toStdString());
    m_bRepeats = m_pageLoop.Repeats() && qEnvironmentVariableIsEmpty("GLOWPANE_LIVE_ONLY");
}

std::string CLayerDesktopSession::KeyFor(const CLayerPane& pane) const
{
    const QSize size = pane.Size();
    return m_bRepeats && !size.isEmpty()
               ? CFrameCache::Key(m_pageLoop, uint32_t(size.width()), uint32_t(size.height()))
               : std::string();
}

bool CLayerDesktopSession::TryReplay(CLayerPane& pane)
{
    const std::string key = KeyFor(pane);
    auto reader = std::make_unique<CLoopReader>();
    return !key.empty() && m_cache.Open(key, *reader) && pane.ShowReplay(std::move(reader));
}

// Starts the helper that renders the pane's loop, once per page and size.
void CLayerDesktopSession::RequestLoop(const CLayerPane& pane)
{
    const std::string key = KeyFor(pane);
    if (key.empty() || !m_requested.insert(key).second)
        return;
    const QSize size = pane.Size();
    const QString program = QString::fromStdString(ProgramFile());
    if (program.isEmpty() ||
        !m_launcher.StartDetached(program, {QLatin1String(CLoopRenderer::kOption), m_strPage,
                                            QStringLiteral("%1x%2").arg(size.width()).arg(size.height())}))
        SaverLog(QStringLiteral("cannot start the loop renderer"));
    m_loopClock.start();
    m_loopPoll.start(kLoopPollMs);
}

void CLayerDesktopSession::PollLoops()
{
    bool waiting = false;
    for (const auto& pane : m_panes) {
        if (m_bStill || pane->IsReplaying() || pane->Size().isEmpty())
            continue;
        if (TryReplay(*pane)) {
            SaverLog(QStringLiteral("replaying the stored loop on a layer surface"));
            UpdatePause();
        } else {
            waiting = true;
        }
    }
    if (!waiting || m_loopClock.elapsed() > kLoopWaitMs)
        m_loopPoll.stop();
}

void CLayerDesktopSession::UpdatePause()
{
    const bool onBattery = m_bPauseOnBattery && m_power.IsOnBattery();
    const bool locked = m_lock.IsLocked();
    for (const auto& pane : m_panes) {
        const bool covered = m_pToplevels && m_pToplevels->Covers(pane->Output());
        const bool paused = covered || onBattery || locked || m_bUserPaused;
        if (paused != pane->IsPaused()) {
            if (!m_bUserPaused)
                SaverLog(locked      ? QStringLiteral("paused (session locked)")
                         : onBattery ? QStringLiteral("paused (on battery)")
                         : covered   ? QStringLiteral("paused (desktop covered)")
                                     : QStringLiteral("resumed"));
            pane->SetPaused(paused);
        }
    }
}
