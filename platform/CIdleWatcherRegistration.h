// CIdleWatcherRegistration: puts Glowpane's idle watcher in place, or takes it away.
//
// Where XScreenSaver's daemon is not the one in charge (it does not answer
// "xscreensaver-command -version"), activating the screensaver
//   1. keeps a copy of the watcher GlowIdle from the application folder as <data folder>/GlowIdle
//      (mode 0755), so it outlives the tree it came from; where the application folder has no
//      GlowIdle (an installer runs from wherever it was downloaded to), the installed screensaver
//      is its own watcher: "SAVER --idle-watch";
//   2. writes the XDG autostart entry <config home>/autostart/glowpane-idle.desktop that runs
//      "GlowIdle SAVER" (or "SAVER --idle-watch") at every log-in;
//   3. starts it now, detached; it replaces a watcher that already runs, of either form.
// Where XScreenSaver is in charge, none of this runs and a watcher left from before is removed.
//
// The idle delay is a setting ("Screensaver"/"IdleDelay", in seconds) that the watcher reads
// when it starts; without it the watcher takes the desktop's own delay (GNOME's idle-delay),
// else ten minutes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class CProcessLauncher;

class CIdleWatcherRegistration {
public:
    static constexpr char kProgramName[] = "GlowIdle";
    static constexpr char kWatchOption[] = "--idle-watch";  // the screensaver as its own watcher
    static constexpr char kAutostartName[] = "glowpane-idle.desktop";
    static constexpr char kSettingsSection[] = "Screensaver";
    static constexpr char kDelayValue[] = "IdleDelay";
    static constexpr int kDefaultDelaySeconds = 600;
    static constexpr char kXScreenSaverCommand[] = "xscreensaver-command";
    static constexpr int kXScreenSaverTimeoutMs = 3000;

    struct Result {
        bool xscreensaverInCharge = false;
        bool programReady = false;  // GlowIdle is in place
        bool autostartWritten = false;
        bool started = false;
        bool saverWatches = false;  // the screensaver itself is the watcher (no GlowIdle beside us)
        QString program;            // what was started, with these arguments
        QStringList arguments;
    };

    CIdleWatcherRegistration(const QString& applicationFolder, CProcessLauncher& launcher);

    // saver: the installed screensaver's absolute path.
    Result Activate(const QString& saver);

    // Stops a running watcher and removes its autostart entry; true when neither is left.
    bool Deactivate();

    // Whether the watcher in place (its autostart entry) starts saver, in either form.
    static bool Watches(const QString& saver);

    // Whether XScreenSaver's daemon runs for this display and so starts the screensaver itself.
    static bool XScreenSaverInCharge(CProcessLauncher& launcher);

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

    static QString ProgramPath();    // <data folder>/GlowIdle
    static QString AutostartPath();  // <config home>/autostart/glowpane-idle.desktop
    static QByteArray AutostartEntry(const QString& program, const QStringList& arguments);

private:
    QString m_strApplicationFolder;
    CProcessLauncher& m_launcher;
};
