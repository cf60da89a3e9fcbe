// Project commands of the tool: new, info and set.
#include "CliSupport.h"
#include "Commands.h"

#include "CProject.h"
#include "ProgramFile.h"
#include "ProjectJson.h"
#include "ProjectSetters.h"

#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Creates, prints and changes project files. RunNew fills an empty CProject with defaults and
// saves it, RunInfo loads one and prints its record as JSON, and RunSet loads one, applies a list
// of setters and saves it back. The three share the same opening steps: answer a help request,
// check the argument count, then touch the project. In RunSet the whole command line is parsed
// before loading, and saving comes after the last setter has succeeded.
constexpr int kDefaultDpi = 96;  // a new project's caption font is sized for 96 dpi

const char kNewUsage[] = "glowpane new PROJECT.glw";
const char kInfoUsage[] = "glowpane info PROJECT.glw";
const char kSetUsage[] = "glowpane set PROJECT.glw KEY=VALUE...";

const char kNewHelp[] =
    "usage: glowpane new PROJECT.glw\n\n"
    "Writes a new project: background colour 0x770000, white 9-point Verdana caption\n"
    "font (at 96 dpi), movie full screen, the default movie Glowpane.swf of the tool's\n"
    "folder when it is there. The project is named after the file. An existing file\n"
    "is replaced.\n";
const char kInfoHelp[] =
    "usage: glowpane info PROJECT.glw\n\n"
    "Prints the project record as JSON, one key per field. Colours are written as\n"
    "\"0xBBGGRR\" strings; the blob sizes tell which of movie and pictures are present.\n";
// The limits quoted here are plain text; the ones enforced stand in the table behind Setters(), so
// a change to one needs the same change in the other.
const char kSetHelp[] =
    "usage: glowpane set PROJECT.glw KEY=VALUE...\n\n"
    "Changes the project and saves it. Values that do not fit their field are refused\n"
    "and nothing is saved.\n\n"
    "  movie=FILE               the Flash movie (empty value: remove the movie)\n"
    "  background=FILE          the background picture (empty value: remove it)\n"
    "  preview=FILE             the preview picture\n"
    "                           (picture extensions: at most 9 characters, dot included)\n"
    "  position=N               0 full screen, 1-9 anchors (top left ... bottom right), 10 custom\n"
    "  text-position=N          0 caption at the top, 1 at the bottom\n"
    "  background-colour=0xBBGGRR\n"
    "  text-colour=0xBBGGRR     colours as 0xBBGGRR (red in the low byte) or decimal\n"
    "  caption=TEXT             at most 599 bytes; line breaks are stored as CR LF\n"
    "  custom=L,T,W,H           CSS lengths of the custom rectangle, at most 9 characters each\n"
    "  font-face=NAME           at most 31 characters\n"
    "  font-height=N            LOGFONT height (negative: character height in pixels)\n"
    "  font-weight=N            0-1000 (above 400 is bold)\n"
    "  italic=0|1  underline=0|1  strike-out=0|1\n"
    "  installer-name=TEXT      at most 100 characters\n"
    "  installer-info=TEXT      at most 100 characters\n"
    "  installer-folder=PATH    at most 599 characters\n"
    "  use-windows-folder=0|1\n"
    "  copyright=TEXT           at most 49 characters\n"
    "  wallpaper-state=0|1|2    0 enabled, 1 unchecked, 2 hidden\n"
    "  screensaver-state=0|1|2\n"
    "  installer-info-set=0|1\n";

// The folder of the running program.
std::string ApplicationFolder()
{
    return ProgramFolder();
}

}  // namespace

int RunNew(const Args& args)
{
    if (WantsHelp(args)) {
        std::cout << kNewHelp;
        return kExitOk;
    }
    // The size test comes first, so args[0] is read only when there is exactly one argument.
    if (args.size() != 1 || IsOption(args[0]))
        return UsageError(args.empty() ? "new needs the project file" : "new takes one project file", kNewUsage);
    CProject project;
    SetNewProjectDefaults(project, ApplicationFolder(), kDefaultDpi);
    if (!project.Save(args[0]))
        return Fail("cannot write '" + args[0] + "'", project.GetError());
    return kExitOk;
}

int RunInfo(const Args& args)
{
    if (WantsHelp(args)) {
        std::cout << kInfoHelp;
        return kExitOk;
    }
    if (args.size() != 1 || IsOption(args[0]))
        return UsageError(args.empty() ? "info needs the project file" : "info takes one project file", kInfoUsage);
    CProject project;
    if (const int rc = LoadProject(project, args[0]))
        return rc;
    PrintInfo(project.Record(), std::cout);
    // The stream stays in its failed state after an earlier write error, so testing it once after
    // the flush covers the whole output.
    return std::cout.flush() ? kExitOk : Fail("cannot write to standard output");
}

int RunSet(const Args& args)
{
    if (WantsHelp(args)) {
        std::cout << kSetHelp;
        return kExitOk;
    }
    if (args.size() < 2 || IsOption(args[0]))
        return UsageError("set needs the project file and at least one KEY=VALUE", kSetUsage);
    // Check every pair's form before touching the project.
    std::vector<std::pair<const Setter*, std::string>> changes;
    // Runs parallel to changes: keys[i] names the key of changes[i] for the error message.
    std::vector<std::string> keys;
    for (std::size_t i = 1; i < args.size(); ++i) {
        // Splits at the first "=", so the value may contain more of them: caption=a=b gives key
        // "caption" and value "a=b". With nothing after the sign, as in movie=, the value is
        // empty, which some setters take as a request to remove.
        const std::size_t eq = args[i].find('=');
        if (eq == std::string::npos)
            return UsageError("'" + args[i] + "' is not KEY=VALUE", kSetUsage);
        const std::string key = args[i].substr(0, eq);
        const Setter* setter = nullptr;
        // The pointer stays valid after the loop because Setters() returns a reference to a static
        // table. The scan runs to the end, which relies on a key appearing once in that table.
        for (const auto& s : Setters())
            if (s.first == key)
                setter = &s.second;
        if (!setter)
            return UsageError("unknown key '" + key + "' (see 'glowpane set --help')", kSetUsage);
        changes.emplace_back(setter, args[i].substr(eq + 1));
        keys.push_back(key);
    }
    CProject project;
    if (const int rc = LoadProject(project, args[0]))
        return rc;
    // Setters run in command-line order on the project in memory, so for a repeated plain field
    // the last value wins. The first refusal returns before Save and drops the earlier changes
    // with it: font-weight=2000 gives "font-weight: '2000' is not a number from 0 to 1000; nothing
    // was saved".
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const std::string why = (*changes[i].first)(project, changes[i].second);
        if (!why.empty())
            return Fail(keys[i] + ": " + why + "; nothing was saved");
    }
    if (!project.Save(args[0]))
        return Fail("cannot write '" + args[0] + "' (the file is unchanged)", project.GetError());
    return kExitOk;
}

