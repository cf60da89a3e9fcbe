// CDesktopMode: the live desktop — the page as the animated wallpaper, until the session ends.
//
//   --desktop [PAGE]   shows PAGE (else the page recorded in the settings, "Desktop"/"Page")
//                      on every screen, below all windows. When a desktop already runs for this
//                      user and display, it is told to load the page instead and this start
//                      ends with 0.
//   --desktop --stop   ends the running desktop (0 also when none runs).
//   --disable          ends it, removes the autostart entry and forgets the recorded page.
// Exit codes: 0 done, 1 no page to show or no display, 2 a malformed command line.
#pragma once

#include <QString>

#include <string>
#include <vector>

class CDesktopMode {
public:
    enum class Action { None, Show, Stop, Disable, Invalid };

    struct Command {
        Action action = Action::None;
        QString page;  // Show: the page given on the command line, empty for the recorded one
    };

    static constexpr int kExitOk = 0;
    static constexpr int kExitFailed = 1;
    static constexpr int kExitUsage = 2;

    // args: the arguments after the program name. None when the first is neither --desktop
    // nor --disable (the screensaver's own command line then applies).
    static Command Parse(const std::vector<std::string>& args);

    static int Run(const Command& command, int argc, char** argv);

private:
    static int Show(const QString& page, int argc, char** argv);
    static int Disable();
};
