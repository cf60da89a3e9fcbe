// CIdleTime: how long the user has left keyboard and mouse alone, from what the session offers.
//
// Under GNOME (X11 and Wayland) the compositor knows best: org.gnome.Mutter.IdleMonitor on the
// session bus answers GetIdletime in milliseconds. Elsewhere on X11 the server's
// MIT-SCREEN-SAVER extension does (XScreenSaverQueryInfo). Both are asked only when the watcher
// wakes up, so waiting costs nothing between two questions.
#pragma once

#include <QString>

typedef struct _XDisplay Display;

class CIdleTime {
public:
    enum class Source { NoSource, GnomeIdleMonitor, X11ScreenSaver };

    static constexpr char kMutterService[] = "org.gnome.Mutter.IdleMonitor";
    static constexpr char kMutterPath[] = "/org/gnome/Mutter/IdleMonitor/Core";
    static constexpr char kMutterInterface[] = "org.gnome.Mutter.IdleMonitor";

    CIdleTime();
    ~CIdleTime();
    CIdleTime(const CIdleTime&) = delete;
    CIdleTime& operator=(const CIdleTime&) = delete;

    // Picks the source: GNOME's idle monitor when it is on the session bus, else the X server's
    // extension when DISPLAY names a server that has it. false when there is neither.
    bool Open();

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

private:
    Source m_source = Source::NoSource;
    Display* m_pDisplay = nullptr;
};
