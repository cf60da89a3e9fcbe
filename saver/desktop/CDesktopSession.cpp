// CDesktopSession: what each screen shows, its stored loop, why it rests, and the control channel.
#include "CDesktopSession.h"

#include "CDesktopControl.h"
#include "CLoopReader.h"
#include "CSettingsStore.h"
#include "CSingleInstance.h"
#include "CTermSignal.h"
#include "SaverLog.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Decides what every pane of the view shows and when it rests. Fill gives a pane its still, its
// stored loop or the live page; a live pane asks for its loop, and PollLoops swaps the loop in
// once it can be opened. Each switch ends in Settled, which leads to a restart through StartOver
// or to the release of the browser. UpdatePause alone applies pauses, from the desktop's reason,
// the screens paused one by one and the view's cover. Serve ties the control channel to these
// methods and runs the event loop that the timers and signals need.
constexpr int kRestPollMs = 1000;      // windows over the screens, the battery setting
constexpr int kLoopPollMs = 1000;      // while a loop is being rendered
// Five minutes. The clock is shared: each accepted request starts it again for all waiting
// screens.
constexpr int kLoopWaitMs = 300000;    // how long a screen waits for its loop
constexpr double kLiveFrameRate = 25;  // a page without a movie rate
constexpr int kStartOverDelayMs = 1000;  // after the last switch, for the replay to settle

// The log's line for a screen that pauses or resumes: rest is CDesktopRest's reason, covered
// the view's word for windows over it (empty when none are).
QString PauseText(const QString& rest, const QString& covered)
{
    // The first match wins, so a locked session with windows over the screen logs the lock. Pauses
    // by request do not get here, since UpdatePause leaves them out.
    if (rest == QLatin1String("locked"))
        return QStringLiteral("paused (session locked)");
    if (rest == QLatin1String("on battery"))
        return QStringLiteral("paused (on battery)");
    if (!covered.isEmpty())
        return QStringLiteral("paused (%1)").arg(covered);
    return QStringLiteral("resumed");
}

}  // namespace

// State inherited from a restart wins over both the page argument and the stored screen pages.
CDesktopSession::CDesktopSession(std::unique_ptr<CDesktopView> view, const QString& page, bool still)
    : m_pView(std::move(view)), m_bStill(still),
      m_pages(CDesktopRestart::Inherited() ? CDesktopRestart::Inherited()->pageForAll : page,
              CDesktopRestart::Inherited() ? CDesktopRestart::Inherited()->ownPages : CSettingsStore().ScreenPages())
{
    // Started over (or a bridge): the pause the user asked for holds from the first frame.
    if (const CDesktopRestart::State* state = CDesktopRestart::Inherited()) {
        // Set before the view starts, because the first Fill already ends in UpdatePause, which
        // reads both.
        m_rest.SetUserPaused(state->paused);
        m_pausedScreens = state->pausedScreens;
    }
    connect(&m_restart, &CDesktopRestart::Failed, this, [this](const QString& why) {
        SaverLog(QStringLiteral("the desktop does not start over (%1): the browser is released in place").arg(why));
        m_browserRelease.Schedule();
    });
    connect(&m_loopPoll, &QTimer::timeout, this, &CDesktopSession::PollLoops);
    // Besides the lock and the power source, the battery setting can change while we run.
    connect(&m_rest, &CDesktopRest::Changed, this, &CDesktopSession::UpdatePause);
    connect(&m_restPoll, &QTimer::timeout, this, &CDesktopSession::UpdatePause);
    connect(m_pView.get(), &CDesktopView::CoverChanged, this, &CDesktopSession::UpdatePause);
    // Connected before Start, so that no pane that becomes ready is missed.
    connect(m_pView.get(), &CDesktopView::PaneReady, this, [this](CDesktopPane* pane) { Fill(*pane); });
    m_pView->Start();
    m_restPoll.start(kRestPollMs);
}

CDesktopSession::~CDesktopSession() = default;

void CDesktopSession::SetUserPaused(bool paused)
{
    SaverLog(paused ? QStringLiteral("paused (by request)") : QStringLiteral("resumed (by request)"));
    // Pausing leaves m_pausedScreens alone; only resuming the whole desktop empties it.
    m_rest.SetUserPaused(paused);
    if (!paused)
        m_pausedScreens.clear();  // resuming the desktop resumes every screen
    UpdatePause();
}

