// CX11Desktop: the sticky desktop-window properties and the search for another desktop window.
#include "CX11Desktop.h"

#include "CX11Display.h"
#include "CX11Properties.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace {
// Writes and resets window-manager hints on desktop windows, and searches the server's windows by
// type or role. The methods share no state: each fetches Qt's connection anew and returns early
// without one. MarkSticky writes the properties itself, which suits a window not yet mapped, while
// ClearAttention sends the window manager a request, since the state of a mapped window is the
// manager's to change.
constexpr unsigned long kAllDesktops = 0xFFFFFFFFul;  // _NET_WM_DESKTOP: on every workspace
// A window may list several types in order of preference; this bounds how many are read.
constexpr long kMaxWindowTypes = 16;
}  // namespace

void CX11Desktop::MarkSticky(unsigned long window)
{
    Display* display = CX11Display::Application();
    if (!display)
        return;
    // Xlib takes format 32 items as an array of longs, even where a long has 64 bits, so a 32-bit
    // variable would not do here.
    const unsigned long all = kAllDesktops;
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_DESKTOP", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&all), 1);
    const Atom states[] = {
        XInternAtom(display, "_NET_WM_STATE_STICKY", False),
        XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
        XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False),
        XInternAtom(display, "_NET_WM_STATE_BELOW", False),
    };
    // Replaces the whole list, so states set on the window earlier are lost.
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(states),
                    static_cast<int>(sizeof states / sizeof states[0]));
    XFlush(display);
}

void CX11Desktop::ClearAttention(unsigned long window)
{
    Display* display = CX11Display::Application();
    if (!display)
        return;
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom attention = XInternAtom(display, "_NET_WM_STATE_DEMANDS_ATTENTION", False);
    const std::vector<unsigned long> states = CX11Properties::ReadLongs(display, window, state, XA_ATOM, 32);
    bool flagged = false;
    for (unsigned long atom : states)
        flagged = flagged || atom == attention;
    if (!flagged)
        return;
    // Zeroing the event leaves data.l[2] at 0, which means there is no second state to change.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = state;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 0;  // _NET_WM_STATE_REMOVE
    event.xclient.data.l[1] = static_cast<long>(attention);
    event.xclient.data.l[3] = 1;  // from an application
    // The request goes to the root window with the masks a window manager selects there; that is
    // how it reaches the manager and not the window's own client.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

QString CX11Desktop::ForeignDesktopWindow()
{
    Display* display = CX11Display::Application();
    if (!display)
        return {};
    const Window root = DefaultRootWindow(display);
    const Atom typeAtom = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom desktopType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    const std::vector<unsigned long> clients = CX11Properties::ReadLongs(
        display, root, XInternAtom(display, "_NET_CLIENT_LIST", False), XA_WINDOW);
    for (const unsigned long client : clients) {
        for (const unsigned long type :
             CX11Properties::ReadLongs(display, client, typeAtom, XA_ATOM, kMaxWindowTypes)) {
            if (type != desktopType)
                continue;
            // Stays null when the window has no name. The text is copied into the QString before
            // Xlib's buffer is freed.
            char* name = nullptr;
            const QString found = XFetchName(display, client, &name) && name ? QString::fromLocal8Bit(name)
                                                                             : QStringLiteral("a desktop window");
            if (name)
                XFree(name);
            return found;
        }
    }
    return {};
}

QSet<unsigned long> CX11Desktop::WindowsWithRole(const char* role)
{
    QSet<unsigned long> found;
    Display* display = CX11Display::Application();
    if (!display)
        return found;
    const Window root = DefaultRootWindow(display);
    std::vector<unsigned long> windows = CX11Properties::ReadLongs(
        display, root, CX11Properties::InternAtom(display, "_NET_CLIENT_LIST"), XA_WINDOW);
    // The root's children add the unmanaged windows. A managed window without a frame is in both
    // lists and is read twice, but the set keeps it once.
    Window rootReturn = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) && children) {
        windows.insert(windows.end(), children, children + count);
        XFree(children);
    }
    const unsigned long property = CX11Properties::InternAtom(display, "WM_WINDOW_ROLE");
    const QString wanted = QString::fromLatin1(role);
    for (const unsigned long window : windows)
        if (CX11Properties::ReadText(display, window, property) == wanted)
            found.insert(window);
    return found;
}
