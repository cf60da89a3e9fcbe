// CDesktopWindow: the page as the desktop of one screen.
//
// A frameless window of type _NET_WM_WINDOW_TYPE_DESKTOP covering its screen: the window
// manager keeps it below every other window, on all workspaces, out of the task bar and the
// window switcher. It never takes the focus, no input closes it and it has no context menu.
// Under a tiling window manager the window is unmanaged (override-redirect) instead, and
// CX11Stacking keeps it at the bottom.
// Paused, the page is frozen and hidden (Chromium then neither draws nor runs its timers);
// resumed, it goes on where it was.
// A repeating page whose loop is stored is replayed instead (CReplayView): no browser then.
// At a device pixel ratio above 1 (QT_SCALE_FACTOR, Xft.dpi) the window still covers its screen,
// the page draws at device pixels, and the loop, stored at device pixels, is drawn 1:1.
#pragma once

#include "CBrowserInputWnd.h"
#include "CDesktopPane.h"

#include <QBasicTimer>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <memory>

class CLoopReader;
class CReplayView;
class CWebBrowser2;

class CDesktopWindow : public QWidget, public CDesktopPane {
    Q_OBJECT
public:
    // unmanaged: an override-redirect window, for window managers that would tile a desktop.
    CDesktopWindow(QScreen* screen, bool unmanaged);
    ~CDesktopWindow() override;

    // Shows the window over its screen; call once. live: with a browser (else ShowReplay next).
    // The first ShowLive or ShowReplay calls it when nothing did.
    void Create(bool live = true);
    // Loads another page (or the same one again), live.
    void Navigate(const QString& page);
    // Replays a stored loop of the page in place of the browser, which goes. When the page
    // plays live, the replay starts at the frame closest to what the view shows, so the movie
    // goes on without a jump. False (nothing changed) when the loop cannot be drawn.
    bool ShowReplay(std::unique_ptr<CLoopReader> reader) override;
    bool IsReplaying() const override { return m_pReplay != nullptr; }
    CReplayView* Replay() const { return m_pReplay; }
    uint32_t ReplayFrame() const override;
    // Follows the screen's geometry.
    void FollowScreen();
    void SetPaused(bool paused) override;

    bool IsPaused() const override { return m_bPaused; }
    QScreen* Screen() const { return m_pScreen; }
    CWebBrowser2* Browser() const { return m_pBrowser; }

    // The desktop's pane of this screen: the screen's size (device pixels) and name; live, the page
    // in the browser.
    QSize Size() const override;
    double Scale() const override;
    // The area the window covers in X's (device) pixels, which other windows are measured in.
    QRect NativeGeometry() const;
    QString Where() const override;
    QString ScreenName() const override { return Where(); }
    QRect Geometry() const override { return m_pScreen ? m_pScreen->geometry() : QRect(); }
    void ShowLive(const QString& page, double frameRate) override;
    bool ShowStill(const QString&) override { return false; }  // the still wallpaper is CStillWallpaper's

    // WM_WINDOW_ROLE: how the GNOME Shell extension knows our windows (shell/gnome).
    static constexpr char kWindowRole[] = "glowpane-desktop";
    static constexpr int kHookPeriodMs = 100;  // timer that waits for the page's input widget

    // Sets the browser up for the process (with the desktop's frame pacing), once, before the
    // first browser; a desktop that started replaying has none until a screen plays live.
    static void PrepareBrowser();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QPointer<QScreen> m_pScreen;
    void CreateBrowser();

    CWebBrowser2* m_pBrowser = nullptr;
    CReplayView* m_pReplay = nullptr;
    CBrowserInputWnd m_wndInput;  // only keeps the context menu away: no input closes it
    QBasicTimer m_timer;
    bool m_bPaused = false;
    bool m_bCreated = false;
};
