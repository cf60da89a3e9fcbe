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
//                           why), screens= (a compact JSON array, one object per screen:
//                           name, width, height, paused, playback, page), page= last (a path
//                           may hold anything but a tab)
//   "stop"                  end the desktop
//   "screen NAME<TAB>R"     request R for the screen of output NAME alone: "page <path>" makes
//                           it the screen's own page ("page" alone: back to the page for all),
//                           "pause" and "resume" rest or wake that screen; answered with
//                           "unknown screen" and the screens there are when no screen has that
//                           name (a page is kept for when it comes)
//
// Disabling takes back everything activation and the still fallback did: the desktop is
// stopped, its autostart entry and its application-menu entry go, the recorded page is
// forgotten, and where the still fallback replaced the desktop's own wallpaper setting, the
// setting that was there before it is put back, but only while it still holds what the still
// set: a picture the user chose since stays, and disabling says so. That earlier setting is
// recorded once, when the still first replaces it, in settings "Desktop"/"RestoreWallpaper": a
// JSON array with one object per setting,
//   {"restore": [command that puts it back], "check": [command that reads it], "ours": "value"}
// where "ours" is what "check" printed right after the still was set; a tool whose setting
// cannot be read back (feh, KDE, LXQt) is {"unrestorable": "tool"}, and disabling says that
// nothing could be put back. Later stills keep the first record. (Records written before the
// check was kept are plain arrays of commands, run unconditionally.)
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class CProcessLauncher;

class CSingleInstance;

class CDesktopControl {
public:
    static constexpr char kInstanceName[] = "GlowDesk";
    static constexpr char kPageRequest[] = "page ";
    static constexpr char kShowRequest[] = "show";
    static constexpr char kPauseRequest[] = "pause";
    static constexpr char kResumeRequest[] = "resume";
    static constexpr char kStatusRequest[] = "status";
    static constexpr char kStopRequest[] = "stop";
    static constexpr char kScreenRequest[] = "screen ";
    static constexpr char kUnknownScreenAnswer[] = "unknown screen";
    static constexpr char kMenuEntryName[] = "glowpane-desktop.desktop";  // in <data home>/applications
    static constexpr char kRestoreValue[] = "RestoreWallpaper";           // in the "Desktop" section

    // One screen of the running desktop.
    struct ScreenStatus {
        QString name;
        int width = 0;
        int height = 0;
        QString paused;    // "no", "user", "hidden", "locked", "on battery"
        QString playback;  // as Status::playback
        QString page;      // empty when the screen shows nothing
    };

    // The running desktop's status; running false when none answers.
    struct Status {
        bool running = false;
        QString mode;    // "window", "bottom window" (tiling manager), "still" (not running, still set)
        QString paused;  // "no", "user", "hidden"
        QString playback;  // "replaying", "still", "live: <why>"
        QString page;
        QList<ScreenStatus> screens;
    };

    // The channel of the desktop of this user and display: the running one listens on it.
    static CSingleInstance Channel();
    // Sends a request to the desktop of this user and display; false when none runs.
    static bool Send(const QString& request, QString* answer = nullptr);
    // Stops every desktop of this user, whatever its display, and waits (a few seconds at most)
    // until none listens any more; the number that were asked to stop.
    static int StopAll();
    // Asks the running desktop; when none runs, tells whether a still wallpaper stands in for it.
    static Status QueryStatus();
    // The status answer's text (the desktop side of QueryStatus).
    static QString StatusAnswer(const QString& mode, const QString& paused, const QString& page,
                                const QString& playback = QString(), const QList<ScreenStatus>& screens = {});

    // request for the screen of output name alone, and back: false when request names no screen.
    static QString ScreenRequest(const QString& name, const QString& request);
    static bool SplitScreenRequest(const QString& request, QString* name, QString* inner);

    // True when something of a live desktop is in place: a recorded page, an autostart or menu
    // entry, or a replaced wallpaper setting.
    static bool IsActive();

    // Stops the desktop and takes away what activation put in place (see above). false when
    // something could not be removed or restored; why names it. notes gets what was left as it
    // is on purpose (a wallpaper the user changed since, one that cannot be put back).
    static bool Disable(CProcessLauncher& launcher, QString* why = nullptr, QStringList* notes = nullptr);
    // Forgets the own page of the screen of output name: the running desktop shows the page for
    // all there. When no page at all is left recorded, the whole desktop is disabled as above.
    // false when name has no page of its own (why says so) or the setting cannot be written.
    static bool DisableScreen(CProcessLauncher& launcher, const QString& name, QString* why = nullptr,
                              QStringList* notes = nullptr);

    // Records how to put back the settings that commands (the still fallback's) are about to
    // replace, each setting once: the first time it is replaced. gsettings and xfconf-query
    // settings are read back through launcher; other tools are recorded as unrestorable.
    static void RecordPreviousWallpaper(CProcessLauncher& launcher, const QList<QStringList>& commands);
    // After the commands ran: records what the settings hold now, the values that are ours.
    static void RecordOwnWallpaper(CProcessLauncher& launcher);

    // The paths of the autostart entry and the application-menu entry.
    static QString AutostartEntryPath();
    static QString MenuEntryPath();
    // The menu entry "Glowpane Desktop" of program, with the actions Pause, Resume and Stop.
    static QByteArray MenuEntry(const QString& program);
};
