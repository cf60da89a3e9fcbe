// CDesktopWindow: the desktop window of one screen, its page and its pause.
#include "CDesktopWindow.h"

#include "CWebBrowser2.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimerEvent>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {
// Puts the browser of one page into a frameless black window that covers a screen and stays below
// the others. Create has to come first: it builds the browser and the native window, sets the X11
// properties and only then shows the window, and until then Navigate and SetPaused do nothing.
// Create and Navigate start a timer that looks for the page's input widget and stops once that is
// hooked.
constexpr unsigned long kAllDesktops = 0xFFFFFFFFul;  // _NET_WM_DESKTOP: on every workspace
}

CDesktopWindow::CDesktopWindow(QScreen* screen, bool unmanaged)
    : QWidget(nullptr), m_pScreen(screen)
{
    setWindowTitle(QStringLiteral("Glowpane desktop"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                   (unmanaged ? Qt::X11BypassWindowManagerHint : Qt::WindowStaysOnBottomHint));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    // The black background is what remains visible while the browser is hidden by a pause.
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
}

// Unhooks the input widget while the browser still exists; as a child widget, the browser is
// deleted later, by the QWidget base destructor.
CDesktopWindow::~CDesktopWindow()
{
    m_timer.stop();
    m_wndInput.UnsubclassWindow();
}

void CDesktopWindow::Create()
{
    m_pBrowser = new CWebBrowser2(this);
    m_pBrowser->setFocusPolicy(Qt::NoFocus);
    m_pBrowser->setContextMenuPolicy(Qt::NoContextMenu);

    // The desktop type only takes when set after the native window exists and before it is shown.
    winId();
    // windowHandle() is null until winId() has created the native window, so this cannot move up.
    windowHandle()->setScreen(m_pScreen);
    setAttribute(Qt::WA_X11NetWmWindowTypeDesktop);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    // Runs after the browser is created, so that both window and browser get their size before the
    // first show.
    FollowScreen();
    MarkSticky();
    show();
    lower();
    m_timer.start(kHookPeriodMs, this);
}

// _NET_WM_DESKTOP 0xFFFFFFFF and the sticky, skip-taskbar and skip-pager states, set before
// the window is mapped (the window manager reads them then).
void CDesktopWindow::MarkSticky()
{
    // Null when Qt does not run on X11; the window is then shown without these properties.
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return;
    const Window window = static_cast<Window>(winId());
    const unsigned long all = kAllDesktops;
    // Xlib takes format 32 data as an array of long, even where long has 64 bits, which is why the
    // value is an unsigned long and not a 32-bit type.
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_DESKTOP", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&all), 1);
    const Atom states[] = {
        XInternAtom(display, "_NET_WM_STATE_STICKY", False),
        XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
        XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False),
        XInternAtom(display, "_NET_WM_STATE_BELOW", False),
    };
    // Replaces the whole state list, so a further state belongs in the array above; the count
    // follows from its size.
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(states),
                    static_cast<int>(sizeof states / sizeof states[0]));
    XFlush(display);
}

void CDesktopWindow::Navigate(const QString& page)
{
    if (!m_pBrowser)
        return;
    const bool wasPaused = m_bPaused;
    // The load starts on an active page; a pause in force is lifted for it and set again right
    // after.
    SetPaused(false);
    if (page == m_pBrowser->PagePath())
        m_pBrowser->Refresh();
    else
        m_pBrowser->Navigate2(page);
    if (wasPaused)
        SetPaused(true);
    if (!m_timer.isActive())
        m_timer.start(kHookPeriodMs, this);
}

void CDesktopWindow::FollowScreen()
{
    if (!m_pScreen)
        return;
    const QRect area = m_pScreen->geometry();
    // The window is placed in desktop coordinates, the browser relative to the window: for a
    // 1920x1080 screen at (1920, 0), the window goes to (1920, 0) and the browser to (0, 0), both
    // 1920x1080.
    setGeometry(area);
    if (m_pBrowser)
        m_pBrowser->setGeometry(QRect(QPoint(0, 0), area.size()));
}

void CDesktopWindow::SetPaused(bool paused)
{
    // Without a browser the request is not recorded, so IsPaused stays false and a caller
    // comparing against it will ask again.
    if (paused == m_bPaused || !m_pBrowser)
        return;
    m_bPaused = paused;
    QWebEngineView* view = m_pBrowser->View();
    if (paused) {
        // Qt WebEngine does not freeze a visible page, so it is hidden first; resuming goes the
        // opposite way, active before shown.
        m_pBrowser->hide();
        if (view)
            view->page()->setLifecycleState(QWebEnginePage::LifecycleState::Frozen);
    } else {
        if (view)
            view->page()->setLifecycleState(QWebEnginePage::LifecycleState::Active);
        m_pBrowser->show();
    }
}

// Waits for the page's input widget and hooks it, only so that no context menu appears.
void CDesktopWindow::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    if (!m_pBrowser)
        return;
    if (m_wndInput.GetSafeHwnd()) {
        m_timer.stop();  // hooked; a later page load looks again
        return;
    }
    // Null until the page has its input widget, and the next tick looks again. After hooking, the
    // timer runs one more tick and stops at the check above.
    if (QWidget* inner = m_pBrowser->InnerWindow()) {
        m_wndInput.m_pOwner = nullptr;
        m_wndInput.m_bCloseOnInput = false;
        m_wndInput.SubclassWindow(inner);
        inner->setFocusPolicy(Qt::NoFocus);
    }
}
