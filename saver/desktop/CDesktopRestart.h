// CDesktopRestart: a desktop that played a page live starts over in replay form, in place.
//
// After the browser ran, its objects stay in the heap and its libraries in memory even once
// every screen replays its stored loop; only a new program image is as lean as a warm start.
// So the desktop then starts over with exec: the same process id (whoever started or watches it
// keeps seeing the same desktop), with the page for all and the screens' own pages, the user's
// pause, the screens paused one by one and the frame each screen shows. The control channel's lock and listening
// socket stay open across the exec: a request sent meanwhile waits in the socket and is
// answered by the new image.
//
// The screens must neither go blank nor stand still while the new image starts. Before the exec
// a bridge (this program again, replaying the same loops, with no channel) covers the screens;
// once its panes show it says so through a pipe, the old image execs, and the new one ends the
// bridge once its own panes show. A bridge that does not come up in time is ended and the
// caller releases the browser in place instead (Failed).
#pragma once

#include <QMap>
#include <QObject>
#include <QSet>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <sys/types.h>

class CSingleInstance;

class CDesktopRestart : public QObject {
    Q_OBJECT
public:
    // This start: a desktop started as usual, the bridge, or a desktop that started over.
    enum class Role { First, Bridge, StartedOver };

    // What the user set while the desktop ran, handed on to the image that starts over.
    struct State {
        QString pageForAll;
        QMap<QString, QString> ownPages;
        bool paused = false;  // the whole desktop, by request
        QSet<QString> pausedScreens;
        QMap<QString, uint32_t> frames;  // the replayed frame on each screen at framesAtMs
        qint64 framesAtMs = 0;           // CLOCK_MONOTONIC, shared by the processes of the machine
    };

    // CLOCK_MONOTONIC in milliseconds.
    static qint64 NowMs();
    // Where the replay on screen goes on once a desktop started over: the frame it showed,
    // moved on by the time since at frameRate (not while paused); 0, and once only, per screen.
    static uint32_t ReplayStart(const QString& screen, double frameRate);

    CDesktopRestart();
    ~CDesktopRestart() override;

    // Reads, once and before anything starts another program, what the start before handed on,
    // and takes it out of the environment.
    static Role ThisRole();
    // The state handed on to a bridge or a desktop that started over; nullptr for a first start.
    static const State* Inherited();
    // A desktop that started over takes the channel's lock and socket; false when none came.
    static bool AdoptChannel(CSingleInstance& instance);

    // No screen plays live any more: starts the bridge. False when this start cannot start over
    // (a bridge, no channel, or one already under way). state is asked again at the exec.
    bool Begin(CSingleInstance& instance, std::function<State()> state);
    bool IsUnderWay() const { return m_bridge > 0; }
    // Whether another image of this desktop (the bridge, or the desktop it covers) shows now.
    static bool Overlaps();
    // Every pane of this start shows: a bridge tells the desktop it covers, a desktop that started
    // over ends its bridge.
    void Shown();

    static constexpr int kBridgeWaitMs = 30000;  // for the bridge's panes to show
    static constexpr int kShowSettleMs = 500;    // from the panes' replay to their first frames
    static constexpr int kBridgeLifeMs = 60000;  // a bridge never outlives this

signals:
    // The bridge did not come up (or the exec failed): nothing changed, the browser stays.
    void Failed(const QString& why);

private:
    void BridgeSpoke();
    void Fail(const QString& why);
    void Exec();
    static void EndBridge(pid_t bridge);

    CSingleInstance* m_pInstance = nullptr;
    std::function<State()> m_state;
    pid_t m_bridge = -1;
    int m_nReadyFd = -1;
    QSocketNotifier* m_pReady = nullptr;
    QTimer m_wait;
    bool m_bShown = false;
    bool m_bBridgeEnded = false;  // started over: the bridge handed on
};