QString CDesktopSession::Status(const QString& mode) const
{
    bool hidden = false;
    bool replaying = false;
    QList<CDesktopControl::ScreenStatus> screens;
    for (const CDesktopPane* pane : m_pView->Panes()) {
        // One paused pane, whatever its reason, is enough for the desktop's "hidden", which is
        // used only when the desktop itself has no reason to rest.
        hidden = hidden || pane->IsPaused();
        const QString page = PageOf(*pane);
        // The overall playback counts only panes that show the page for all; a screen with another
        // page has its own entry.
        if (page == m_pages.PageForAll())
            replaying = replaying || pane->IsReplaying();
        const QString playback = page.isEmpty() ? QString() : LoopsOf(*pane).Verdict(pane->IsReplaying());
        screens.append(
            {pane->ScreenName(), pane->Size().width(), pane->Size().height(), PauseReason(*pane), playback, page});
    }
    const QString rest = m_rest.Reason();
    const QString paused = !rest.isEmpty() ? rest : hidden ? QStringLiteral("hidden") : QStringLiteral("no");
    const QString all = m_pages.PageForAll();
    return CDesktopControl::StatusAnswer(m_pView->ModeText(mode), paused, all,
                                         all.isEmpty() ? QString() : m_pages.Loops(all).Verdict(replaying), screens);
}

// Why the pane rests, as the status says it: "no", the desktop's reason, "user" or "hidden".
QString CDesktopSession::PauseReason(const CDesktopPane& pane) const
{
    const QString rest = m_rest.Reason();
    if (!rest.isEmpty())
        return rest;
    // Asked before IsPaused, which is also true for a screen the user paused and would report it
    // as "hidden".
    if (m_pausedScreens.contains(pane.ScreenName()))
        return QStringLiteral("user");
    return pane.IsPaused() ? QStringLiteral("hidden") : QStringLiteral("no");
}

void CDesktopSession::LoadPage(const QString& page)
{
    SaverLog(QStringLiteral("showing %1").arg(page));
    m_pages.SetPageForAll(page);
    // A pane without a size is skipped here; PaneReady fills it later, and Fill then looks up the
    // new page.
    for (CDesktopPane* pane : m_pView->Panes())
        if (!pane->Size().isEmpty() && !m_pages.HasOwnPage(pane->ScreenName()))
            Fill(*pane);
    m_pView->PageChanged();
}

QString CDesktopSession::ScreenRequest(const QString& name, const QString& request, bool apply)
{
    // Serve's answerer calls this with apply false to get the answer, and its Request handler
    // calls it with apply true to do the work.
    const std::vector<CDesktopPane*> panes = m_pView->Panes();
    const auto found = std::find_if(panes.begin(), panes.end(),
                                    [&name](const CDesktopPane* pane) { return pane->ScreenName() == name; });
    CDesktopPane* pane = found == panes.end() ? nullptr : *found;
    const QString pagePrefix = QLatin1String(CDesktopControl::kPageRequest);
    // The bare word without its trailing blank counts too: mid then yields an empty path, which
    // puts the screen back on the page for all.
    const bool page = request.startsWith(pagePrefix) || request == pagePrefix.trimmed();
    // Pause and resume need a screen that is there; a page may be set ahead for one that is not.
    if (!pane && !page) {
        QStringList names;
        for (const CDesktopPane* other : panes)
            names << other->ScreenName();
        return QStringLiteral("%1 %2 (screens: %3)")
            .arg(QLatin1String(CDesktopControl::kUnknownScreenAnswer), name, names.join(QStringLiteral(", ")));
    }
    // Everything below changes state, so a mere check has to leave here.
    if (!apply)
        return QString();
    if (page) {
        // Kept for a screen that is not there: it shows the page when it comes.
        const QString path = request.mid(pagePrefix.size());
        SaverLog(path.isEmpty() ? QStringLiteral("%1 shows the page for all again").arg(name)
                                : QStringLiteral("%1 shows %2").arg(name, path));
        m_pages.SetOwnPage(name, path);
        if (pane && !pane->Size().isEmpty())
            Fill(*pane);
        m_pView->PageChanged();
    } else if (request == QLatin1String(CDesktopControl::kPauseRequest)) {
        SaverLog(QStringLiteral("%1 paused (by request)").arg(name));
        // Kept by name, not by pane, so a screen that goes and comes back is still paused.
        m_pausedScreens.insert(name);
        UpdatePause();
    } else if (request == QLatin1String(CDesktopControl::kResumeRequest)) {
        SaverLog(QStringLiteral("%1 resumed (by request)").arg(name));
        // The screen may stay paused all the same: UpdatePause still counts windows over it and
        // the desktop's own reason.
        m_pausedScreens.remove(name);
        UpdatePause();
    }
    return QString();
}

