// Export commands of the tool: export, set-wallpaper, build-screensaver, install-screensaver, build-installer.
//
// These operations rename the project in memory (the record's name, and for builds the path of
// the temporary project file); the project file given on the command line is never written back.
#include "CliSupport.h"
#include "Commands.h"

#include "CliDisplay.h"

#include "CDesktopActivation.h"
#include "CPlatformEnvironment.h"
#include "CIdleDelay.h"
#include "CProject.h"
#include "RecordText.h"
#include "SafeFileName.h"

#include <QGuiApplication>

#include <filesystem>
#include <iostream>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Turns a project file into an exported page, the live wallpaper, a screensaver or an installer.
// The commands share one course: answer a help request, split the arguments with ParseArguments,
// check their number, load the project, call the one project method that does the work, and report
// its error if that fails. Commands with options of their own take these out before
// ParseArguments, which refuses what it does not know. For the wallpaper and the installed
// screensaver, the platform environment supplies extra messages, and for a single screen it has to
// be told which one before the project is asked to build.
const char kExportUsage[] = "glowpane export PROJECT.glw FOLDER [NAME]";
const char kSetWallpaperUsage[] = "glowpane set-wallpaper PROJECT.glw [PATH] [--screen NAME|all]";
const char kBuildScreenSaverUsage[] = "glowpane build-screensaver PROJECT.glw TARGET [--template FILE]";
const char kInstallScreenSaverUsage[] =
    "glowpane install-screensaver PROJECT.glw [TARGET] [--template FILE] [--idle TIME]";
const char kBuildInstallerUsage[] = "glowpane build-installer PROJECT.glw TARGET";

const char kExportHelp[] =
    "usage: glowpane export PROJECT.glw FOLDER [NAME]\n\n"
    "Writes the project's page and its files into FOLDER, which must exist: NAME.swf (the\n"
    "movie), NAME plus the background picture's extension, NAME-Preview plus the preview\n"
    "picture's extension, and NAME.htm (the page). Only the files the project has are\n"
    "written; files of the same names are replaced. NAME defaults to the project's name and\n"
    "must be one file name (no '/' or control character, not '.' or '..').\n";
const char kSetWallpaperHelp[] =
    "usage: glowpane set-wallpaper PROJECT.glw [PATH] [--screen NAME|all]\n\n"
    "Exports the project as PATH.htm and its files (PATH is a folder and a base name, the\n"
    "folder must exist) and makes that page the live desktop: it is recorded in the\n"
    "settings, the desktop program GlowDesk is put in place with its autostart entry, and\n"
    "it is started. Without PATH the page is Glowpane.htm in the data folder's\n"
    "Web/Wallpaper (default ~/.local/share/glowpane/Web/Wallpaper).\n"
    "--screen NAME makes it the page of that screen alone (the output name of the display\n"
    "settings and xrandr: HDMI-1, eDP-1), built for that screen's size and resolution; without\n"
    "PATH it goes to Web/Wallpaper/Screens/NAME. Every other screen keeps its page, and a\n"
    "screen plugged in later shows its own page when one is recorded, else the page for all.\n"
    "--screen all (the default) sets the page for all screens without a page of their own.\n";
const char kBuildScreenSaverHelp[] =
    "usage: glowpane build-screensaver PROJECT.glw TARGET [--template FILE]\n\n"
    "Writes a screensaver program to TARGET (mode 0755): a copy of the screensaver template\n"
    "(GlowSaver.dat beside this tool, or FILE) with the project appended as its package.\n";
const char kInstallScreenSaverHelp[] =
    "usage: glowpane install-screensaver PROJECT.glw [TARGET] [--template FILE] [--idle TIME]\n\n"
    "Builds the screensaver as build-screensaver does (TARGET defaults to Glowpane.scr in\n"
    "~/.local/share/glowpane/system) and adds it to ~/.xscreensaver and selects it. Where\n"
    "XScreenSaver's daemon runs, it starts xscreensaver-settings when that is installed.\n"
    "Elsewhere (GNOME, KDE, Cinnamon, MATE, XFCE, a bare window manager) Glowpane's own idle\n"
    "watcher GlowIdle starts the screensaver instead: it is put in ~/.local/share/glowpane\n"
    "with an autostart entry and started now. --idle TIME sets how long the computer must be idle\n"
    "first (30s, 10m, 1h; kept for next time); without it the delay set before stays, else\n"
    "the desktop's own idle delay, else 10 minutes. One line on stdout tells which program\n"
    "starts the screensaver.\n";
