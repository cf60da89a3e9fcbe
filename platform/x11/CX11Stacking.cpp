// CX11Stacking: the tiling manager check and the watch that keeps unmanaged windows at the bottom.
#include "CX11Stacking.h"

#include "CX11Display.h"
#include "CX11Properties.h"

#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <vector>

namespace {

// Window managers that tile a window of type _NET_WM_WINDOW_TYPE_DESKTOP (or do not give it a
// place below everything), by the _NET_WM_NAME of their _NET_SUPPORTING_WM_CHECK window.
// "LG3D" is the name that spectrwm sets and that xmonad users set for Java programs.
const char* const kTilingManagers[] = {
    "i3", "dwm", "xmonad", "LG3D", "spectrwm", "qtile", "bspwm", "herbstluftwm", "leftwm",
};

// The first window of a WINDOW property, or None.
Window ReadWindow(Display* display, Window window, Atom property)
{
    const std::vector<unsigned long> windows = CX11Properties::ReadLongs(display, window, property, XA_WINDOW, 1);
    return windows.size() == 1 ? static_cast<Window>(windows[0]) : None;
}

}  // namespace

CX11Stacking::CX11Stacking()
{
    m_recheck.setSingleShot(true);
    m_recheck.setInterval(kRecheckMs);
    connect(&m_recheck, &QTimer::timeout, this, &CX11Stacking::KeepAtBottom);
}

CX11Stacking::~CX11Stacking()
{
    if (m_bWatching && qApp)
        qApp->removeNativeEventFilter(this);
}

bool CX11Stacking::IsTilingManager(const QString& name)
{
    for (const char* tiler : kTilingManagers)
        if (name.compare(QLatin1String(tiler), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString CX11Stacking::TilingManager()
{
    Display* display = CX11Display::Application();
    if (!display)
        return {};
    // The check window names itself with the same property; a stale one (a manager that died)
    // does not point at itself.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Window wm = ReadWindow(display, DefaultRootWindow(display), check);
    if (wm == None || ReadWindow(display, wm, check) != wm)
        return {};
    const QString name = CX11Properties::ReadText(display, wm, CX11Properties::InternAtom(display, "_NET_WM_NAME"));
    return IsTilingManager(name) ? name : QString();
}

void CX11Stacking::SetWindows(const QVector<unsigned long>& windows)
{
    m_windows = windows;
    Display* display = CX11Display::Application();
    if (!display)
        return;
    if (!m_bWatching) {
        // Add to what Qt already asked of the root window: it is one client for the server.
        const Window root = DefaultRootWindow(display);
        m_root = static_cast<unsigned long>(root);
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, root, &attributes))
            XSelectInput(display, root, attributes.your_event_mask | SubstructureNotifyMask);
        qApp->installNativeEventFilter(this);
        m_bWatching = true;
    }
    KeepAtBottom();
}

void CX11Stacking::KeepAtBottom()
{
    Display* display = CX11Display::Application();
    if (!display || m_windows.isEmpty())
        return;
    Window rootReturn = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &children, &count))
        return;
    // The children come bottom first: ours must be the first ones, in our order.
    bool atBottom = count >= static_cast<unsigned int>(m_windows.size());
    for (int i = 0; atBottom && i < m_windows.size(); ++i)
        atBottom = children[i] == m_windows[i];
    if (children)
        XFree(children);
    if (atBottom)
        return;
    for (int i = m_windows.size() - 1; i >= 0; --i)
        XLowerWindow(display, static_cast<Window>(m_windows[i]));
    XFlush(display);
}

bool CX11Stacking::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || m_windows.isEmpty())
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    xcb_window_t parent = XCB_NONE;  // the window whose children changed
    switch (event->response_type & ~0x80) {
    case XCB_MAP_NOTIFY:
        parent = reinterpret_cast<const xcb_map_notify_event_t*>(event)->event;
        break;
    case XCB_CONFIGURE_NOTIFY:
        parent = reinterpret_cast<const xcb_configure_notify_event_t*>(event)->event;
        break;
    case XCB_CIRCULATE_NOTIFY:
        parent = reinterpret_cast<const xcb_circulate_notify_event_t*>(event)->event;
        break;
    case XCB_REPARENT_NOTIFY:
        parent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->event;
        break;
    default:
        return false;
    }
    if (parent == m_root && !m_recheck.isActive())
        m_recheck.start();
    return false;
}
