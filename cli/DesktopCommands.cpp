// Control commands of the tool: desktop pause|resume|stop|status|disable, deactivate-screensaver, uninstall.
#include "CliDisplay.h"
#include "CliSupport.h"
#include "Commands.h"

#include "CDesktopControl.h"
#include "CInstallRecord.h"
#include "CPlasmaWallpaper.h"
#include "CProcessLauncher.h"
#include "CScreenSaverRegistration.h"
#include "CSettingsStore.h"
#include "CUninstallation.h"

#include <iostream>
#include <optional>
#include <string>

namespace {

// Carries out the commands that steer a running desktop, take the screensaver out of its
// configuration and remove an installation. Each command answers a help request first, then checks
// its arguments, and only then calls the engine class that does the work, turning the result into
// printed lines and an exit code. The desktop command sorts its actions in steps: battery, status,
// disable and stop are settled one after another, and what is left must be pause or resume, sent
// as a request to the running desktop. The uninstall command looks up the record and asks before
// it deletes.
const char kDesktopUsage[] = "glowpane desktop pause|resume|stop|status|disable [--screen NAME] | battery on|off";
const char kDeactivateUsage[] = "glowpane deactivate-screensaver";

const char kDesktopHelp[] =
    "usage: glowpane desktop pause|resume|stop|status|disable\n"
    "       glowpane desktop pause|resume|disable --screen NAME\n"
    "       glowpane desktop battery on|off\n\n"
    "Controls the live desktop of this user and display.\n"
    "  pause    stops the movie where it is (the desktop stays on the screen)\n"
    "  resume   lets it play again\n"
    "  stop     ends the desktop for this session (it starts again at the next login)\n"
    "  status   prints whether it runs, its mode (window, bottom window, Plasma wallpaper, still),\n"
    "           whether it is paused and why (user, hidden, locked, on battery), whether its\n"
    "           movie is replayed from a stored loop, shown as a still once it stopped, or plays\n"
    "           live and why, and its page; then one line for each screen with its size,\n"
    "           whether it is paused and why, its playback and its page\n"
    "  disable  ends it for good: removes its autostart and menu entries, forgets the page and\n"
    "           puts back the wallpaper setting a still wallpaper had replaced, while it still\n"
    "           holds the still (a picture chosen since stays, and disable says so)\n"
    "  --screen NAME\n"
    "           pause or resume that screen alone (resume without it resumes every screen);\n"
    "           disable forgets that screen's own page, which then shows the page for all\n"
    "           (NAME is the output name of the display settings and xrandr: HDMI-1, eDP-1)\n"
    "  battery on|off\n"
    "           whether the desktop pauses while the computer runs on battery (on at first);\n"
    "           a running desktop follows the change within a second\n";
const char kDeactivateHelp[] =
    "usage: glowpane deactivate-screensaver\n\n"
    "Takes the Glowpane screensaver out of ~/.xscreensaver: the file is given back as it was\n"
    "before Activate Screensaver, or, when it was changed since, only the Glowpane entry goes\n"
    "and the screensaver chosen before is chosen again.\n";

// The status's word for a pause reason, with why.
const char* PausedText(const QString& paused)
{
    // Any other text, the empty one included, reads as "no", so a new pause reason needs its own
    // branch here or it is shown as not paused.
    return paused == QLatin1String("user")      ? "yes (by request)"
        : paused == QLatin1String("hidden")     ? "yes (the desktop is covered)"
        : paused == QLatin1String("locked")     ? "yes (the session is locked)"
        : paused == QLatin1String("on battery") ? "yes (on battery)"
                                                : "no";
}

int Status()
{
    const CDesktopControl::Status status = CDesktopControl::QueryStatus();
    std::cout << "running: " << (status.running ? "yes" : "no") << '\n';
    if (!status.mode.isEmpty())
        std::cout << "mode: " << status.mode.toStdString() << '\n';
    // The pause state is printed only for a running desktop, while mode, playback and page appear
    // whenever they are filled in.
    if (status.running)
        std::cout << "paused: " << PausedText(status.paused) << '\n';
    if (!status.playback.isEmpty())
        std::cout << "playback: " << status.playback.toStdString() << '\n';
    if (!status.page.isEmpty())
        std::cout << "page: " << status.page.toStdString() << '\n';
    for (const CDesktopControl::ScreenStatus& screen : status.screens) {
        std::cout << "screen " << screen.name.toStdString() << ": ";
        // Size, pause and playback are left out when no desktop runs, so the line shrinks to, for
        // example, "screen eDP-1: page: none".
        if (status.running)
            std::cout << screen.width << 'x' << screen.height << ", paused: " << PausedText(screen.paused)
                      << ", playback: " << (screen.playback.isEmpty() ? "none" : screen.playback.toStdString()) << ", ";
        std::cout << "page: " << (screen.page.isEmpty() ? "none" : screen.page.toStdString()) << '\n';
    }
    return kExitOk;
}

}  // namespace