const char kBuildInstallerHelp[] =
    "usage: glowpane build-installer PROJECT.glw TARGET\n\n"
    "Writes an installer program to TARGET (mode 0755; the usual extension is .run): a\n"
    "copy of the installer template GlowInst.dat beside this tool carrying the project and\n"
    "the screensaver template GlowSaver.dat.\n";

// Splits args into plain arguments and the value of --template; false on anything else.
bool ParseArguments(const Args& args, bool takesTemplate, Args& plain, std::string& templatePath, std::string& why)
{
    // Keeps an option given with an empty value apart from no option at all; templatePath is empty
    // in both cases.
    bool sawTemplate = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // For commands without a template the first two branches never match, so --template falls
        // through to the option test and is refused like any unknown option.
        if (takesTemplate && a == "--template") {
            if (i + 1 >= args.size()) {
                why = "--template needs a file";
                return false;
            }
            // The next argument is taken as the file whatever it looks like, and the increment
            // keeps the loop from reading it again.
            templatePath = args[++i];
            sawTemplate = true;
        } else if (takesTemplate && a.rfind("--template=", 0) == 0) {
            // 11 is the length of "--template=", so the rest of the argument is the file.
            templatePath = a.substr(11);
            sawTemplate = true;
        } else if (a == "--") {
            // Everything after "--" is plain, which lets a file name begin with a dash. The "--"
            // itself is dropped.
            plain.insert(plain.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        } else if (IsOption(a)) {
            why = "unexpected option '" + a + "'";
            return false;
        } else {
            plain.push_back(a);
        }
    }
    // Reached with "--template=" or an empty word after --template; the missing word was already
    // caught in the loop.
    if (sawTemplate && templatePath.empty()) {
        why = "--template needs a file";
        return false;
    }
    return true;
}

bool IsFolder(const std::string& path)
{
    std::error_code ec;
    // The overload with an error code does not throw for a path that cannot be examined; it yields
    // false, so such a path is treated like a missing folder.
    return fs::is_directory(path, ec);
}

// The path made absolute against the working folder, its last component left as it is.
std::string Absolute(const std::string& path)
{
    if (path.empty() || path[0] == '/')
        return path;
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    // Without a readable working folder the path is returned as it was given. The join does not
    // tidy the path: "../a" in /home/x becomes "/home/x/../a".
    return ec ? path : (cwd / path).string();
}

// The folder a file path lies in ("." for a bare name).
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // "/page" lies in "/", where cutting at the slash would leave an empty string; "a/b" gives
    // "a".
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int RunExport(const Args& args)
{
    if (WantsHelp(args)) {
        std::cout << kExportHelp;
        return kExitOk;
    }
    Args plain;
    std::string unused, why;
    if (!ParseArguments(args, false, plain, unused, why))
        return UsageError(why, kExportUsage);
    if (plain.size() < 2 || plain.size() > 3)
        return UsageError(plain.size() < 2 ? "export needs the project file and a folder" : "too many arguments",
                          kExportUsage);
    const std::string& folder = plain[1];
    const std::string name = plain.size() == 3 ? plain[2] : std::string();
    // Checked only when a third argument is there, since an empty name further on means that none
    // was given. An empty third argument is thus refused here instead of passing for the default.
    if (plain.size() == 3 && !IsSafeFileName(name))
        return Fail("'" + name + "' is not a file name: no '/' or control character, not empty, not '.' or '..'");

    CProject project;
    // LoadProject has already printed the reason when it returns a nonzero code, so the code is
    // only passed on; kExitOk is 0 and lets the command continue.
    if (const int rc = LoadProject(project, plain[0]))
        return rc;
    if (!IsFolder(folder))
        return Fail("cannot export into '" + folder + "': no such folder");
    if (project.Export(folder, name))
        return kExitOk;
    // Export received an empty name when none was given, so the message takes the project's own
    // name from its record.
    const std::string base = name.empty() ? FieldText(project.Record().name) : name;
    return Fail("cannot export '" + base + "' into '" + folder + "'", project.GetError());
}

