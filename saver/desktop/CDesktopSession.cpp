// CDesktopSession: what each screen shows, its stored loop, why it rests, and the control channel.
#include "CDesktopSession.h"

#include "CDesktopControl.h"
#include "CLoopReader.h"
#include "CSingleInstance.h"
#include "CTermSignal.h"
#include "SaverLog.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

constexpr int kRestPollMs = 1000;      // windows over the screens, the battery setting
constexpr int kLoopPollMs = 1000;      // while a loop is being rendered
constexpr int kLoopWaitMs = 300000;    // how long a screen waits for its loop
constexpr double kLiveFrameRate = 25;  // a page without a movie rate

// The log's line for a screen that pauses or resumes: rest is CDesktopRest's reason, covered
// the view's word for windows over it (empty when none are).
QString PauseText(const QString& rest, const QString& covered)
{
    if (rest == QLatin1String("locked"))
        return QStringLiteral("paused (session locked)");
    if (rest == QLatin1String("on battery"))
        return QStringLiteral("paused (on battery)");
    if (!covered.isEmpty())
        return QStringLiteral("paused (%1)").arg(covered);
    return QStringLiteral("resumed");
}

}  // namespace

CDesktopSession::CDesktopSession(std::unique_ptr<CDesktopView> view, const QString& page, bool still)
    : m_pView(std::move(view)), m_strPage(page), m_bStill(still)
{
    m_loops.SetPage(page);
    connect(&m_loopPoll, &QTimer::timeout, this, &CDesktopSession::PollLoops);
    // Besides the lock and the power source, the battery setting can change while we run.
    connect(&m_rest, &CDesktopRest::Changed, this, &CDesktopSession::UpdatePause);
    connect(&m_restPoll, &QTimer::timeout, this, &CDesktopSession::UpdatePause);
    connect(m_pView.get(), &CDesktopView::CoverChanged, this, &CDesktopSession::UpdatePause);
    connect(m_pView.get(), &CDesktopView::PaneReady, this, [this](CDesktopPane* pane) { Fill(*pane); });
    m_pView->Start();
    m_restPoll.start(kRestPollMs);
}

CDesktopSession::~CDesktopSession() = default;

void CDesktopSession::SetUserPaused(bool paused)
{
    SaverLog(paused ? QStringLiteral("paused (by request)") : QStringLiteral("resumed (by request)"));
    m_rest.SetUserPaused(paused);
    UpdatePause();
}

QString CDesktopSession::Status(const QString& mode) const
{
    bool hidden = false;
    bool replaying = false;
    for (const CDesktopPane* pane : m_pView->Panes()) {
        hidden = hidden || pane->IsPaused();
        replaying = replaying || pane->IsReplaying();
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
    for (CDesktopPane* pane : m_pView->Panes())
        if (!pane->Size().isEmpty())
            Fill(*pane);
}

// What the pane shows, once its size is known: the still, the stored loop or the live page.
void CDesktopSession::Fill(CDesktopPane& pane)
{
    if (m_bStill && pane.ShowStill(m_strPage)) {
        SaverLog(QStringLiteral("still wallpaper on %1, showing %2").arg(pane.Where(), m_strPage));
        m_browserRelease.Schedule();
    } else if (TryReplay(pane)) {
        m_browserRelease.Schedule();
    } else {
        SaverLog(QStringLiteral("live desktop on %1, showing %2").arg(pane.Where(), m_strPage));
        const double rate = m_loops.PageLoop().FrameRate();
        pane.ShowLive(m_strPage, rate > 0 ? rate : kLiveFrameRate);
        RequestLoop(pane);
    }
    UpdatePause();
}

// A loop that opens but cannot be drawn, or stops expanding later, is thrown away and the page
// plays live.
bool CDesktopSession::TryReplay(CDesktopPane& pane)
{
    std::unique_ptr<CLoopReader> loop = m_loops.Open(pane.Size());
    if (!loop)
        return false;
    if (!pane.ShowReplay(std::move(loop))) {
        m_loops.Discard(pane.Size());
        return false;
    }
    CDesktopPane* raw = &pane;
    pane.SetReplayFailedHandler([this, raw] {
        // Not from inside the replay's own frame step, which filling the pane again ends.
        QTimer::singleShot(0, this, [this, raw] { ReplayFailed(raw); });
    });
    SaverLog(QStringLiteral("replaying the stored loop on %1").arg(pane.Where()));
    return true;
}

void CDesktopSession::ReplayFailed(CDesktopPane* pane)
{
    const std::vector<CDesktopPane*> panes = m_pView->Panes();
    if (std::find(panes.begin(), panes.end(), pane) == panes.end())
        return;  // its screen went meanwhile
    m_loops.Discard(pane->Size());
    Fill(*pane);
}

// Has the pane's loop rendered, once per page and size, and looks for it until it is there.
void CDesktopSession::RequestLoop(const CDesktopPane& pane)
{
    if (!m_loops.Request(pane.Size()))
        return;
    m_loopClock.start();
    m_loopPoll.start(kLoopPollMs);
}

void CDesktopSession::PollLoops()
{
    bool waiting = false;
    for (CDesktopPane* pane : m_pView->Panes()) {
        if (m_bStill || pane->IsReplaying() || pane->Size().isEmpty())
            continue;
        if (TryReplay(*pane)) {
            m_browserRelease.Schedule();
            UpdatePause();
        } else {
            waiting = true;
        }
    }
    if (!waiting || m_loopClock.elapsed() > kLoopWaitMs)
        m_loopPoll.stop();
}

void CDesktopSession::UpdatePause()
{
    m_pView->Survey();
    const QString rest = m_rest.Reason();
    for (CDesktopPane* pane : m_pView->Panes()) {
        const bool covered = m_pView->IsCovered(*pane);
        const bool paused = covered || !rest.isEmpty();
        if (paused == pane->IsPaused())
            continue;
        if (!m_rest.IsUserPaused())
            SaverLog(PauseText(rest, covered ? m_pView->CoveredText() : QString()));
        pane->SetPaused(paused);
    }
}

int CDesktopSession::Serve(CSingleInstance& instance, const QString& mode)
{
    CTermSignal termSignal;
    termSignal.Install();
    connect(&termSignal, &CTermSignal::Received, this, [] { QCoreApplication::exit(0); });
    instance.SetAnswerer([this, mode](const QString& request) {
        return request == QLatin1String(CDesktopControl::kStatusRequest) ? Status(mode) : QString();
    });
    connect(&instance, &CSingleInstance::Request, this, [this](const QString& request) {
        const QString pagePrefix = QLatin1String(CDesktopControl::kPageRequest);
        if (request.startsWith(pagePrefix) && request.size() > pagePrefix.size())
            LoadPage(request.mid(pagePrefix.size()));
        else if (request == QLatin1String(CDesktopControl::kPauseRequest))
            SetUserPaused(true);
        else if (request == QLatin1String(CDesktopControl::kResumeRequest))
            SetUserPaused(false);
        else if (request == QLatin1String(CDesktopControl::kStopRequest))
            QCoreApplication::exit(0);
    });
    const int code = QCoreApplication::exec();
    instance.SetAnswerer({});
    return code;
}
