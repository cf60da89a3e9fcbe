// CDesktopFramePacing: the live desktop wakes its page once per movie frame, not once per screen refresh.
//
// Installs DesktopFramePacing.js (see there) into the program's browser profile, so every page
// of every desktop window, and every reload, runs it before anything else of the page.
#pragma once

class CDesktopFramePacing {
public:
    // Call once, before the first page is loaded. stepping: the clock is the loop renderer's
    // (glowpaneStepper in the page), not the screen's.
    static void Install(bool stepping = false);
};
