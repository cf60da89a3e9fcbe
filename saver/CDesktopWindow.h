// CDesktopWindow: the page as the desktop of one screen.
//
// A frameless window of type _NET_WM_WINDOW_TYPE_DESKTOP covering its screen: the window
// manager keeps it below every other window, on all workspaces, out of the task bar and the
// window switcher. It never takes the focus, no input closes it and it has no context menu.
// Under a tiling window manager the window is unmanaged (override-redirect) instead, and
// CDesktopStacking keeps it at the bottom.
// Paused, the page is frozen and hidden (Chromium then neither draws nor runs its timers);
// resumed, it goes on where it was.
#pragma once

#include "CBrowserInputWnd.h"

#include <QBasicTimer>
#include <QPointer>
#include <QScreen>
#include <QWidget>

class CWebBrowser2;

class CDesktopWindow : public QWidget {
    Q_OBJECT
public:
    // unmanaged: an override-redirect window, for window managers that would tile a desktop.
    CDesktopWindow(QScreen* screen, bool unmanaged);
    ~CDesktopWindow() override;

    // Shows the window over its screen; call once.
    void Create();
    // Loads another page (or the same one again).
    void Navigate(const QString& page);
    // Follows the screen's geometry.
    void FollowScreen();
    void SetPaused(bool paused);

    bool IsPaused() const { return m_bPaused; }
    QScreen* Screen() const { return m_pScreen; }
    CWebBrowser2* Browser() const { return m_pBrowser; }

    static constexpr int kHookPeriodMs = 100;  // timer that waits for the page's input widget

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QPointer<QScreen> m_pScreen;
    CWebBrowser2* m_pBrowser = nullptr;
    CBrowserInputWnd m_wndInput;  // only keeps the context menu away: no input closes it
    QBasicTimer m_timer;
    bool m_bPaused = false;
};
