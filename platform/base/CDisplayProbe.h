// CDisplayProbe: whether a display answers, asked before any Qt platform is chosen.
//
// Qt ends the program when its platform cannot open the display, so a tool that works with or
// without a screen asks first: the X server through libxcb (loaded at run time, as Qt's own X11
// platform does), a Wayland compositor through its socket.
#pragma once

class CDisplayProbe {
public:
    // True when an X server accepts a connection on $DISPLAY.
    static bool X11Reachable();
    // True when a Wayland compositor accepts a connection on $WAYLAND_DISPLAY (relative to
    // $XDG_RUNTIME_DIR unless absolute) and Qt has its Wayland platform to talk to it.
    static bool WaylandReachable();
};
