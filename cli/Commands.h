// The subcommands of the `glowpane` tool, one function each; main.cpp dispatches to them.
//
// Each receives the arguments after its own name and returns the exit code:
// 0 on success, 1 when the operation fails (after printing "glowpane: <reason>"),
// 2 on a usage error.
#pragma once

#include <string>
#include <vector>

using Args = std::vector<std::string>;

// Project commands (ProjectCommands.cpp).
int RunNew(const Args& args);
int RunInfo(const Args& args);
int RunSet(const Args& args);
int RunPage(const Args& args);

// Export and activation (ExportCommands.cpp).
int RunExport(const Args& args);
int RunSetWallpaper(const Args& args);
int RunBuildScreenSaver(const Args& args);
int RunInstallScreenSaver(const Args& args);
int RunBuildInstaller(const Args& args);

// Control of the live desktop and the screensaver (DesktopCommands.cpp).
int RunDesktop(const Args& args);
int RunDeactivateScreenSaver(const Args& args);
int RunUninstall(const Args& args);

// Package inspection (PackageCommands.cpp).
int RunPackage(const Args& args);