// What the pane shows, once its size is known: the still, the stored loop or the live page.
void CDesktopSession::Fill(CDesktopPane& pane)
{
    const QString page = PageOf(pane);
    if (page.isEmpty()) {
        SaverLog(QStringLiteral("no page for %1").arg(pane.Where()));
    } else if (m_bStill && pane.ShowStill(page)) {
        SaverLog(QStringLiteral("still wallpaper on %1, showing %2").arg(pane.Where(), page));
        Settled();
    } else if (TryReplay(pane)) {
        Settled();
    } else {
        SaverLog(QStringLiteral("live desktop on %1, showing %2").arg(pane.Where(), page));
        // Stays set for the life of the session: from now on a desktop that replays everywhere is
        // worth starting over.
        m_bWentLive = true;
        // The rate known for the page's movie, if any: a rate of 0 gives 25, a rate of 30 stays
        // 30.
        const double rate = LoopsOf(pane).PageLoop().FrameRate();
        pane.ShowLive(page, rate > 0 ? rate : kLiveFrameRate);
        RequestLoop(pane);
    }
    // Runs after every outcome, so the new content follows the present cover and rest at once and
    // not at the next poll.
    UpdatePause();
}

// A loop that opens but cannot be drawn, or stops expanding later, is thrown away and the page
// plays live.
bool CDesktopSession::TryReplay(CDesktopPane& pane)
{
    std::unique_ptr<CLoopReader> loop = LoopsOf(pane).Open(pane.Size(), pane.Scale());
    if (!loop)
        return false;
    // Has to come before ShowReplay, which takes the reader over and needs the start frame; the
    // loop's own rate turns the inherited position into that frame.
    pane.SetReplayStart(CDesktopRestart::ReplayStart(pane.ScreenName(), loop->FrameRate()));
    if (!pane.ShowReplay(std::move(loop))) {
        LoopsOf(pane).Discard(pane.Size(), pane.Scale());
        return false;
    }
    // The handler keeps a bare pointer and runs later, when the pane may be gone; ReplayFailed
    // checks for that.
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
    // Only the address is compared; the pane is not touched until it is found among the living
    // ones.
    if (std::find(panes.begin(), panes.end(), pane) == panes.end())
        return;  // its screen went meanwhile
    // Discarded before Fill, which would otherwise open the same broken loop again.
    LoopsOf(*pane).Discard(pane->Size(), pane->Scale());
    Fill(*pane);
}

// Has the pane's loop rendered, once per page and size, and looks for it until it is there.
void CDesktopSession::RequestLoop(const CDesktopPane& pane)
{
    // When the request is turned down, the poll and its clock stay as they are.
    if (!LoopsOf(pane).Request(pane.Size(), pane.Scale()))
        return;
    m_loopClock.start();
    m_loopPoll.start(kLoopPollMs);
}

void CDesktopSession::PollLoops()
{
    bool waiting = false;
    for (CDesktopPane* pane : m_pView->Panes()) {
        // Panes that replay already, have no size yet or have no page are not waiting for a loop.
        if (m_bStill || pane->IsReplaying() || pane->Size().isEmpty() || PageOf(*pane).isEmpty())
            continue;
        if (TryReplay(*pane)) {
            UpdatePause();
            Settled();
        } else {
            waiting = true;
        }
    }
    // Past the limit the remaining panes play on live; the next accepted request starts the poll
    // again.
    if (!waiting || m_loopClock.elapsed() > kLoopWaitMs)
        m_loopPoll.stop();
}

