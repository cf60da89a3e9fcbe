// CLayerDesktopSession: outputs, what each pane shows, and what pauses them.
#include "CLayerDesktopSession.h"

#include "CDesktopControl.h"
#include "CLayerPane.h"
#include "CLoopReader.h"
#include "CSettingsStore.h"
#include "CWaylandToplevels.h"
#include "SaverLog.h"

#include <QCoreApplication>

namespace {

// Shows the page on Wayland, with one layer surface pane per output. A pane starts empty: its
// Configured signal leads to Fill, which picks the still, the stored loop or the live page, and
// for the live page requests a loop that PollLoops later swaps in. UpdatePause compares what each
// pane should do with what it does, and is called from every event that can change the answer. The
// constructor gives up early when the compositor lacks a needed interface, and m_bReady is set
// only past that point.
constexpr int kLoopPollMs = 1000;    // while a loop is being rendered
constexpr int kLoopWaitMs = 300000;  // how long a pane waits for its loop
constexpr int kRestPollMs = 1000;
constexpr double kLiveFrameRate = 25;  // a page without a movie rate

QString DesktopSetting(const char* name, const char* fallback)
{
    return CSettingsStore().ReadString(QLatin1String(CSettingsStore::kDesktopSection), QLatin1String(name),
                                       QLatin1String(fallback));
}

}  // namespace

CLayerDesktopSession::CLayerDesktopSession(const QString& page) : m_strPage(page)
{
    if (!m_client.Connect() || !m_client.Compositor() || !m_client.Shm() || !m_client.LayerShell())
        return;
    m_bReady = true;
    // "Desktop"/"Still" = "1": a still of the page in place of the movie.
    m_bStill = DesktopSetting("Still", "0") == QLatin1String("1");
    // Besides the lock and the power source, the battery setting can change while we run.
    connect(&m_rest, &CDesktopRest::Changed, this, &CLayerDesktopSession::UpdatePause);
    connect(&m_restPoll, &QTimer::timeout, this, &CLayerDesktopSession::UpdatePause);
    m_restPoll.start(kRestPollMs);
    // Has to precede the AddOutput calls below, because filling a pane opens loops for this page.
    m_loops.SetPage(m_strPage);
    connect(&m_loopPoll, &QTimer::timeout, this, &CLayerDesktopSession::PollLoops);
    m_pToplevels = std::make_unique<CWaylandToplevels>(m_client);
    connect(m_pToplevels.get(), &CWaylandToplevels::Changed, this, &CLayerDesktopSession::UpdatePause);
    connect(&m_client, &CWaylandClient::OutputAdded, this, &CLayerDesktopSession::AddOutput);
    connect(&m_client, &CWaylandClient::OutputRemoved, this, &CLayerDesktopSession::RemoveOutput);
    connect(&m_client, &CWaylandClient::Lost, this, [] {
        SaverLog(QStringLiteral("the Wayland compositor went away"));
        QCoreApplication::exit(0);
    });
    // Outputs the client already knows get their panes here, later ones through OutputAdded. Watch
    // follows once all signals are connected.
    for (wl_output* output : m_client.Outputs())
        AddOutput(output);
    m_client.Watch();
}

CLayerDesktopSession::~CLayerDesktopSession()
{
    // Panes and toplevel tracker were both built on m_client, so they are taken down explicitly
    // while it still exists.
    m_panes.clear();
    m_pToplevels.reset();
}

void CLayerDesktopSession::AddOutput(wl_output* output)
{
    auto pane = std::make_unique<CLayerPane>(m_client, output);
    CLayerPane* raw = pane.get();
    // The pane is the sender, so this connection ends with it and the captured pointer is not used
    // after its deletion.
    connect(raw, &CLayerPane::Configured, this, [this, raw] { Fill(*raw); });
    connect(raw, &CLayerPane::Closed, this, [this, output] { RemoveOutput(output); });
    m_panes.push_back(std::move(pane));
    SaverLog(QStringLiteral("a layer surface for output %1").arg(m_panes.size()));
}

