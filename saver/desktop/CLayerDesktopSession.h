// CLayerDesktopSession: the live desktop on a wlroots compositor, drawn on layer surfaces of our
// own Wayland connection (one CLayerPane per output, outputs followed as they come and go) while
// Qt itself runs off screen.
//
// A page that repeats is replayed from its stored loop when the loop of the output's size is in
// the cache; otherwise it plays live while a helper (this program with --render-loop) renders
// the loop, and the pane switches to the replay once it is there. With the setting
// Desktop/Still=1 each output shows a still of the page instead. A pane pauses while a maximised
// or full-screen window covers its output, while the session is locked, on the user's request and
// on battery.
#pragma once

#include "CDesktopLoops.h"
#include "CDesktopRest.h"
#include "CWaylandClient.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

class CLayerPane;
class CLoopReader;
class CWaylandToplevels;
struct wl_output;

class CLayerDesktopSession : public QObject {
public:
    // Connects to the compositor; IsReady() says whether it worked.
    explicit CLayerDesktopSession(const QString& page);
    ~CLayerDesktopSession() override;

    bool IsReady() const { return m_bReady; }
    void SetUserPaused(bool paused);
    QString Status(const QString& mode) const;
    void LoadPage(const QString& page);

private:
    void AddOutput(wl_output* output);
    void RemoveOutput(wl_output* output);
    void Fill(CLayerPane& pane);
    bool TryReplay(CLayerPane& pane);
    void RequestLoop(const CLayerPane& pane);
    void PollLoops();
    void UpdatePause();

    QString m_strPage;
    bool m_bReady = false;
    bool m_bStill = false;
    CWaylandClient m_client;
    std::unique_ptr<CWaylandToplevels> m_pToplevels;
    std::vector<std::unique_ptr<CLayerPane>> m_panes;
    CDesktopLoops m_loops;
    QTimer m_loopPoll;
    QElapsedTimer m_loopClock;
    CDesktopRest m_rest;
    QTimer m_restPoll;
};
