/* LauncherWindow: a small X11 message window with Close and, when offered, Install. libX11 is
 * opened at run time, so the launcher needs nothing but the C library to start. */
#ifndef GLOW_LAUNCHER_WINDOW_H
#define GLOW_LAUNCHER_WINDOW_H

#include <stddef.h>

typedef enum { kWindowNone = -1, kWindowClosed = 0, kWindowInstall = 1 } LauncherWindowResult;

/* Shows title and lines until the user closes the window or presses Install (offered only when
 * offerInstall). kWindowNone when no window can be shown (no display, no libX11). */
LauncherWindowResult LauncherShowWindow(const char* title, const char* const* lines, size_t count, int offerInstall);

#endif
