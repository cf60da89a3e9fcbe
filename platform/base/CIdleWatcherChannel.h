// CIdleWatcherChannel: how a running idle watcher is reached.
//
// One watcher runs per user and display. It listens on the single-instance channel "GlowIdle"
// of its display; "quit" there makes it end, which is how a later watcher takes its place and
// how deactivation stops it.
#pragma once

#include <QString>

class CSingleInstance;

class CIdleWatcherChannel {
public:
    static constexpr char kInstanceName[] = "GlowIdle";
    static constexpr char kQuitRequest[] = "quit";
    static constexpr int kTakeOverTries = 30;  // tenths of a second a running watcher has to end

    // The display a watcher is for: DISPLAY, else WAYLAND_DISPLAY.
    static QString DisplayName();

    // Asks the watcher that answers on instance to quit and waits (a few seconds at most) until
    // it no longer answers. true when one was running.
    static bool QuitRunning(CSingleInstance& instance);
};