int RunDesktop(const Args& args)
{
    if (WantsHelp(args)) {
        std::cout << kDesktopHelp;
        return kExitOk;
    }
    // Handled before the screen option is taken out, so "battery on --screen eDP-1" counts four
    // arguments and ends as a usage error.
    if (!args.empty() && args[0] == "battery") {
        if (args.size() != 2 || (args[1] != "on" && args[1] != "off"))
            return UsageError("battery needs on or off", kDesktopUsage);
        // This stored setting decides the exit code; the copy for Plasma below is written only
        // after it has been saved.
        if (!CSettingsStore().SetPauseOnBattery(args[1] == "on"))
            return Fail("cannot write the setting");
        if (CPlasmaWallpaper::ShellRunning())  // Plasma's wallpaper keeps its own copy
            CPlasmaWallpaper::WriteSwitch(QStringLiteral("PauseOnBattery"), args[1] == "on", nullptr);
        return kExitOk;
    }
    // TakeScreenOption erases what it finds, so it works on a copy. What remains must be exactly
    // the action, wherever the option stood: "--screen eDP-1 pause" and "pause --screen eDP-1"
    // come out the same.
    Args rest = args;
    std::string screen;
    bool forScreen = false;
    if (!TakeScreenOption(rest, screen, &forScreen))
        return UsageError("--screen needs a screen's name", kDesktopUsage);
    if (rest.size() != 1)
        return UsageError(rest.empty() ? "desktop needs an action" : "too many arguments", kDesktopUsage);
    const std::string& action = rest[0];
    // An unknown action combined with --screen also ends here, before the check for unknown
    // actions further down.
    if (forScreen && action != "pause" && action != "resume" && action != "disable")
        return UsageError("--screen goes with pause, resume or disable", kDesktopUsage);
    if (action == "status")
        return Status();
    // The form for one screen has to be tested before the plain "disable" below, which would
    // otherwise end the whole desktop although a screen was named.
    if (action == "disable" && forScreen) {
        CProcessLauncher launcher;
        QString why;
        QStringList notes;
        const bool disabled = CDesktopControl::DisableScreen(launcher, QString::fromStdString(screen), &why, &notes);
        // Notes are printed before the result is looked at, so they reach the user when disabling
        // fails too. They go to standard output, the failure itself to standard error.
        for (const QString& note : notes)
            std::cout << note.toStdString() << '\n';
        if (disabled)
            return kExitOk;
        return Fail("cannot disable the page of screen " + screen + ": " + why.toStdString());
    }
    if (action == "disable") {
        CProcessLauncher launcher;
        QString why;
        QStringList notes;
        const bool disabled = CDesktopControl::Disable(launcher, &why, &notes);
        for (const QString& note : notes)
            std::cout << note.toStdString() << '\n';
        if (disabled)
            return kExitOk;
        return Fail("cannot disable the desktop: " + why.toStdString());
    }
    if (action == "stop") {
        CDesktopControl::StopAll();  // every desktop of the user; none running is nothing to stop
        return kExitOk;
    }
    // By now only pause, resume and unknown words are left; the null pointer marks the unknown
    // ones, which are refused before anything is sent.
    const char* request = action == "pause" ? CDesktopControl::kPauseRequest
        : action == "resume"                ? CDesktopControl::kResumeRequest
                                            : nullptr;
    if (!request)
        return UsageError("unknown action '" + action + "'", kDesktopUsage);
    QString answer;
    if (forScreen) {
        const QString name = QString::fromStdString(screen);
        // A false from Send is reported as no running desktop. A true is not yet success: the
        // desktop may have answered that it does not know the screen, so the start of the answer
        // is compared as well.
        if (!CDesktopControl::Send(CDesktopControl::ScreenRequest(name, QString::fromLatin1(request)), &answer))
            return Fail("cannot " + action + " screen " + screen + ": no desktop is running");
        if (answer.startsWith(QLatin1String(CDesktopControl::kUnknownScreenAnswer)))
            return Fail("cannot " + action + " screen " + screen + ": " + answer.toStdString());
        return kExitOk;
    }
    // The running desktop program is asked first; only when the request does not get through is
    // Plasma's wallpaper tried.
    if (CDesktopControl::Send(QString::fromLatin1(request)))
        return kExitOk;
    // Under Plasma the page is Plasma's wallpaper, paused through its settings.
    QString why;
    if (CPlasmaWallpaper::ShellRunning()) {
        // One switch serves both actions: pause writes true and resume writes false.
        if (CPlasmaWallpaper::WriteSwitch(QStringLiteral("Paused"), action == "pause", &why))
            return kExitOk;
        return Fail("cannot " + action + " the desktop: " + why.toStdString());
    }
    return Fail("cannot " + action + " the desktop: no desktop is running");
}

