// CDesktopControl: the running live desktop driven from outside it, and the live desktop taken away.
//
// One live desktop runs per user and display; it listens on the single-instance channel
// "GlowDesk" and takes one line per request:
//   "page <absolute path>"  load that page in every desktop window
//   "show"                  nothing to change (a start without a page)
//   "pause" / "resume"      stop the movie's frames until "resume" (the user's pause; the
//                           desktop's own pause while it is covered goes on beside it)
//   "status"                answered with tab-separated key=value fields: mode=, paused=
//                           (no, user, hidden), playback= (replaying, still, or "live: " and
//                           why), page= last (a path may hold anything but a tab)
//   "stop"                  end the desktop
//
// Disabling takes back everything activation and the still fallback did: the desktop is
// stopped, its autostart entry and its application-menu entry go, the recorded page is
// forgotten, and where the still fallback replaced the desktop's own wallpaper setting, the
// setting that was there before it is put back. That earlier setting is recorded once, when the
// still first replaces it (settings "Desktop"/"RestoreWallpaper": the commands that put it back,
// as a JSON array of argument lists); later stills keep the first record.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class CProcessLauncher;

class CDesktopControl {
public:
    static constexpr char kInstanceName[] = "GlowDesk";
    static constexpr char kPageRequest[] = "page ";
    static constexpr char kShowRequest[] = "show";
    static constexpr char kPauseRequest[] = "pause";
    static constexpr char kResumeRequest[] = "resume";
    static constexpr char kStatusRequest[] = "status";
    static constexpr char kStopRequest[] = "stop";
    static constexpr char kMenuEntryName[] = "glowpane-desktop.desktop";  // in <data home>/applications
    static constexpr char kRestoreValue[] = "RestoreWallpaper";           // in the "Desktop" section

    // The running desktop's status; running false when none answers.
    struct Status {
        bool running = false;
        QString mode;    // "window", "bottom window" (tiling manager), "still" (not running, still set)
        QString paused;  // "no", "user", "hidden"
        QString playback;  // "replaying", "still", "live: <why>"
        QString page;
    };

    // Sends a request to the desktop of this user and display; false when none runs.
    static bool Send(const QString& request, QString* answer = nullptr);
    // Asks the running desktop; when none runs, tells whether a still wallpaper stands in for it.
    static Status QueryStatus();
    // The status answer's text (the desktop side of QueryStatus).
    static QString StatusAnswer(const QString& mode, const QString& paused, const QString& page,
                                const QString& playback = QString());

    // True when something of a live desktop is in place: a recorded page, an autostart or menu
    // entry, or a replaced wallpaper setting.
    static bool IsActive();

    // Stops the desktop and takes away what activation put in place (see above). false when
    // something could not be removed or restored; why names it.
    static bool Disable(CProcessLauncher& launcher, QString* why = nullptr);

    // Records how to put back the settings that commands (the still fallback's) are about to
    // replace, unless a record exists already. gsettings and xfconf-query settings are read back
    // through launcher; other tools leave nothing to restore.
    static void RecordPreviousWallpaper(CProcessLauncher& launcher, const QList<QStringList>& commands);

    // The paths of the autostart entry and the application-menu entry.
    static QString AutostartEntryPath();
    static QString MenuEntryPath();
    // The menu entry "Glowpane Desktop" of program, with the actions Pause, Resume and Stop.
    static QByteArray MenuEntry(const QString& program);
};
