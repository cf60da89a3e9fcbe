// glowpane: the command-line tool over the engine, one subcommand per operation.
#include "CliSupport.h"
#include "Commands.h"

#include "CPlatformEnvironment.h"
#include "CEnvironmentScope.h"
#include "Version.h"

#include <iostream>

namespace {

// Turns the command line into one call of a subcommand. The table kCommands drives both the help
// text and the lookup in main, so a new command needs one row there and a function that takes Args
// and returns the exit code. main deals with a missing command, version and help first, then sets
// up the environment and runs the matching row.
struct Command {
    const char* name;
    int (*run)(const Args&);
    const char* summary;
};

const Command kCommands[] = {
    {"new", RunNew, "new PROJECT.glw"},
    {"info", RunInfo, "info PROJECT.glw"},
    {"set", RunSet, "set PROJECT.glw KEY=VALUE..."},
    {"page", RunPage, "page PROJECT.glw [--dpi N] [--screen-height N] [--work-area-height N] [--screen NAME]"},
    {"export", RunExport, "export PROJECT.glw FOLDER [NAME]"},
    {"set-wallpaper", RunSetWallpaper, "set-wallpaper PROJECT.glw [PATH] [--screen NAME|all]"},
    {"build-screensaver", RunBuildScreenSaver, "build-screensaver PROJECT.glw TARGET [--template FILE]"},
    {"install-screensaver", RunInstallScreenSaver, "install-screensaver PROJECT.glw [TARGET] [--template FILE] [--idle TIME]"},
    {"build-installer", RunBuildInstaller, "build-installer PROJECT.glw TARGET"},
    {"desktop", RunDesktop, "desktop pause|resume|stop|status|disable [--screen NAME] | battery on|off"},
    {"deactivate-screensaver", RunDeactivateScreenSaver, "deactivate-screensaver"},
    {"uninstall", RunUninstall, "uninstall NAME [--yes]"},
    {"package", RunPackage, "package list|read|append FILE ..."},
};

// The stream is a parameter because requested help goes to standard output, while help after a
// mistake goes to standard error.
void PrintHelp(std::ostream& out)
{
    out << "usage: glowpane COMMAND [ARGS...]\n\ncommands:\n";
    for (const Command& c : kCommands)
        out << "  glowpane " << c.summary << '\n';
    out << "\n'glowpane COMMAND --help' tells more about one command; 'glowpane --version' the version.\n";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        PrintHelp(std::cerr);
        return kExitUsage;
    }
    if (PrintVersionIfAsked(argc, argv, "glowpane"))
        return kExitOk;
    const std::string name = argv[1];
    if (name == "-h" || name == "--help") {
        PrintHelp(std::cout);
        return kExitOk;
    }
    // Starts after the command name, so a command sees its first operand as args[0]; with argc
    // equal to 2 the list is empty.
    const Args args(argv + 2, argv + argc);
    for (const Command& c : kCommands) {
        if (name == c.name) {
            // Folders, settings and activation are the user's real ones (HOME and XDG_* decide).
            CPlatformEnvironment desktop;
            // Declared after desktop so that it is destroyed first, while the environment it was
            // given still exists. Both live until c.run has returned.
            const CEnvironmentScope environmentScope(desktop);
            return c.run(args);
        }
    }
    std::cerr << "glowpane: unknown command '" << name << "'\n";
    PrintHelp(std::cerr);
    return kExitUsage;
}
