// CX11Coverage: the X properties that tell whether a screen's desktop can be seen.
#include "CX11Coverage.h"

#include "CX11Display.h"
#include "CX11Properties.h"

#include <QRegion>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <vector>

namespace {

// Takes a snapshot of what covers the desktop and answers from it without asking the server again.
// Poll empties the last snapshot, then reads the screensaver state, the managed clients and the
// root window's children, and sorts window areas into three lists; IsHidden tests a screen against
// them in turn. Poll must run first, and the screen rectangle must be in root-window pixels, as
// the areas are.
constexpr unsigned long kAllDesktops = 0xFFFFFFFFul;

// The window's area on the root window; empty when it is not viewable or draws nothing.
QRect ViewableArea(Display* display, Window window, bool* overrideRedirect = nullptr)
{
    XWindowAttributes attributes;
    // IsViewable means that the window and its ancestors are mapped; an InputOnly window has no
    // pixels and cannot cover anything.
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable ||
        attributes.c_class != InputOutput)
        return {};
    if (overrideRedirect)
        *overrideRedirect = attributes.override_redirect;
    // The position in the attributes is relative to the parent, which may be a window manager's
    // frame, so the window's origin is translated to the root instead.
    int x = 0, y = 0;
    Window child = None;
    if (!XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child))
        return {};
    return QRect(x, y, attributes.width, attributes.height);
}

// The child of the root window that holds window (itself, or the frame a manager put it in).
Window TopLevel(Display* display, Window window, Window root)
{
    // Walks up until the parent is the root. The limit bounds the server round trips; a window
    // nested deeper gives None, which matches no child of the root.
    for (int depth = 0; depth < 16; ++depth) {
        Window rootReturn = None, parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count))
            return None;
        if (children)
            XFree(children);
        if (parent == root || parent == None)
            return window;
        window = parent;
    }
    return None;
}

}  // namespace

void CX11Coverage::Poll(const QSet<unsigned long>& own)
{
    // Cleared before the display check, so that no stale result survives when there is no X11
    // display.
    m_bScreenSaver = false;
    m_maximised.clear();
    m_unmanaged.clear();
    m_above.clear();
    Display* display = CX11Display::Application();
    if (!display)
        return;
    const Window root = DefaultRootWindow(display);

    // XScreenSaver: the first item is 0 while the screen is unblanked, else BLANK or LOCK.
    const std::vector<unsigned long> status = CX11Properties::ReadLongs(
        display, root, XInternAtom(display, "_SCREENSAVER_STATUS", False), XA_INTEGER);
    if (!status.empty() && status[0] != 0)
        m_bScreenSaver = true;
    int eventBase = 0, errorBase = 0;
    if (XScreenSaverQueryExtension(display, &eventBase, &errorBase)) {
        if (XScreenSaverInfo* info = XScreenSaverAllocInfo()) {
            if (XScreenSaverQueryInfo(display, root, info) && info->state == ScreenSaverOn)
                m_bScreenSaver = true;
            XFree(info);
        }
    }

    const Atom wmState = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    const Atom maxVert = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    const Atom maxHorz = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    const Atom hidden = XInternAtom(display, "_NET_WM_STATE_HIDDEN", False);
    const Atom wmDesktop = XInternAtom(display, "_NET_WM_DESKTOP", False);
    // Empty when the window manager does not publish it; the workspace test below then lets the
    // client through.
    const std::vector<unsigned long> current = CX11Properties::ReadLongs(
        display, root, XInternAtom(display, "_NET_CURRENT_DESKTOP", False), XA_CARDINAL);

    const std::vector<unsigned long> clients = CX11Properties::ReadLongs(
        display, root, XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False), XA_WINDOW);
    for (const unsigned long client : clients) {
        if (own.contains(client))
            continue;
        bool full = false, vert = false, horz = false, minimised = false;
        for (const unsigned long state : CX11Properties::ReadLongs(display, client, wmState, XA_ATOM)) {
            full = full || state == fullScreen;
            vert = vert || state == maxVert;
            horz = horz || state == maxHorz;
            minimised = minimised || state == hidden;
        }
        // Both directions are needed: a window maximised only vertically has vert true but horz
        // false and is skipped.
        if (minimised || !(full || (vert && horz)))
            continue;
        const std::vector<unsigned long> desktop = CX11Properties::ReadLongs(display, client, wmDesktop, XA_CARDINAL);
        if (!desktop.empty() && !current.empty() && desktop[0] != kAllDesktops && desktop[0] != current[0])
            continue;
        const QRect area = ViewableArea(display, client);
        if (!area.isEmpty())
            m_maximised.append(area);
    }

    // A window of ours may sit inside a frame, and the root's child list then names the frame, so
    // each id is first resolved to the root's child.
    QSet<unsigned long> ownTopLevels;
    for (const unsigned long window : own)
        ownTopLevels.insert(TopLevel(display, window, root));
    Window rootReturn = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) && children) {
        bool aboveOurs = false;  // the children come bottom first
        for (unsigned int i = 0; i < count; ++i) {
            if (ownTopLevels.contains(children[i])) {
                aboveOurs = true;
                continue;
            }
            bool overrideRedirect = false;
            const QRect area = ViewableArea(display, children[i], &overrideRedirect);
            if (area.isEmpty())
                continue;
            if (overrideRedirect)
                m_unmanaged.append(area);
            // An override-redirect window above ours lands in both lists: alone it must cover the
            // screen, here it may cover a part.
            if (aboveOurs)
                m_above.append(area);
        }
        XFree(children);
    }
}

bool CX11Coverage::IsHidden(const QRect& screen) const
{
    if (m_bScreenSaver)
        return true;
    // The centre is enough here, so a panel left uncovered does not matter: a 1920x1050 window at
    // y 30 holds the centre (959, 539) of a 1920x1080 screen.
    for (const QRect& area : m_maximised)
        if (area.contains(screen.center()))
            return true;
    for (const QRect& area : m_unmanaged)
        if (area.contains(screen))
            return true;
    // Cuts each area out of the screen and looks at what is left. Two 960x1080 tiles at x 0 and
    // 960 use up a 1920x1080 screen; a gap between them leaves it visible.
    QRegion visible(screen);
    for (const QRect& area : m_above)
        visible -= area;
    return visible.isEmpty();
}
