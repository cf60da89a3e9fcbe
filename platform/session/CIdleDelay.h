// CIdleDelay: how long the user must be idle before the screensaver starts, and who starts it.
//
// The delay is a setting ("Screensaver"/"IdleDelay", in seconds) that the idle watcher reads
// when it starts; without it the watcher takes the desktop's own delay (GNOME's idle-delay),
// else ten minutes. Where XScreenSaver's daemon answers "xscreensaver-command -version", it
// starts the screensaver itself and our watcher stays out of its way.
#pragma once

#include <QString>

class CProcessLauncher;

class CIdleDelay {
public:
    static constexpr char kSettingsSection[] = "Screensaver";
    static constexpr char kDelayValue[] = "IdleDelay";
    static constexpr int kDefaultDelaySeconds = 600;
    static constexpr char kXScreenSaverCommand[] = "xscreensaver-command";
    static constexpr int kCommandTimeoutMs = 3000;

    // A delay as typed: "90" or "90s" seconds, "10m" minutes, "1h" hours; -1 when not a
    // positive whole number of seconds (at most a day).
    static int ParseDelay(const QString& text);
    // seconds as a person reads them: "45 s", "10 min", "1 h 30 min".
    static QString DelayText(int seconds);
    // The stored delay in seconds, 0 when none is stored.
    static int StoredDelay();
    static bool StoreDelay(int seconds);
    // The desktop's own idle delay in seconds (GNOME's idle-delay, in a session whose
    // XDG_CURRENT_DESKTOP names GNOME), 0 when it cannot be read or is "never".
    static int DesktopDelay(CProcessLauncher& launcher);
    // The delay the watcher uses: the stored one, else the desktop's, else ten minutes.
    static int EffectiveDelay(CProcessLauncher& launcher);

    // Whether XScreenSaver's daemon runs for this display and so starts the screensaver itself.
    static bool XScreenSaverInCharge(CProcessLauncher& launcher);
};
