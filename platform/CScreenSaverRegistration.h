// CScreenSaverRegistration: makes a built screensaver XScreenSaver's current one.
//
// Adds or replaces the program's entry in ~/.xscreensaver (created when missing), selects
// it with "mode: one" and "selected: N", and starts xscreensaver-settings (or the older
// xscreensaver-demo) when one is installed, without waiting for it. XScreenSaver reads the
// file again at its next activation.
#pragma once

#include <QString>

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

private:
    CProcessLauncher& m_launcher;
};