void CDesktopSession::UpdatePause()
{
    // One look at the windows serves the IsCovered answers of all panes below.
    m_pView->Survey();
    const QString rest = m_rest.Reason();
    for (CDesktopPane* pane : m_pView->Panes()) {
        const bool covered = m_pView->IsCovered(*pane);
        const bool own = m_pausedScreens.contains(pane->ScreenName());
        const bool paused = covered || own || !rest.isEmpty();
        // Acts only on a change, so the timers, signals and requests may call this as often as
        // they like.
        if (paused == pane->IsPaused())
            continue;
        // A pause by request was logged when it was asked for; windows that come and go meanwhile
        // add no lines.
        if (!m_rest.IsUserPaused() && !own)
            SaverLog(PauseText(rest, covered ? m_pView->CoveredText() : QString()));
        pane->SetPaused(paused);
    }
}

bool CDesktopSession::AllReplaying() const
{
    const std::vector<CDesktopPane*> panes = m_pView->Panes();
    // all_of is true for an empty list, so a desktop without screens has to be ruled out first. A
    // pane without a size counts as not replaying.
    return !panes.empty() && std::all_of(panes.begin(), panes.end(), [](const CDesktopPane* pane) {
        return !pane->Size().isEmpty() && pane->IsReplaying();
    });
}

void CDesktopSession::Settled()
{
    // A program that was started to take over reports once all its screens replay.
    if (CDesktopRestart::ThisRole() != CDesktopRestart::Role::First && AllReplaying())
        m_restart.Shown();
    if (!m_bWentLive || !AllReplaying()) {
        m_browserRelease.Schedule();
        return;
    }
    // Each call queues its own shot, and a page may go live during the delay, so StartOver checks
    // everything again.
    QTimer::singleShot(kStartOverDelayMs, this, &CDesktopSession::StartOver);
}

void CDesktopSession::StartOver()
{
    if (!m_bWentLive || !AllReplaying() || m_restart.IsUnderWay())
        return;
    // The state goes in as a function, so pages, pauses and frames are read when Begin asks for
    // them. Without a running Serve there is no instance to hand on, and the browser is released
    // in place, as when Begin refuses.
    if (!m_pInstance || !m_restart.Begin(*m_pInstance, [this] { return RestartState(); }))
        m_browserRelease.Schedule();
}

CDesktopRestart::State CDesktopSession::RestartState() const
{
    // The counterpart of the constructor, which reads pages and pauses back, and of TryReplay,
    // which asks for each screen's start frame.
    CDesktopRestart::State state;
    state.pageForAll = m_pages.PageForAll();
    state.ownPages = m_pages.OwnPages();
    state.paused = m_rest.IsUserPaused();
    state.pausedScreens = m_pausedScreens;
    for (const CDesktopPane* pane : m_pView->Panes())
        state.frames.insert(pane->ScreenName(), pane->ReplayFrame());
    // A frame number tells where a loop is only together with the moment it was read.
    state.framesAtMs = CDesktopRestart::NowMs();
    return state;
}

int CDesktopSession::Serve(CSingleInstance& instance, const QString& mode)
{
    m_pInstance = &instance;
    CTermSignal termSignal;
    termSignal.Install();
    connect(&termSignal, &CTermSignal::Received, this, [] { QCoreApplication::exit(0); });
    // Only answers and changes nothing; requests other than status and those for a screen get an
    // empty answer.
    instance.SetAnswerer([this, mode](const QString& request) {
        QString screen, inner;
        if (CDesktopControl::SplitScreenRequest(request, &screen, &inner))
            return ScreenRequest(screen, inner, false);
        return request == QLatin1String(CDesktopControl::kStatusRequest) ? Status(mode) : QString();
    });
    connect(&instance, &CSingleInstance::Request, this, [this](const QString& request) {
        const QString pagePrefix = QLatin1String(CDesktopControl::kPageRequest);
        QString screen, inner;
        if (CDesktopControl::SplitScreenRequest(request, &screen, &inner))
            ScreenRequest(screen, inner, true);
        else if (request.startsWith(pagePrefix) && request.size() > pagePrefix.size())
            LoadPage(request.mid(pagePrefix.size()));
        else if (request == QLatin1String(CDesktopControl::kPauseRequest))
            SetUserPaused(true);
        else if (request == QLatin1String(CDesktopControl::kResumeRequest))
            SetUserPaused(false);
        else if (request == QLatin1String(CDesktopControl::kStopRequest))
            QCoreApplication::exit(0);
    });
    const int code = QCoreApplication::exec();
    // The answerer captures this session, while the instance belongs to the caller and may outlive
    // it.
    instance.SetAnswerer({});
    m_pInstance = nullptr;
    return code;
}
