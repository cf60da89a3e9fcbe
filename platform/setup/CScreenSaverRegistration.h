// CScreenSaverRegistration: makes a built screensaver XScreenSaver's current one.
//
// Adds or replaces the program's entry in ~/.xscreensaver (created when missing), selects
// it with "mode: one" and "selected: N", and starts xscreensaver-settings (or the older
// xscreensaver-demo) when one is installed, without waiting for it. XScreenSaver reads the
// file again at its next activation.
//
// Deactivate() gives the file back. The first Install records the file as it was (in
// <data folder>/Restore: "xscreensaver.before", absent when there was no file), every Install
// the bytes it wrote ("xscreensaver.ours") and the programs it entered ("xscreensaver.programs").
// When the file still holds what we wrote, the earlier file comes back byte for byte (or goes,
// when there was none); when the user changed it since, only our entries go and the mode and
// selection recorded before come back if ours was the one selected. The record goes with it.
// Glowpane's own idle watcher, where it starts the screensaver, is stopped and its autostart
// entry removed first.
//
// Remove() takes back one program of several: only its entry goes; when it was the selected
// one, the latest other entry of ours that is still listed is selected instead (the earlier
// selection comes back only when none is). When the file still held what we wrote, the record
// of it follows the edit, so that the last removal can still give the earlier file back byte for
// byte. An idle watcher that starts this program is moved to the other one; removing the last
// program of ours is Deactivate().
#pragma once

#include <QString>
#include <QStringList>

class CProcessLauncher;

class CScreenSaverRegistration {
public:
    static constexpr char kConfigName[] = ".xscreensaver";
    static constexpr char kSettingsProgram[] = "xscreensaver-settings";
    static constexpr char kOldSettingsProgram[] = "xscreensaver-demo";

    struct Result {
        int index = -1;            // the entry's place in the programs list; -1 when not registered
        bool settingsStarted = false;
    };

    explicit CScreenSaverRegistration(CProcessLauncher& launcher);

    // program: the screensaver's absolute path; its file name without extension names the entry.
    // openSettings false leaves XScreenSaver's settings closed (where its daemon is not the one in charge).
    Result Install(const QString& program, bool openSettings = true);

    // The file XScreenSaver reads: ~/.xscreensaver.
    static QString ConfigPath();

    // True when an Install is recorded that Deactivate would undo.
    static bool IsActive();
    // Takes our screensaver out of XScreenSaver's settings (see above); true also when none was
    // there. why tells what failed. The one place that deactivates the screensaver.
    static bool Deactivate(QString* why = nullptr);
    // Takes program's entry (and only it) out again; see above. true also when it was not there.
    static bool Remove(const QString& program, QString* why = nullptr);
    // The programs entered by Install and not yet taken out, the latest last.
    static QStringList Entered();

private:
    CProcessLauncher& m_launcher;
};
