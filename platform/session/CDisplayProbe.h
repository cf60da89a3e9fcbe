// CDisplayProbe: whether a display answers, asked before any Qt platform is chosen.
//
// Qt ends the program when its platform cannot open the display, so a tool that works with or
// without a screen asks first: the X server through Xlib, a Wayland compositor through
// libwayland-client, each connection closed again at once.
#pragma once

class CDisplayProbe {
public:
    // True when an X server accepts a connection on $DISPLAY.
    static bool X11Reachable();
    // True when a Wayland compositor accepts a connection on $WAYLAND_DISPLAY (relative to
    // $XDG_RUNTIME_DIR unless absolute) and Qt has its Wayland platform to talk to it.
    static bool WaylandReachable();
};
