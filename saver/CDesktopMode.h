// CDesktopMode: the live desktop — the page as the animated wallpaper, until the session ends.
//
//   --desktop [PAGE]   shows PAGE (else the page recorded in the settings, "Desktop"/"Page")
//                      on every screen, below all windows. When a desktop already runs for this
//                      user and display, it is told to load the page instead and this start
//                      ends with 0.
//   --desktop --stop   ends the running desktop (0 also when none runs).
//   --desktop --pause, --desktop --resume
//                      pauses or resumes the running desktop (1 when none runs).
//   --desktop --status prints the running desktop's status (1 when none runs).
//   --disable          ends it and takes away what activation put in place (CDesktopControl).
//   --uninstall NAME [--yes]
//                      asks, then removes what the installer NAME installed (CInstallRecord);
//                      --yes does not ask. 1 when nothing is recorded or something stayed.
// Exit codes: 0 done, 1 no page to show, no display or no desktop to control, 2 a malformed
// command line.
#pragma once

#include <QString>

#include <string>
#include <vector>

class CDesktopMode {
public:
    enum class Action { None, Show, Stop, Pause, Resume, Status, Disable, Uninstall, Invalid };

    struct Command {
        Action action = Action::None;
        QString page;  // Show: the page given on the command line, empty for the recorded one
        QString name;  // Uninstall: the installer's name
        bool ask = true;
    };

    static constexpr int kExitOk = 0;
    static constexpr int kExitFailed = 1;
    static constexpr int kExitUsage = 2;

    // args: the arguments after the program name. None when the first is none of --desktop, --uninstall
    // and --disable (the screensaver's own command line then applies).
    static Command Parse(const std::vector<std::string>& args);

    static int Run(const Command& command, int argc, char** argv);

private:
    static int Show(const QString& page, int argc, char** argv);
    static int Disable();
    static int Control(const char* request);
    static int Uninstall(const Command& command, int argc, char** argv);
};
