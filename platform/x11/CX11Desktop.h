// CX11Desktop: what the X server is told and asked about desktop windows.
#pragma once

#include <QSet>
#include <QString>

class CX11Desktop {
public:
    // Puts window on every workspace (_NET_WM_DESKTOP 0xFFFFFFFF) with the sticky, skip-taskbar,
    // skip-pager and below states. Call before the window is mapped: the window manager reads
    // them then. Nothing happens off X11.
    static void MarkSticky(unsigned long window);

    // Asks the window manager to take _NET_WM_STATE_DEMANDS_ATTENTION off window when it carries
    // it (Mutter sets it on a desktop window it did not focus, and the shell then announces the
    // window as ready). Nothing happens off X11.
    static void ClearAttention(unsigned long window);

    // The name of a managed window that another program made a desktop window (a desktop-icon
    // manager), "a desktop window" when it has no name; empty when there is none or no X11.
    static QString ForeignDesktopWindow();

    // The windows with WM_WINDOW_ROLE role: managed ones and the root's unmanaged children.
    static QSet<unsigned long> WindowsWithRole(const char* role);
};
