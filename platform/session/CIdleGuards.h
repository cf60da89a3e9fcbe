// CIdleGuards: the moments when the screensaver must not start although the user is idle.
//
// Asked once the idle delay has passed, never while waiting:
//   - something inhibits idleness: a video or a presentation told the session so, through
//     GNOME's session manager (IsInhibited with the idle flag), KDE's org.freedesktop.ScreenSaver
//     (whose inhibitions its power management's policy agent holds: HasInhibition), the
//     freedesktop power-management inhibitor (HasInhibit);
//   - the active window is full screen (_NET_WM_STATE_FULLSCREEN on _NET_ACTIVE_WINDOW);
//   - the session is locked (GNOME's or the freedesktop screensaver service says it is active).
// A service that is not on the bus simply does not object.
#pragma once

#include <QString>

typedef struct _XDisplay Display;

class CIdleGuards {
public:
    static constexpr unsigned kGnomeInhibitIdle = 8;  // GNOME session manager: "inhibit the session being marked idle"
    static constexpr unsigned kKdeChangeScreenSettings = 4;  // KDE policy agent: what a screensaver inhibition holds

    // display: an X connection for the full-screen check, nullptr without one.
    explicit CIdleGuards(Display* display);

    // Why the screensaver must not start now; empty when nothing objects.
    QString Reason() const;

    bool Inhibited() const;
    bool FullScreenActive() const;
    bool Locked() const;

private:
    Display* m_pDisplay;
};
