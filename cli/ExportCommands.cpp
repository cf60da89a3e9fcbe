// Export commands of the tool: export, set-wallpaper, build-screensaver, install-screensaver, build-installer.
//
// These operations rename the project in memory (the record's name, and for builds the path of
// the temporary project file); the project file given on the command line is never written back.
#include "CliSupport.h"
#include "Commands.h"

#include "CProject.h"
#include "Environment.h"
#include "RecordText.h"
#include "SafeFileName.h"

#include <filesystem>
#include <iostream>
#include <system_error>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char kExportUsage[] = "glowpane export PROJECT.glw FOLDER [NAME]";
const char kSetWallpaperUsage[] = "glowpane set-wallpaper PROJECT.glw [PATH]";
const char kBuildScreenSaverUsage[] = "glowpane build-screensaver PROJECT.glw TARGET [--template FILE]";
const char kInstallScreenSaverUsage[] = "glowpane install-screensaver PROJECT.glw [TARGET] [--template FILE]";
const char kBuildInstallerUsage[] = "glowpane build-installer PROJECT.glw TARGET";

const char kExportHelp[] =
    "usage: glowpane export PROJECT.glw FOLDER [NAME]\n\n"
    "Writes the project's page and its files into FOLDER, which must exist: NAME.swf (the\n"
    "movie), NAME plus the background picture's extension, NAME-Preview plus the preview\n"
    "picture's extension, and NAME.htm (the page). Only the files the project has are\n"
    "written; files of the same names are replaced. NAME defaults to the project's name and\n"
    "must be one file name (no '/', not '.' or '..').\n";
const char kSetWallpaperHelp[] =
    "usage: glowpane set-wallpaper PROJECT.glw [PATH]\n\n"
    "Exports the project as PATH.htm and its files (PATH is a folder and a base name, the\n"
    "folder must exist) and makes that page the live desktop: it is recorded in the\n"
    "settings, the desktop program GlowDesk is put in place with its autostart entry, and\n"
    "it is started. Without PATH the page is Glowpane.htm in the data folder's\n"
    "Web/Wallpaper (default ~/.local/share/glowpane/Web/Wallpaper).\n";
const char kBuildScreenSaverHelp[] =
    "usage: glowpane build-screensaver PROJECT.glw TARGET [--template FILE]\n\n"
    "Writes a screensaver program to TARGET (mode 0755): a copy of the screensaver template\n"
    "(GlowSaver.dat beside this tool, or FILE) with the project appended as its package.\n";
const char kInstallScreenSaverHelp[] =
    "usage: glowpane install-screensaver PROJECT.glw [TARGET] [--template FILE]\n\n"
    "Builds the screensaver as build-screensaver does (TARGET defaults to Glowpane.scr in\n"
    "~/.local/share/glowpane/system), adds it to ~/.xscreensaver and selects it, and starts\n"
    "xscreensaver-settings when it is installed.\n";
const char kBuildInstallerHelp[] =
    "usage: glowpane build-installer PROJECT.glw TARGET\n\n"
    "Writes an installer program to TARGET (mode 0755; the usual extension is .run): a\n"
    "copy of the installer template GlowInst.dat beside this tool carrying the project and\n"
    "the screensaver template GlowSaver.dat.\n";

// Splits args into plain arguments and the value of --template; false on anything else.
bool ParseArguments(const Args& args, bool takesTemplate, Args& plain, std::string& templatePath, std::string& why)
{
    bool sawTemplate = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (takesTemplate && a == "--template") {
            if (i + 1 >= args.size()) {
                why = "--template needs a file";
                return false;
            }
            templatePath = args[++i];
            sawTemplate = true;
        } else if (takesTemplate && a.rfind("--template=", 0) == 0) {
            templatePath = a.substr(11);
            sawTemplate = true;
        } else if (a == "--") {
            plain.insert(plain.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        } else if (IsOption(a)) {
            why = "unexpected option '" + a + "'";
            return false;
        } else {
            plain.push_back(a);
        }
    }
    if (sawTemplate && templatePath.empty()) {
        why = "--template needs a file";
        return false;
    }
    return true;
}

bool IsFolder(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool IsReadableFile(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec) && ::access(path.c_str(), R_OK) == 0;
}

// The path made absolute against the working folder, its last component left as it is.
std::string Absolute(const std::string& path)
{
    if (path.empty() || path[0] == '/')
        return path;
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    return ec ? path : (cwd / path).string();
}

// The folder a file path lies in ("." for a bare name).
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Why building target from templatePath failed, as far as it can be told from outside.
int BuildFailure(const std::string& target, const std::string& templatePath)
{
    if (!IsReadableFile(templatePath))
        return Fail("cannot read the template '" + templatePath + "'");
    std::error_code ec;
    if (fs::file_size(templatePath, ec) == 0)
        return Fail("the template '" + templatePath + "' is empty");
    if (!IsFolder(FolderOf(target)))
        return Fail("cannot write '" + target + "': no such folder");
    return Fail("cannot write '" + target + "'");
}

