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
// The idle delay the watcher reads is CIdleDelay's.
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

    static QString ProgramPath();    // <data folder>/GlowIdle
    static QString AutostartPath();  // <config home>/autostart/glowpane-idle.desktop
    static QByteArray AutostartEntry(const QString& program, const QStringList& arguments);

private:
    QString m_strApplicationFolder;
    CProcessLauncher& m_launcher;
};