int RunSetWallpaper(const Args& args)
{
    if (WantsHelp(args)) {
        std::cout << kSetWallpaperHelp;
        return kExitOk;
    }
    Args rest = args;
    std::string screenName;
    // Has to come before ParseArguments, which would refuse --screen as an unexpected option.
    if (!TakeScreenOption(rest, screenName))
        return UsageError("--screen needs a screen's name or all", kSetWallpaperUsage);
    Args plain;
    std::string unused, why;
    if (!ParseArguments(rest, false, plain, unused, why))
        return UsageError(why, kSetWallpaperUsage);
    if (plain.empty() || plain.size() > 2)
        return UsageError(plain.empty() ? "set-wallpaper needs the project file" : "too many arguments",
                          kSetWallpaperUsage);
    // The page is recorded for the desktop program, which may start in another folder.
    std::string path = plain.size() == 2 ? Absolute(plain[1]) : std::string();
    // An empty path means that no PATH was given, so there is no folder to check yet. A given one
    // is checked before the project is loaded.
    if (!path.empty()) {
        if (!IsFolder(FolderOf(path)))
            return Fail("cannot export into '" + FolderOf(path) + "': no such folder");
    }

    CProject project;
    if (const int rc = LoadProject(project, plain[0]))
        return rc;
    // One screen's page is built for its own metrics; the display stays open until it is built.
    std::unique_ptr<QGuiApplication> display;
    // Stays empty for "all" or no option, and FindScreen then opens no display; the steps for a
    // single screen below are skipped.
    std::string screen;
    if (!FindScreen(screenName, display, screen, why))
        return Fail("cannot set the wallpaper: " + why);
    // The pointer form of the cast gives null when the environment is of another type. The page
    // for all screens can still be set then, without the extra messages; the page for one screen
    // cannot.
    auto* desktop = dynamic_cast<CPlatformEnvironment*>(&GetEnvironment());
    if (!screen.empty()) {
        if (!desktop)
            return Fail("cannot set the wallpaper: no desktop to show it on");
        // The screen is set on the environment ahead of SetAsWallpaper, because that call receives
        // only the path and no screen.
        desktop->SetScreen(QString::fromStdString(screen));
        // A PATH from the command line is kept. Only a missing one is replaced by the screen's own
        // page path, and an empty result from ScreenPagePath is reported as a folder that could
        // not be made.
        if (path.empty()) {
            path = CDesktopActivation::ScreenPagePath(QString::fromStdString(screen)).toStdString();
            if (path.empty())
                return Fail("cannot set the wallpaper: cannot make the screen's page folder");
        }
    }
    if (project.SetAsWallpaper(path)) {
        // After success the note goes to standard error and the remark to standard output; neither
        // changes the exit code.
        if (desktop && !desktop->WallpaperNote().isEmpty())
            std::cerr << "glowpane: " << desktop->WallpaperNote().toStdString() << '\n';
        if (desktop && !desktop->WallpaperRemark().isEmpty())
            std::cout << desktop->WallpaperRemark().toStdString() << '\n';
        return kExitOk;
    }
    // The environment's obstacle, when there is one, is reported in place of the project's error.
    if (desktop && !desktop->WallpaperObstacle().isEmpty())
        return Fail("cannot set the wallpaper: " + desktop->WallpaperObstacle().toStdString());
    return Fail("cannot set the wallpaper", project.GetError());
}

