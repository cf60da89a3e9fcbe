/* LauncherSystem: the distribution (from os-release) and the command that installs the runtime. */
#ifndef GLOW_LAUNCHER_SYSTEM_H
#define GLOW_LAUNCHER_SYSTEM_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { kLauncherMaxArgs = 24 };

typedef struct {
    const char* name;                  /* "Debian or Ubuntu", ...; NULL when not known */
    char command[512];                 /* "sudo apt install ..."; empty when not known */
    const char* argv[kLauncherMaxArgs];/* the same install, non-interactive, for pkexec; NULL-ended */
    int canRun;                        /* pkexec and the package tool are both on the PATH */
} LauncherInstall;

/* Fills install for the distribution that osRelease (an os-release file) describes and the
 * libraries in missing. A NULL osRelease reads /etc/os-release, then /usr/lib/os-release. */
void LauncherInstallFor(const char* osRelease, const char* const* missing, size_t count, LauncherInstall* install);

/* Whether program (a bare name) is an executable file in a folder of PATH. */
int LauncherOnPath(const char* program);

#ifdef __cplusplus
}
#endif

#endif
