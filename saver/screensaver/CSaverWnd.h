// CSaverWnd: the saver window — the page full screen, in a preview window or in XScreenSaver's.
//
// Full screen, the window lies above everything over the union of all screens, with the
// cursor hidden. The browser covers the window exactly and shows the exported page
// when the start-up produced one; otherwise it stays hidden and the window shows black.
//
// Two layers end a full-screen saver:
//  - over the page, once a 100 ms timer has found the page's input widget, the browser's
//    input hook (CBrowserInputWnd) asks this window to close on a move of more than 5
//    pixels along an axis, a button press or a key press;
//  - input that reaches this window itself (all of it while no page is shown): a key or
//    button press, a move that takes the cursor more than 4 pixels (|dx| + |dy|) from the
//    position recorded at creation, or the application losing activation.
// Embedded (preview, XScreenSaver) no input ends it; it ends when its host window goes.
// A page that plays live while its loop is rendered switches to the replay once the loop is
// stored, and the browser is released (CBrowserRelease). At a device pixel ratio above 1 the
// window still covers the screens, and the page and its loop are drawn at device pixels.
#pragma once

#include "CBrowserInputWnd.h"
#include "CBrowserRelease.h"
#include "CStoredLoops.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QTimer>
#include <QPoint>
#include <QSize>
#include <QWidget>

class CReplayView;
class CSaverStartUp;
class CWebBrowser2;

class CSaverWnd : public QWidget {
    Q_OBJECT
public:
    enum class Kind { FullScreen, Preview, Hosted };

    CSaverWnd(const CSaverStartUp& startUp, Kind kind);
    ~CSaverWnd() override;

    // Places the window (full screen: over all screens, rect ignored; embedded: rect, the
    // host's client area) and starts the page.
    void OnCreate(const QRect& rect);
    // Brings a full-screen saver to the front again (a second full-screen start).
    void ToFront();

    static constexpr int kBrowserId = 1001;  // the browser's control id (its object name)
    // Pixels the browser reaches beyond each edge. The view has no frame of its own to hide, so
    // none: the page is drawn at the screen's size, as the desktop draws it and its loops are stored.
    static constexpr int kBrowserOverlap = 0;
    static constexpr int kHookPeriodMs = 100;   // timer that waits for the page's input widget
    static constexpr int kMoveTolerance = 4;    // |dx| + |dy| the window itself tolerates
    static constexpr int kLoopPollMs = 1000;    // looking for the loop being rendered
    static constexpr int kLoopWaitMs = 300000;  // and for how long

protected:
    void resizeEvent(QResizeEvent* event) override;  // OnSize
    void timerEvent(QTimerEvent* event) override;    // OnTimer
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void OnSize(QSize size);
    void OnTimer();
    void OnApplicationState(Qt::ApplicationState state);
    // The browser kBrowserOverlap pixels beyond each edge of a window of that size.
    void PlaceBrowserBeyondEdges(QSize size);
    // The window's own close rules: only full screen, only for input aimed at this window.
    bool IsOwnInput(const QPoint& pos) const;
    void RequestClose();
    // A replay of m_strPage over area, shown and letting input through to this window; null when
    // the cache has no loop for it (after starting the helper that renders the loop when render is
    // true). live: the page as it plays now, or null; the replay then goes on from the stored frame
    // closest to it. A loop that opens but does not draw is thrown away, and so is one whose view
    // fails later on (CReplayView::Failed: the page then plays live).
    CReplayView* StartReplay(const QRect& area, bool render, QWidget* live = nullptr);
    // Shows the stored loop as soon as it is there, in place of the live page.
    void PollLoop();
    // The page live in a browser (made again when a switch to the replay deleted it).
    void PlayLive();
    // Full screen: the replay takes the input hook the page had.
    void HookReplay(QWidget* replay);

    CBrowserInputWnd m_wndInput;           // the hook on the page's input widget
    const CSaverStartUp& m_startUp;        // the project, m_bLoaded and the temporary folder
    CWebBrowser2* m_wndBrowser = nullptr;  // child of this window, made in OnCreate
    CStoredLoops m_loops;                  // the page's loop at the window's size
    const Kind m_kind;
    QBasicTimer m_timer;
    QPoint m_ptRecorded;  // cursor position the move rule measures from (screen)
    QSize m_sizeCreated;  // client size placed at creation
    bool m_bWasActive = false;
    // An X client of a Wayland compositor's XWayland: losing the focus is no reason to end.
    bool m_bUnderCompositor = false;
    bool m_bClosing = false;
    QString m_strPage;
    QTimer m_loopPoll;  // while the loop of a live page is rendered
    QElapsedTimer m_loopClock;
    CBrowserRelease m_browserRelease;
};
