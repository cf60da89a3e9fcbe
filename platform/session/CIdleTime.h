// CIdleTime: how long the user has left keyboard and mouse alone, from what the session offers.
//
// Under GNOME (X11 and Wayland) the compositor knows best: org.gnome.Mutter.IdleMonitor on the
// session bus answers GetIdletime in milliseconds. Other Wayland compositors tell when the
// user has been idle for the delay (CIdleNotification); the idle time is then the delay plus
// the time since they said so, and nothing while they have not. Elsewhere on X11 the server's
// MIT-SCREEN-SAVER extension answers (XScreenSaverQueryInfo); on Wayland it is never asked, as
// XWayland's counter does not see input sent to Wayland clients. The sources are asked only when
// the watcher wakes up, so waiting costs nothing between two questions.
#pragma once

#include "CIdleNotification.h"

#include <QString>

typedef struct _XDisplay Display;

class CIdleTime {
public:
    enum class Source { NoSource, GnomeIdleMonitor, WaylandNotification, X11ScreenSaver };

    static constexpr char kMutterService[] = "org.gnome.Mutter.IdleMonitor";
    static constexpr char kMutterPath[] = "/org/gnome/Mutter/IdleMonitor/Core";
    static constexpr char kMutterInterface[] = "org.gnome.Mutter.IdleMonitor";

    CIdleTime();
    ~CIdleTime();
    CIdleTime(const CIdleTime&) = delete;
    CIdleTime& operator=(const CIdleTime&) = delete;

    // Picks the source for a watcher whose delay is delayMs: GNOME's idle monitor when it is on
    // the session bus, else under WAYLAND_DISPLAY the compositor's idle notification, else the X
    // server's extension when DISPLAY names a server that has it. false when there is none.
    bool Open(qint64 delayMs);

    Source GetSource() const { return m_source; }
    // The source in words, for the log.
    QString SourceName() const;

    // Milliseconds since the last input, or -1 when the source did not answer.
    qint64 IdleMs() const;

    // Our own connection to the X server (nullptr without one); the guards read windows through it.
    Display* XDisplay() const { return m_pDisplay; }
    // The connection's socket, -1 without one: readable when the server sends or goes away.
    int XConnectionFd() const;
    // Reads what the server sent; when the server has gone (the session ended), Xlib ends the process.
    void XDrain() const;

    // The compositor's socket while it tells the idle time, else -1: readable when it says something.
    int WaylandFd() const;
    // Reads what the compositor said; false when it has gone (the session ended).
    bool WaylandDispatch();

private:
    Source m_source = Source::NoSource;
    Display* m_pDisplay = nullptr;
    CIdleNotification m_notification;
    qint64 m_delayMs = 0;
};
