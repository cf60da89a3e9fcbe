/* LauncherSystem: the distribution family from os-release's ID and ID_LIKE, and its packages. */
#define _GNU_SOURCE
#include "LauncherSystem.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* One family of distributions: how it is named in ID/ID_LIKE, its tool and package names. */
typedef struct {
    const char* name;
    const char* ids[6];          /* ID or ID_LIKE words; a word containing "suse" also matches suse */
    const char* shown;           /* the command a person types, without the packages */
    const char* tool;            /* the package tool that must be on the PATH */
    const char* unattended[6];   /* the same command without questions, for pkexec */
    const char* runtime[6];      /* the Qt 6 WebEngine runtime (pulls in the rest of Qt) */
    const char* x11;             /* libX11.so.6 */
    const char* xss;             /* libXss.so.1 */
} Family;

static const Family kFamilies[] = {
    {"Debian or Ubuntu", {"debian", "ubuntu"}, "sudo apt install", "apt-get",
     {"apt-get", "install", "-y"},
     {"libqt6webenginewidgets6", "libqt6webenginecore6-bin", "libqt6svg6", "qt6-qpa-plugins"},
     "libx11-6", "libxss1"},
    {"Fedora", {"fedora", "rhel", "centos"}, "sudo dnf install", "dnf",
     {"dnf", "install", "-y"}, {"qt6-qtwebengine", "qt6-qtsvg"}, "libX11", "libXScrnSaver"},
    {"Arch Linux", {"arch", "archlinux"}, "sudo pacman -S --needed", "pacman",
     {"pacman", "-S", "--needed", "--noconfirm"}, {"qt6-webengine", "qt6-svg"}, "libx11", "libxss"},
    {"openSUSE", {"opensuse", "suse", "sles"}, "sudo zypper install", "zypper",
     {"zypper", "--non-interactive", "install"}, {"libQt6WebEngineWidgets6", "libQt6Svg6"}, "libX11-6", "libXss1"},
};

/* The value of KEY= in an os-release file, quotes removed; empty when absent. */
static void ReleaseValue(FILE* file, const char* key, char* out, size_t size)
{
    char line[512];
    const size_t keyLen = strlen(key);
    out[0] = '\0';
    rewind(file);
    while (fgets(line, sizeof line, file)) {
        if (strncmp(line, key, keyLen) != 0 || line[keyLen] != '=')
            continue;
        const char* value = line + keyLen + 1;
        size_t n = 0;
        for (; *value && *value != '\n' && n + 1 < size; ++value)
            if (*value != '"' && *value != '\'')
                out[n++] = *value;
        out[n] = '\0';
        return;
    }
}

static int WordMatches(const Family* family, const char* word)
{
    for (size_t i = 0; i < sizeof family->ids / sizeof family->ids[0] && family->ids[i]; ++i)
        if (strcmp(word, family->ids[i]) == 0)
            return 1;
    return strcmp(family->ids[0], "opensuse") == 0 && strstr(word, "suse") != NULL;
}

/* The family whose word comes first in "ID ID_LIKE..."; NULL when none matches. */
static const Family* FamilyOf(const char* osRelease)
{
    FILE* file = osRelease ? fopen(osRelease, "r") : fopen("/etc/os-release", "r");
    if (!file && !osRelease)
        file = fopen("/usr/lib/os-release", "r");
    if (!file)
        return NULL;
    char words[512], like[400];
    ReleaseValue(file, "ID", words, 100);
    ReleaseValue(file, "ID_LIKE", like, sizeof like);
    fclose(file);
    strcat(words, " ");
    strcat(words, like);
    char* save = NULL;
    for (char* word = strtok_r(words, " \t", &save); word; word = strtok_r(NULL, " \t", &save))
        for (size_t i = 0; i < sizeof kFamilies / sizeof kFamilies[0]; ++i)
            if (WordMatches(&kFamilies[i], word))
                return &kFamilies[i];
    return NULL;
}

int LauncherOnPath(const char* program)
{
    const char* path = getenv("PATH");
    char folders[4096];
    snprintf(folders, sizeof folders, "%s", path && *path ? path : "/usr/local/bin:/usr/bin:/bin");
    char* save = NULL;
    for (char* folder = strtok_r(folders, ":", &save); folder; folder = strtok_r(NULL, ":", &save)) {
        char file[4200];
        snprintf(file, sizeof file, "%s/%s", folder, program);
        if (access(file, X_OK) == 0)
            return 1;
    }
    return 0;
}

static void Append(LauncherInstall* install, size_t* argc, const char* package)
{
    for (size_t i = 0; i < *argc; ++i)
        if (strcmp(install->argv[i], package) == 0)
            return;
    if (*argc + 1 >= kLauncherMaxArgs)
        return;
    install->argv[(*argc)++] = package;
    install->argv[*argc] = NULL;
    strncat(install->command, " ", sizeof install->command - strlen(install->command) - 1);
    strncat(install->command, package, sizeof install->command - strlen(install->command) - 1);
}

void LauncherInstallFor(const char* osRelease, const char* const* missing, size_t count, LauncherInstall* install)
{
    memset(install, 0, sizeof *install);
    const Family* family = FamilyOf(osRelease);
    if (!family)
        return;
    install->name = family->name;
    snprintf(install->command, sizeof install->command, "%s", family->shown);
    size_t argc = 0;
    install->argv[argc++] = "pkexec";
    for (size_t i = 0; i < sizeof family->unattended / sizeof family->unattended[0] && family->unattended[i]; ++i)
        install->argv[argc++] = family->unattended[i];
    /* Without a library name the loader's failure is still the runtime's: install all of it. */
    int runtime = count == 0;
    for (size_t i = 0; i < count; ++i) {
        if (strncmp(missing[i], "libX11.so", 9) == 0)
            Append(install, &argc, family->x11);
        else if (strncmp(missing[i], "libXss.so", 9) == 0)
            Append(install, &argc, family->xss);
        else
            runtime = 1;
    }
    for (size_t i = 0; runtime && i < sizeof family->runtime / sizeof family->runtime[0] && family->runtime[i]; ++i)
        Append(install, &argc, family->runtime[i]);
    install->canRun = LauncherOnPath("pkexec") && LauncherOnPath(family->tool);
}