int RunBuildScreenSaver(const Args& args)
{
    if (WantsHelp(args)) {
        std::cout << kBuildScreenSaverHelp;
        return kExitOk;
    }
    Args plain;
    std::string templatePath, why;
    // Without --template the path stays empty and is handed to BuildScreenSaver that way.
    if (!ParseArguments(args, true, plain, templatePath, why))
        return UsageError(why, kBuildScreenSaverUsage);
    if (plain.size() != 2)
        return UsageError(plain.size() < 2 ? "build-screensaver needs the project file and a target"
                                           : "too many arguments",
                          kBuildScreenSaverUsage);
    CProject project;
    if (const int rc = LoadProject(project, plain[0]))
        return rc;
    // The target is passed on as typed, so a relative one is not made absolute as it is for the
    // installed screensaver.
    if (project.BuildScreenSaver(plain[1], templatePath))
        return kExitOk;
    return Fail("cannot build " + plain[1], project.GetError());
}

int RunInstallScreenSaver(const Args& args)
{
    if (WantsHelp(args)) {
        std::cout << kInstallScreenSaverHelp;
        return kExitOk;
    }
    Args rest, plain;
    std::string templatePath, why;
    // 0 means that no delay was asked for, and a negative value marks a missing or unreadable
    // time.
    int idleDelay = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Only the two-word form is picked out here. "--idle=10m" moves on to rest, where
        // ParseArguments refuses it as an unexpected option.
        if (args[i] != "--idle") {
            rest.push_back(args[i]);
            continue;
        }
        // The index moves only when a value follows. A trailing "--idle" gives -1 and so ends in
        // the same usage error as a time that cannot be read.
        idleDelay = i + 1 < args.size() ? CIdleDelay::ParseDelay(QString::fromStdString(args[++i])) : -1;
        if (idleDelay < 0)
            return UsageError("--idle needs a time such as 30s, 10m or 1h", kInstallScreenSaverUsage);
    }
    if (!ParseArguments(rest, true, plain, templatePath, why))
        return UsageError(why, kInstallScreenSaverUsage);
    if (plain.empty() || plain.size() > 2)
        return UsageError(plain.empty() ? "install-screensaver needs the project file" : "too many arguments",
                          kInstallScreenSaverUsage);
    // XScreenSaver runs the program by its absolute path.
    const std::string target = plain.size() == 2 ? Absolute(plain[1]) : std::string();
    CProject project;
    if (const int rc = LoadProject(project, plain[0]))
        return rc;
    // The delay is stored ahead of the installation, as InstallScreenSaver is not given it. If it
    // cannot be stored, nothing is installed; if the installation fails afterwards, the stored
    // delay stays.
    if (idleDelay > 0 && !CIdleDelay::StoreDelay(idleDelay))
        return Fail("cannot keep the idle delay: the settings cannot be written");
    if (!project.InstallScreenSaver(target, templatePath))
        return Fail("cannot install the screensaver", project.GetError());
    // Reached only after a successful installation, and the line is printed only when the
    // environment is a CPlatformEnvironment.
    if (const auto* desktop = dynamic_cast<const CPlatformEnvironment*>(&GetEnvironment()))
        std::cout << desktop->ScreenSaverNote().toStdString() << '\n';
    return kExitOk;
}

int RunBuildInstaller(const Args& args)
{
    if (WantsHelp(args)) {
        std::cout << kBuildInstallerHelp;
        return kExitOk;
    }
    Args plain;
    std::string unused, why;
    // Called without template support, so --template is refused here as an unexpected option.
    if (!ParseArguments(args, false, plain, unused, why))
        return UsageError(why, kBuildInstallerUsage);
    if (plain.size() != 2)
        return UsageError(plain.size() < 2 ? "build-installer needs the project file and a target"
                                           : "too many arguments",
                          kBuildInstallerUsage);
    CProject project;
    if (const int rc = LoadProject(project, plain[0]))
        return rc;
    // BuildInstaller gets nothing but the target, used as it was typed.
    if (project.BuildInstaller(plain[1]))
        return kExitOk;
    return Fail("cannot build " + plain[1], project.GetError());
}
