// CDesktopSession: the live desktop — one page on every screen, whichever way it shows
// (CDesktopView: X11 desktop windows or Wayland layer surfaces), and what pauses it.
//
// A page that repeats is replayed from its stored loop when the loop of the screen's size is in
// the cache; otherwise it plays live while a helper (this program with --render-loop) renders
// the loop, and each screen switches to the replay once it is there. With still set (the setting
// Desktop/Still=1, where the view can show one) each screen shows a still of the page instead.
// A screen rests while windows cover it, and all of them while the user paused the desktop, the
// session is locked or the machine runs on battery (CDesktopRest). Once no screen plays live any
// more, the browser set up for the live page is released (CBrowserRelease).
#pragma once

#include "CBrowserRelease.h"
#include "CDesktopLoops.h"
#include "CDesktopRest.h"
#include "CDesktopView.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class CDesktopPane;
class CSingleInstance;

class CDesktopSession : public QObject {
public:
    CDesktopSession(std::unique_ptr<CDesktopView> view, const QString& page, bool still = false);
    ~CDesktopSession() override;

    // The user's pause: the screens stay paused until Resume, covered or not.
    void SetUserPaused(bool paused);
    // The status answer for the control channel; mode names how the desktop shows.
    QString Status(const QString& mode) const;
    void LoadPage(const QString& page);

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

    std::unique_ptr<CDesktopView> m_pView;
    QString m_strPage;
    bool m_bStill;
    CDesktopLoops m_loops;
    QTimer m_loopPoll;
    QElapsedTimer m_loopClock;
    CDesktopRest m_rest;
    QTimer m_restPoll;
    CBrowserRelease m_browserRelease;
};
