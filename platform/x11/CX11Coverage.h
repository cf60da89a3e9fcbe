// CX11Coverage: whether anybody can see the desktop of a screen.
//
// Read from the X server once per poll:
//  - a screensaver or locker runs: XScreenSaver's _SCREENSAVER_STATUS on the root window says
//    blanked or locked, or the MIT-SCREEN-SAVER extension reports the saver on; every screen
//    is hidden then;
//  - a screen is hidden behind a managed window that is full screen or maximised both ways,
//    not minimised, on the current workspace (or all), whose area holds the screen's centre
//    (from _NET_CLIENT_LIST_STACKING and _NET_WM_STATE);
//  - a screen is hidden behind an unmanaged (override-redirect) window covering it entirely,
//    which is how lockers and full-screen savers draw;
//  - a screen is hidden when the windows stacked above ours together cover all of it, as the
//    tiles of a tiling window manager do (none of them is maximised there).
// Our own windows never count.
#pragma once

#include <QList>
#include <QRect>
#include <QSet>

class CX11Coverage {
public:
    // Reads the current state; own: the windows of the desktop itself.
    void Poll(const QSet<unsigned long>& own);

    // True when nobody can see a desktop on that screen area (as of the last poll).
    bool IsHidden(const QRect& screen) const;

    bool ScreenSaverActive() const { return m_bScreenSaver; }

private:
    bool m_bScreenSaver = false;
    QList<QRect> m_maximised;  // full-screen or maximised managed windows
    QList<QRect> m_unmanaged;  // mapped override-redirect windows
    QList<QRect> m_above;      // windows that can be seen, stacked above the lowest of ours
};