std::string ApplicationFile(const char* name)
{
    const std::string folder = GetEnvironment().GetApplicationFolder();
    return folder.empty() ? std::string(name) : JoinPath(folder, name);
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
    if (plain.size() == 3 && !IsSafeFileName(name))
        return Fail("'" + name + "' is not a file name: no '/', not empty, not '.' or '..'");

    CProject project;
    if (const int rc = LoadOrFail(project, plain[0]))
        return rc;
    if (!IsFolder(folder))
        return Fail("cannot export into '" + folder + "': no such folder");
    if (project.Export(folder, name))
        return kExitOk;
    const std::string base = name.empty() ? FieldText(project.Record().name) : name;
    if (!IsSafeFileName(base))
        return Fail("the project's name '" + base + "' is not a file name");
    return Fail("cannot write the files of '" + base + "' into '" + folder + "'");
}

int RunSetWallpaper(const Args& args)
{
    if (WantsHelp(args)) {
        std::cout << kSetWallpaperHelp;
        return kExitOk;
    }
    Args plain;
    std::string unused, why;
    if (!ParseArguments(args, false, plain, unused, why))
        return UsageError(why, kSetWallpaperUsage);
    if (plain.empty() || plain.size() > 2)
        return UsageError(plain.empty() ? "set-wallpaper needs the project file" : "too many arguments",
                          kSetWallpaperUsage);
    // The page is recorded for the desktop program, which may start in another folder.
    const std::string path = plain.size() == 2 ? Absolute(plain[1]) : std::string();
    if (!path.empty()) {
        const std::string base = path.substr(path.find_last_of('/') + 1);
        if (!IsSafeFileName(base))
            return Fail("'" + plain[1] + "' does not end in a file name");
        if (!IsFolder(FolderOf(path)))
            return Fail("cannot export into '" + FolderOf(path) + "': no such folder");
    }

    CProject project;
    if (const int rc = LoadOrFail(project, plain[0]))
        return rc;
    if (project.SetAsWallpaper(path))
        return kExitOk;
    if (path.empty())
        return Fail("cannot write the wallpaper page into the data folder");
    return Fail("cannot write '" + path + ".htm' or its files");
}

int RunBuildScreenSaver(const Args& args)
{
    if (WantsHelp(args)) {
        std::cout << kBuildScreenSaverHelp;
        return kExitOk;
    }
    Args plain;
    std::string templatePath, why;
    if (!ParseArguments(args, true, plain, templatePath, why))
        return UsageError(why, kBuildScreenSaverUsage);
    if (plain.size() != 2)
        return UsageError(plain.size() < 2 ? "build-screensaver needs the project file and a target"
                                           : "too many arguments",
                          kBuildScreenSaverUsage);
    CProject project;
    if (const int rc = LoadOrFail(project, plain[0]))
        return rc;
    if (project.BuildScreenSaver(plain[1], templatePath))
        return kExitOk;
    return BuildFailure(plain[1], templatePath.empty() ? ApplicationFile("GlowSaver.dat") : templatePath);
}

int RunInstallScreenSaver(const Args& args)
{
    if (WantsHelp(args)) {
        std::cout << kInstallScreenSaverHelp;
        return kExitOk;
    }
    Args plain;
    std::string templatePath, why;
    if (!ParseArguments(args, true, plain, templatePath, why))
        return UsageError(why, kInstallScreenSaverUsage);
    if (plain.empty() || plain.size() > 2)
        return UsageError(plain.empty() ? "install-screensaver needs the project file" : "too many arguments",
                          kInstallScreenSaverUsage);
    // XScreenSaver runs the program by its absolute path.
    const std::string target = plain.size() == 2 ? Absolute(plain[1]) : std::string();
    CProject project;
    if (const int rc = LoadOrFail(project, plain[0]))
        return rc;
    if (project.InstallScreenSaver(target, templatePath))
        return kExitOk;
    const std::string file = target.empty() ? JoinPath(GetEnvironment().GetSystemFolder(), "Glowpane.scr") : target;
    return BuildFailure(file, templatePath.empty() ? ApplicationFile("GlowSaver.dat") : templatePath);
}

int RunBuildInstaller(const Args& args)
{
    if (WantsHelp(args)) {
        std::cout << kBuildInstallerHelp;
        return kExitOk;
    }
    Args plain;
    std::string unused, why;
    if (!ParseArguments(args, false, plain, unused, why))
        return UsageError(why, kBuildInstallerUsage);
    if (plain.size() != 2)
        return UsageError(plain.size() < 2 ? "build-installer needs the project file and a target"
                                           : "too many arguments",
                          kBuildInstallerUsage);
    CProject project;
    if (const int rc = LoadOrFail(project, plain[0]))
        return rc;
    const std::string installerName = FieldText(project.Record().installerName);
    if (!installerName.empty() && !IsSafeFileName(installerName))
        return Fail("the installer name '" + installerName + "' is not a file name");
    if (project.BuildInstaller(plain[1]))
        return kExitOk;
    return BuildFailure(plain[1], ApplicationFile("GlowInst.dat"));
}
