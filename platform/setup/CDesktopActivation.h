// CDesktopActivation: makes an exported page the live desktop.
//
// The live desktop is the screensaver template started with --desktop. Activation
//   1. records the page as the active desktop page (settings "Desktop"/"Page");
//   2. keeps a copy of the template as <data folder>/GlowDesk (mode 0755), taken from the
//      application folder's GlowSaver.dat, else from the one an installer unpacked into its
//      scratch folder; copied only when it differs, so the wallpaper outlives
//      the installer's temporary files and a running copy is never overwritten in place;
//   3. writes the XDG autostart entry <config home>/autostart/glowpane-desktop.desktop that
//      runs "GlowDesk --desktop" at every log-in (the program reads the page from the settings),
//      and the application-menu entry "Glowpane Desktop" with its Pause, Resume and Stop actions;
//   4. starts "GlowDesk --desktop PAGE" detached. A desktop already running hands over to
//      the new one, which is how a running desktop learns of a new page.
// Activated for one screen (an output name), the page is recorded as that screen's own page
// (settings "Desktop"/"ScreenPages") and the page for all stays; a running desktop is told with
// "screen NAME<TAB>page PATH", else the desktop is started with the pages recorded.
// Under a Wayland compositor where no live desktop can show (see CDesktopMechanism), nothing of
// this happens and the result says why.
// Where Plasma's desktop shell runs, its own desktop window would hide ours: the page becomes
// Plasma's wallpaper through our plugin instead (CPlasmaWallpaper), with no program of ours
// running; where the plugin cannot run, GlowDesk starts only to set a still of the page as
// Plasma's wallpaper, and the result's note says so. GlowDesk and its autostart entry are put in
// place all the same, for log-ins to other desktops; under Plasma that start leaves Plasma's
// wallpaper as it is (CPlasmaLogin).
#pragma once

#include "ProgramBuilder.h"

#include <QByteArray>
#include <QString>

class CProcessLauncher;

class CDesktopActivation {
public:
    static constexpr const char* kTemplateName = ProgramBuilder::kScreenSaverTemplate;
    static constexpr char kProgramName[] = "GlowDesk";
    static constexpr char kAutostartName[] = "glowpane-desktop.desktop";
    static constexpr char kDesktopOption[] = "--desktop";

    struct Result {
        bool pageRecorded = false;
        bool programReady = false;     // GlowDesk is in place
        bool autostartWritten = false;
        bool started = false;
        bool shellExtension = false;  // the GNOME Shell extension is installed and enabled
        bool shellExtensionAtNextLogin = false;  // but the running shell loads it only at the next login
        QString shellExtensionWhy;    // why not, under GNOME Shell
        QString obstacle;  // why nothing was done: no wallpaper can show in this session
        QString mode;      // "Plasma wallpaper" when Plasma shows the page through our plugin
        QString note;      // what the user should know although it worked (a still instead)
    };

    CDesktopActivation(const QString& applicationFolder, CProcessLauncher& launcher);

    // screen: the output the page is for; empty for every screen without its own page.
    Result Activate(const QString& pagePath, const QString& screen = QString());

    // Where a screen's own page goes without a path given: <data folder>/Web/Wallpaper/Screens/
    // <name, percent-encoded>/Glowpane (the page Glowpane.htm), its folders made; empty when
    // they cannot be.
    static QString ScreenPagePath(const QString& screen);

    // The template to copy: the application folder's, else the installer's; empty when neither exists.
    QString FindTemplate() const;

    // Makes target a copy of source with mode 0755, writing only when the bytes differ.
    static bool InstallProgram(const QString& source, const QString& target);

    // The autostart entry that runs program with --desktop.
    static QByteArray AutostartEntry(const QString& program);

private:
    Result ActivatePlasma(const QString& pagePath);
    // GlowDesk put in place in the data folder: its path, empty when it cannot be.
    QString PlaceProgram() const;
    // The autostart entry that starts program at every log-in and the application menu's entry;
    // whether the autostart entry is in place.
    static bool WriteEntries(const QString& program);

    QString m_strApplicationFolder;
    CProcessLauncher& m_launcher;
};