void CLayerDesktopSession::RemoveOutput(wl_output* output)
{
    for (auto it = m_panes.begin(); it != m_panes.end(); ++it) {
        // RemoveOutput may run inside the pane's own Closed signal, where deleting the sender at
        // once would pull it away under the running emit. The pane is therefore released and
        // deleted from the event loop; the erase only drops the emptied pointer.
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
    // The still setting wins over a stored loop, and no loop is requested for it.
    if (m_bStill) {
        SaverLog(QStringLiteral("still wallpaper on a layer surface, showing %1").arg(m_strPage));
        pane.ShowStill(m_strPage);
    } else if (TryReplay(pane)) {
        SaverLog(QStringLiteral("replaying the stored loop on a layer surface"));
    } else {
        SaverLog(QStringLiteral("live desktop on a layer surface, showing %1").arg(m_strPage));
        // The page's own rate is used when it is above zero: 30 stays 30, while 0 gives 25.
        pane.ShowLive(m_strPage, m_loops.PageLoop().FrameRate() > 0 ? m_loops.PageLoop().FrameRate() : kLiveFrameRate);
        RequestLoop(pane);
    }
    // Applies a pause already in force to the newly filled pane without waiting for the next poll.
    UpdatePause();
}

void CLayerDesktopSession::SetUserPaused(bool paused)
{
    SaverLog(paused ? QStringLiteral("paused (by request)") : QStringLiteral("resumed (by request)"));
    m_rest.SetUserPaused(paused);
    UpdatePause();
}

QString CLayerDesktopSession::Status(const QString& mode) const
{
    bool hidden = false;
    bool replaying = false;
    // Any paused pane makes the answer "hidden", unless m_rest gives a reason, which is reported
    // instead.
    for (const auto& pane : m_panes) {
        hidden = hidden || pane->IsPaused();
        replaying = replaying || pane->IsReplaying();
    }
    const QString rest = m_rest.Reason();
    const QString paused = !rest.isEmpty() ? rest : hidden ? QStringLiteral("hidden") : QStringLiteral("no");
    return CDesktopControl::StatusAnswer(mode, paused, m_strPage, m_loops.Verdict(replaying));
}

void CLayerDesktopSession::LoadPage(const QString& page)
{
    SaverLog(QStringLiteral("showing %1").arg(page));
    m_strPage = page;
    m_loops.SetPage(page);
    // A pane without a size is skipped; its Configured signal will fill it later, by then with the
    // new m_strPage.
    for (const auto& pane : m_panes)
        if (!pane->Size().isEmpty())
            Fill(*pane);
}

bool CLayerDesktopSession::TryReplay(CLayerPane& pane)
{
    std::unique_ptr<CLoopReader> loop = m_loops.Open(pane.Size());
    return loop && pane.ShowReplay(std::move(loop));
}

// Has the pane's loop rendered, once per page and size, and looks for it until it is there.
void CLayerDesktopSession::RequestLoop(const CLayerPane& pane)
{
    // Clock and timer are shared by all panes, so an accepted request also prolongs the wait of
    // the panes already waiting.
    if (!m_loops.Request(pane.Size()))
        return;
    m_loopClock.start();
    m_loopPoll.start(kLoopPollMs);
}

void CLayerDesktopSession::PollLoops()
{
    bool waiting = false;
    for (const auto& pane : m_panes) {
        // These panes wait for no loop: stills never use one, replaying panes have theirs, and a
        // pane without a size has yet to be configured.
        if (m_bStill || pane->IsReplaying() || pane->Size().isEmpty())
            continue;
        if (TryReplay(*pane)) {
            SaverLog(QStringLiteral("replaying the stored loop on a layer surface"));
            UpdatePause();
        } else {
            waiting = true;
        }
    }
    // After five minutes without a loop the search ends and the live page simply plays on.
    if (!waiting || m_loopClock.elapsed() > kLoopWaitMs)
        m_loopPoll.stop();
}

void CLayerDesktopSession::UpdatePause()
{
    const QString rest = m_rest.Reason();
    for (const auto& pane : m_panes) {
        // Covering is judged per output, so a full window on one output leaves the panes of the
        // others running; a reason from m_rest stops them all.
        const bool covered = m_pToplevels && m_pToplevels->Covers(pane->Output());
        const bool paused = covered || !rest.isEmpty();
        if (paused != pane->IsPaused()) {
            // A pause by the user has already been logged in SetUserPaused.
            if (!m_rest.IsUserPaused())
                SaverLog(rest == QLatin1String("locked")       ? QStringLiteral("paused (session locked)")
                         : rest == QLatin1String("on battery") ? QStringLiteral("paused (on battery)")
                         : covered   ? QStringLiteral("paused (desktop covered)")
                                     : QStringLiteral("resumed"));
            pane->SetPaused(paused);
        }
    }
}
