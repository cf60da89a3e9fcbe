/* LauncherReport: the message about a missing runtime, on standard error, in the system log or in a window. */
#define _GNU_SOURCE
#include "Launcher.h"
#include "LauncherSystem.h"
#include "LauncherWindow.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

/* Builds the text about a missing or unloadable runtime and delivers it by the requested route.
   Missing names, broken libraries and the install command become rows of one static text table.
   Its rows go to standard error first, then optionally to the system log or a window. The window
   can lead to a pkexec install. A successful install is the sole way back to the caller; the other
   paths end the process with the runtime-missing exit code. */
enum { kMaxLines = 10, kLineSize = 600, kMaxBrokenLines = 3 };

/* Runs the install through pkexec and waits; 1 when it succeeded. */
static int RunInstall(const LauncherInstall* install)
{
    const pid_t child = fork();
    if (child < 0)
        return 0;
    /* execvp returns only when it fails. _exit then ends the child without flushing the stdio
       buffers copied from the parent, and status 127 makes the parent see a failed install. */
    if (child == 0) {
        execvp(install->argv[0], (char* const*)install->argv);
        _exit(127);
    }
    int status = 0;
    /* A signal can interrupt the wait while the install is still running, so EINTR means waiting
       again. */
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return 0;  /* no child to wait for: its outcome is unknown */
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void LauncherReportMissing(LauncherReportKind kind, const char* program, const char* const* missing,
                           size_t count, const LauncherBroken* broken, size_t brokenCount, const char* detail)
{
    /* Only what is not there is offered for installation: what is there already would be
     * "installed" again and still not load. */
    LauncherInstall install;
    /* The zeroed state matters when the lookup below is skipped: the empty command selects other
       advice and canRun 0 keeps the Install button away. */
    memset(&install, 0, sizeof install);
    if (count || !brokenCount)
        LauncherInstallFor(NULL, missing, count, &install);

    /* At most 7 of the 10 rows are used: one headline, three broken libraries, two lines of advice
       and one for a failed install. Recheck this sum before adding a line. */
    static char text[kMaxLines][kLineSize];
    size_t lines = 0;
    char names[400] = "";
    for (size_t i = 0; i < count; ++i) {
        /* The size passed to strncat is the room left, less one for the NUL, so a long list is cut
           off instead of overflowing. */
        if (i)
            strncat(names, ", ", sizeof names - strlen(names) - 1);
        strncat(names, missing[i], sizeof names - strlen(names) - 1);
    }
    if (count)
        snprintf(text[lines++], kLineSize, "cannot start: the Qt 6 WebEngine runtime is missing (%s).", names);
    else if (brokenCount)
        snprintf(text[lines++], kLineSize, "cannot start: the Qt 6 WebEngine runtime is installed but cannot be loaded.");
    else
        snprintf(text[lines++], kLineSize, "cannot start: the Qt 6 WebEngine runtime cannot be loaded.");
    for (size_t i = 0; i < brokenCount && i < kMaxBrokenLines; ++i) {
        /* An empty name marks a mismatch that is not tied to one library, so the reason stands
           alone. */
        if (broken[i].name[0])
            snprintf(text[lines++], kLineSize, "%s is installed but cannot be loaded: %s", broken[i].name, broken[i].reason);
        else
            snprintf(text[lines++], kLineSize, "The installed Qt 6 libraries do not match this program: %s", broken[i].reason);
    }
    if (brokenCount && !count) {
        snprintf(text[lines++], kLineSize, "Update or reinstall it with your distribution's package tool,");
        snprintf(text[lines++], kLineSize, "so that it matches the Qt 6 this program was built for, then start %s again.", program);
    } else if (install.command[0]) {
        snprintf(text[lines++], kLineSize, "On %s, this command installs it:", install.name);
        snprintf(text[lines++], kLineSize, "    %s", install.command);
    } else {
        snprintf(text[lines++], kLineSize, "Install the packages of your distribution that provide %s",
                 count ? names : "Qt 6 WebEngine (libQt6WebEngineWidgets.so.6)");
        snprintf(text[lines++], kLineSize, "and Qt 6 SVG (libQt6Svg.so.6), then start %s again.", program);
    }

    fprintf(stderr, "%s: %s\n", program, text[0]);
    for (size_t i = 1; i < lines; ++i)
        fprintf(stderr, "%s: %s\n", program, text[i]);
    if (detail && *detail)
        fprintf(stderr, "%s: (the loader said: %s)\n", program, detail);

    if (kind == kReportLog) {
        openlog(program, LOG_PID, LOG_USER);
        syslog(LOG_ERR, "%s %s", text[0], install.command[0] ? install.command : "");
        closelog();
    }
    if (kind != kReportWindow)
        exit(kLauncherExitRuntimeMissing);

    /* In the window the first line names the program; the title does as well. */
    static char head[kLineSize + 256];
    snprintf(head, sizeof head, "%s %s", program, text[0]);
    const char* shown[kMaxLines];
    shown[0] = head;
    /* These pointers lead into text, so a row added later also needs its own entry in shown. */
    for (size_t i = 1; i < lines; ++i)
        shown[i] = text[i];
    LauncherWindowResult result = LauncherShowWindow(program, shown, lines, install.canRun);
    if (result == kWindowInstall) {
        if (RunInstall(&install))
            return;  /* the caller starts the program again */
        /* The second window is shown without Install, so a failed install cannot loop. */
        snprintf(text[lines++], kLineSize, "The installation did not finish.");
        fprintf(stderr, "%s: %s\n", program, text[lines - 1]);
        shown[lines - 1] = text[lines - 1];
        LauncherShowWindow(program, shown, lines, 0);
    }
    exit(kLauncherExitRuntimeMissing);
}
