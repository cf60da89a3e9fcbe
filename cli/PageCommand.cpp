// The page command of the tool: the project's page on standard output, for the given or the real screen.
#include "CliSupport.h"
#include "Commands.h"

#include "CliDisplay.h"
#include "CProject.h"
#include "CScreenMetrics.h"
#include "Environment.h"

#include <QGuiApplication>

#include <cstdio>
#include <iostream>
#include <memory>

namespace {

// Builds a project's page and writes it to standard output. RunPage first collects the options as
// text through TakeOption, then turns them into display metrics, loads the project, and lets a
// named or primary screen replace those metrics where the options allow it. The final metrics go
// into BuildPage together with two addresses from the environment. Usage mistakes in the numbers
// are reported before the project is loaded.
constexpr int kDefaultDpi = 96;             // without a screen: 96 dpi,
constexpr int kDefaultScreenHeight = 1080;  // a 1080-pixel screen and no task bar

const char kPageUsage[] =
    "glowpane page PROJECT.glw [--dpi N] [--screen-height N] [--work-area-height N] [--screen NAME]";
const char kPageHelp[] =
    "usage: glowpane page PROJECT.glw [--dpi N] [--screen-height N] [--work-area-height N] [--screen NAME]\n\n"
    "Writes the project's page to standard output, byte for byte. The screen metrics\n"
    "matter only for a caption: without options they are the primary screen's when a\n"
    "display is reachable, else 96 dpi and a 1080-pixel screen with no task bar (the\n"
    "work area is the whole screen). --screen NAME takes the metrics of that screen\n"
    "instead (the page set-wallpaper --screen NAME writes).\n";

// Splits the positional arguments from "--name VALUE" / "--name=VALUE" options.
bool TakeOption(const Args& args, std::size_t& i, const std::string& name, std::string& value)
{
    // Tests the argument at i against one option name. In the two-word form i moves on to the
    // value, so the caller's own ++i then steps past both words. A name with no value after it
    // returns false and ends up as an unexpected argument in RunPage.
    const std::string& a = args[i];
    if (a == name) {
        if (i + 1 >= args.size())
            return false;
        value = args[++i];
        return true;
    }
    // The "=" is part of the prefix, so --screen does not match --screen-height=900. For --dpi=120
    // the value starts at position 6 and is "120".
    if (a.rfind(name + "=", 0) == 0) {
        value = a.substr(name.size() + 1);
        return true;
    }
    return false;
}

}  // namespace

int RunPage(const Args& args)
{
    if (WantsHelp(args)) {
        std::cout << kPageHelp;
        return kExitOk;
    }
    std::string file;
    std::string dpi, screenHeight, workAreaHeight, screenName;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (TakeOption(args, i, "--screen", screenName))
            continue;
        if (TakeOption(args, i, "--dpi", dpi) || TakeOption(args, i, "--screen-height", screenHeight) ||
            TakeOption(args, i, "--work-area-height", workAreaHeight))
            continue;
        if (IsOption(args[i]) || !file.empty())
            return UsageError("unexpected argument '" + args[i] + "'", kPageUsage);
        file = args[i];
    }
    if (file.empty())
        return UsageError("page needs the project file", kPageUsage);

    DisplayMetrics metrics;
    long long n = 0;
    metrics.logPixelsY = kDefaultDpi;
    metrics.screenHeight = kDefaultScreenHeight;
    // An empty text means the option was not given, so "--dpi=" also leaves the default in place.
    if (!dpi.empty()) {
        if (!ParseInt(dpi, 1, 100000, n))
            return UsageError("--dpi needs a number from 1 to 100000", kPageUsage);
        metrics.logPixelsY = static_cast<int>(n);
    }
    if (!screenHeight.empty()) {
        if (!ParseInt(screenHeight, 0, 1000000, n))
            return UsageError("--screen-height needs a number from 0 to 1000000", kPageUsage);
        metrics.screenHeight = static_cast<int>(n);
    }
    // The work area follows the final screen height, so this must come after --screen-height is
    // applied. With --screen-height 900 it spans 0 to 900; adding --work-area-height 860 makes it
    // 0 to 860, and 901 is refused.
    metrics.workAreaTop = 0;
    metrics.workAreaBottom = metrics.screenHeight;
    if (!workAreaHeight.empty()) {
        if (!ParseInt(workAreaHeight, 0, metrics.screenHeight, n))
            return UsageError("--work-area-height needs a number from 0 to the screen height", kPageUsage);
        metrics.workAreaBottom = static_cast<int>(n);
    }

    CProject project;
    if (const int rc = LoadProject(project, file))
        return rc;
    // Held at function scope because Qt's screen data needs a living QGuiApplication while the
    // metrics are read below.
    std::unique_ptr<QGuiApplication> display;
    std::string screen, why;
    if (!screenName.empty()) {
        if (!dpi.empty() || !screenHeight.empty() || !workAreaHeight.empty())
            return UsageError("--screen takes the place of the other options", kPageUsage);
        if (!FindScreen(screenName, display, screen, why))
            return Fail("cannot build the page: " + why);
    }
    // A named screen wins. Otherwise a display is opened only when no metric option was given,
    // because OpenDisplay comes last in the condition. A single option such as --dpi 120 therefore
    // keeps the defaults for the rest, as does a display that cannot be opened.
    if (!screen.empty())
        metrics = CScreenMetrics::Named(QString::fromStdString(screen))->metrics;
    else if (dpi.empty() && screenHeight.empty() && workAreaHeight.empty() && (display = OpenDisplay()))
        metrics = CScreenMetrics::Primary();
    const PageSettings settings{metrics, GetEnvironment().GetCabinetAddress(), GetEnvironment().GetPluginAddress()};
    const int built = project.BuildPage(settings);
    if (!built)
        return Fail("cannot build the page: out of memory");
    const std::string page = project.GetPage();
    // Written by length with no newline added, so the output is exactly the page; a short write or
    // failed flush is an error.
    if (std::fwrite(page.data(), 1, page.size(), stdout) != page.size() || std::fflush(stdout) != 0)
        return Fail("cannot write to standard output");
    return kExitOk;
}