int RunDeactivateScreenSaver(const Args& args)
{
    if (WantsHelp(args)) {
        std::cout << kDeactivateHelp;
        return kExitOk;
    }
    // The command takes no arguments besides the help options, so anything else is refused before
    // the configuration is touched.
    if (!args.empty())
        return UsageError("too many arguments", kDeactivateUsage);
    QString why;
    if (CScreenSaverRegistration::Deactivate(&why))
        return kExitOk;
    return Fail("cannot deactivate the screensaver: " + why.toStdString());
}

int RunUninstall(const Args& args)
{
    static const char kUsage[] = "glowpane uninstall NAME [--yes]";
    if (WantsHelp(args)) {
        std::cout << "usage: " << kUsage << "\n\n"
                  << "Removes what the installer NAME installed, as its \"Remove NAME\" menu entry does:\n"
                     "takes back the wallpaper and the screensaver it activated (another installation's stay)\n"
                     "and deletes the files it wrote while they hold what it wrote, nothing else. Asks\n"
                     "first unless --yes is given.\n";
        return kExitOk;
    }
    // --yes is accepted only as the second argument. "uninstall --yes NAME" fails because its
    // first argument is an option, and "uninstall NAME other" because two arguments are allowed
    // only with --yes.
    const bool yes = args.size() == 2 && args[1] == "--yes";
    if (args.empty() || (args.size() != 1 && !yes) || IsOption(args[0]))
        return UsageError(args.empty() ? "uninstall needs the installer's name" : "unexpected arguments", kUsage);
    const QString name = QString::fromStdString(args[0]);
    // The record is looked up before the question, so a name without one fails at once, and the
    // summary and file list shown to the user come from that record.
    const std::optional<CInstallRecord::Contents> contents = CUninstallation::Find(name);
    if (!contents)
        return Fail("cannot remove '" + args[0] + "': nothing is recorded as installed by it");
    if (!yes) {
        std::cout << "Remove " << args[0] << "? It " << CUninstallation::Summary(*contents).toStdString() << ":\n";
        for (const QString& file : contents->FilePaths())
            std::cout << "  " << file.toStdString() << '\n';
        std::cout << "[y/N] " << std::flush;
        std::string answer;
        // End of input counts as a refusal, as does any answer other than "y", "Y" or "yes", so a
        // script without input removes nothing unless it passes --yes. Declining is no failure and
        // returns kExitOk.
        if (!std::getline(std::cin, answer) || (answer != "y" && answer != "Y" && answer != "yes"))
            return kExitOk;
    }
    // Declared before the uninstallation that is constructed with it, and so destroyed after it.
    CProcessLauncher launcher;
    CUninstallation uninstallation(launcher);
    const bool removed = uninstallation.Run(name);
    // The notes are printed whether or not the removal succeeded, ahead of the closing line or the
    // error.
    for (const QString& note : uninstallation.Notes())
        std::cout << note.toStdString() << '\n';
    if (removed) {
        std::cout << "Removed " << args[0] << ".\n";
        return kExitOk;
    }
    return Fail("cannot remove '" + args[0] + "': " + uninstallation.Why().toStdString());
}
