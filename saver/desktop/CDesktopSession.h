// CDesktopSession: the live desktop — a page on every screen (its own, else the page for all:
// CScreenPages), whichever way it shows (CDesktopView: X11 desktop windows or Wayland layer
// surfaces), and what pauses it.
//
// A page that repeats is replayed from its stored loop when the loop of the screen's size is in
// the cache; otherwise it plays live while a helper (this program with --render-loop) renders
// the loop, and each screen switches to the replay once it is there. With still set (the setting
// Desktop/Still=1, where the view can show one) each screen shows a still of the page instead.
// A screen rests while windows cover it or the user paused it alone, and all of them while the
// user paused the desktop, the session is locked or the machine runs on battery (CDesktopRest).
// Once every screen of a desktop that played a page live replays its loop, the desktop starts
// over in replay form (CDesktopRestart), as lean as a warm start; where it cannot, or when a
// screen shows a still, the browser set up for the live page is released in place
// (CBrowserRelease).
#pragma once

#include "CBrowserRelease.h"
#include "CStoredLoops.h"
#include "CDesktopRest.h"
#include "CDesktopRestart.h"
#include "CDesktopView.h"
#include "CScreenPages.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <memory>

class CDesktopPane;
class CSingleInstance;

class CDesktopSession : public QObject {
public:
    // page: the page for all; the screens' own pages are read from the settings.
    CDesktopSession(std::unique_ptr<CDesktopView> view, const QString& page, bool still = false);
    ~CDesktopSession() override;

    // The user's pause: the screens stay paused until Resume, covered or not.
    void SetUserPaused(bool paused);
    // The status answer for the control channel; mode names how the desktop shows.
    QString Status(const QString& mode) const;
    void LoadPage(const QString& page);
    // A request for one screen (CDesktopControl's "screen NAME<TAB>..."): the answer, empty
    // when it is done; apply false only checks it.
    QString ScreenRequest(const QString& name, const QString& request, bool apply);

    // Answers the control channel (status, page, pause, resume, stop) and runs the event loop
    // until a stop or SIGTERM; the process's exit code.
    int Serve(CSingleInstance& instance, const QString& mode);

private:
    void Fill(CDesktopPane& pane);
    bool TryReplay(CDesktopPane& pane);
    void ReplayFailed(CDesktopPane* pane);
    void RequestLoop(const CDesktopPane& pane);
    void PollLoops();
    void UpdatePause();
    // No screen plays live any more: start over, else release the browser.
    void Settled();
    void StartOver();
    bool AllReplaying() const;
    CDesktopRestart::State RestartState() const;
    QString PageOf(const CDesktopPane& pane) const { return m_pages.PageFor(pane.ScreenName()); }
    CStoredLoops& LoopsOf(const CDesktopPane& pane) const { return m_pages.Loops(PageOf(pane)); }
    QString PauseReason(const CDesktopPane& pane) const;

    std::unique_ptr<CDesktopView> m_pView;
    bool m_bStill;
    mutable CScreenPages m_pages;   // a page's loops are checked at the first ask
    QSet<QString> m_pausedScreens;  // paused by the user one by one
    QTimer m_loopPoll;
    QElapsedTimer m_loopClock;
    CDesktopRest m_rest;
    QTimer m_restPoll;
    CBrowserRelease m_browserRelease;
    CDesktopRestart m_restart;
    CSingleInstance* m_pInstance = nullptr;  // while Serve runs
    bool m_bWentLive = false;                // a page played live in this program image
};
