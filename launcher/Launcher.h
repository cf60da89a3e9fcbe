/* Launcher: the start of the installer and screensaver templates, which needs the C library only.
 *
 * A template is this small program with the Qt program carried inside it as a shared object.
 * The launcher writes that object to a memory file and loads it with the dynamic loader, then
 * calls its main. The process stays the launcher's: /proc/self/exe is still the .run or .scr
 * file, so the program finds its package (appended after the whole launcher file) and its
 * application folder exactly as it would if it had been started directly. When the object
 * cannot be loaded, the launcher names the missing libraries and the command that installs
 * them, and exits with kLauncherExitRuntimeMissing.
 *
 * Loading the object into this process, rather than executing a program from the memory file,
 * keeps everything that looks at the process as it was: its executable, its name in ps and
 * pgrep, the path the desktop's autostart and XScreenSaver see. The cost is one copy of the
 * object (about 4 MB) into memory per start, a few milliseconds. */
#ifndef GLOW_LAUNCHER_H
#define GLOW_LAUNCHER_H

#include <stddef.h>

/* The exit status when the runtime libraries cannot be loaded (EX_UNAVAILABLE of sysexits.h). */
enum { kLauncherExitRuntimeMissing = 69 };

/* How the program reports a missing runtime. */
typedef enum {
    kReportWindow,  /* standard error, and a message window when a display is there (installer) */
    kReportQuiet,   /* standard error only (screensaver) */
    kReportLog      /* standard error and the system log (the live desktop) */
} LauncherReportKind;

/* A library that is there but that the loader refuses (another version, damaged), and why; an
 * empty name when the loader named none (a symbol the installed libraries do not define). */
typedef struct {
    const char* name;
    const char* reason;
} LauncherBroken;

/* Reports the libraries that could not be loaded: missing holds count sonames that are not
 * there, broken brokenCount that are there but cannot be loaded (both may be empty when the
 * loader's message names none); detail is the loader's own message. Only the missing ones are
 * offered for installation. Returns only when the user installed the runtime from the message
 * window (the caller then starts again); otherwise exits. */
void LauncherReportMissing(LauncherReportKind kind, const char* program, const char* const* missing, size_t count,
                           const LauncherBroken* broken, size_t brokenCount, const char* detail);

#endif
