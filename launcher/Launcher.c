/* Launcher: loads the Qt program carried inside this file from a memory file and runs its main. */
#define _GNU_SOURCE
#include "Launcher.h"
#include "LauncherElf.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <unistd.h>

/* The program object and how a missing runtime is reported: the template's carrier part. */
extern const unsigned char glow_program_begin[];
extern const unsigned char glow_program_end[];
extern const LauncherReportKind glow_launcher_report;

enum { kMaxNeeded = 64, kMaxReason = 512 };

/* The memory file's name, as /proc/PID/maps shows it; fixed, since the kernel takes at most 249
 * bytes and a program may be named anything. */
static const char kMemoryFileName[] = "glowpane-program";

/* dl_iterate_phdr callback: the offset in this program's file of the carried object (the first
 * object reported is the program itself). */
static int CarriedOffset(struct dl_phdr_info* info, size_t size, void* data)
{
    (void)size;
    const ElfW(Addr) at = (ElfW(Addr))glow_program_begin;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)* segment = &info->dlpi_phdr[i];
        const ElfW(Addr) begin = info->dlpi_addr + segment->p_vaddr;
        if (segment->p_type == PT_LOAD && at >= begin && at - begin < segment->p_filesz) {
            *(off_t*)data = (off_t)(segment->p_offset + (at - begin));
            break;
        }
    }
    return 1;
}

/* Copies the object from this program's file in the kernel (sendfile); 0 when that cannot be done. */
static int CopyFromOwnFile(int fd, size_t size)
{
    off_t offset = -1;
    dl_iterate_phdr(CarriedOffset, &offset);
    const int self = offset < 0 ? -1 : open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (self < 0)
        return 0;
    size_t left = size;
    while (left > 0) {
        const ssize_t sent = sendfile(fd, self, &offset, left);
        if (sent <= 0)
            break;
        left -= (size_t)sent;
    }
    close(self);
    return left == 0;
}

/* Writes the program object to a new memory file; -1 on failure. sendfile spares the page faults
 * of reading the object through this program's mapping (about 2 ms instead of 10 for 4 MB). */
static int ProgramFile(void)
{
    const int fd = memfd_create(kMemoryFileName, MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    const size_t size = (size_t)(glow_program_end - glow_program_begin);
    if (CopyFromOwnFile(fd, size))
        return fd;
    if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return -1;
    }
    const unsigned char* at = glow_program_begin;
    while (at < glow_program_end) {
        const ssize_t written = write(fd, at, (size_t)(glow_program_end - at));
        if (written <= 0) {
            close(fd);
            return -1;
        }
        at += written;
    }
    return fd;
}

/* The library a loader message is about: its text before the first ": ", without a folder. */
static void SonameOf(const char* message, char* out, size_t size)
{
    out[0] = '\0';
    const char* colon = message ? strstr(message, ": ") : NULL;
    if (!colon)
        return;
    const char* begin = message;
    for (const char* p = message; p < colon; ++p)
        if (*p == '/')
            begin = p + 1;
    const size_t len = (size_t)(colon - begin);
    if (len == 0 || len >= size)
        return;
    memcpy(out, begin, len);
    out[len] = '\0';
}

/* What the loader said after the library's name: the reason. */
static const char* ReasonOf(const char* message)
{
    const char* colon = message ? strstr(message, ": ") : NULL;
    return colon ? colon + 2 : (message ? message : "");
}

/* The libraries that could not be loaded, told apart: not there at all, or there but refused. */
typedef struct {
    char names[kMaxNeeded][256];
    char reasons[kMaxNeeded][kMaxReason];
    const char* missing[kMaxNeeded];
    LauncherBroken broken[kMaxNeeded];
    size_t missingCount, brokenCount;
} Failures;

/* Files the loader's message under missing or broken, once per library; fallback names the
 * library when the message does not. A message about the program itself (a symbol that none of
 * the installed libraries defines) is filed as broken with an empty name: the libraries are
 * there, but not the ones it was built for. */
static void Classify(Failures* f, const char* message, const char* fallback)
{
    const size_t slot = f->missingCount + f->brokenCount;
    if (slot >= kMaxNeeded)
        return;
    char* name = f->names[slot];
    name[0] = '\0';
    if (!message || strncmp(message, "/proc/self/fd/", 14) != 0)
        SonameOf(message, name, sizeof f->names[slot]);
    if (name[0] == '\0' && fallback)
        snprintf(name, sizeof f->names[slot], "%s", fallback);
    if (name[0] == '\0' && (!message || strncmp(message, "/proc/self/fd/", 14) != 0))
        return;
    for (size_t j = 0; j < f->missingCount; ++j)
        if (strcmp(f->missing[j], name) == 0)
            return;
    for (size_t j = 0; j < f->brokenCount; ++j)
        if (strcmp(f->broken[j].name, name) == 0)
            return;
    /* The loader says "No such file or directory" only for a library it cannot find. */
    if (message && strstr(message, "No such file or directory")) {
        f->missing[f->missingCount++] = name;
    } else {
        snprintf(f->reasons[slot], sizeof f->reasons[slot], "%s", ReasonOf(message));
        f->broken[f->brokenCount].name = name;
        f->broken[f->brokenCount].reason = f->reasons[slot];
        ++f->brokenCount;
    }
}

/* Tries each library the program needs on its own and reports the ones that cannot be loaded;
 * when each loads alone, the program's own loader message (detail) names the culprit. */
static void Diagnose(const char* program, const char* detail, int desktop)
{
    const char* needed[kMaxNeeded];
    const size_t count = LauncherElfNeeded(glow_program_begin, (size_t)(glow_program_end - glow_program_begin),
                                           needed, kMaxNeeded);
    static Failures f;
    for (size_t i = 0; i < count; ++i) {
        void* library = dlopen(needed[i], RTLD_LAZY | RTLD_LOCAL);
        if (library) {
            dlclose(library);
            continue;
        }
        /* The library itself, or one it needs in turn, is what the loader names. */
        Classify(&f, dlerror(), needed[i]);
    }
    if (f.missingCount + f.brokenCount == 0)
        Classify(&f, detail, NULL);
    LauncherReportKind kind = glow_launcher_report;
    if (kind == kReportQuiet && desktop)
        kind = kReportLog;
    LauncherReportMissing(kind, program, f.missing, f.missingCount, f.broken, f.brokenCount, detail);
}

int main(int argc, char** argv)
{
    const char* program = argc > 0 && argv[0] ? strrchr(argv[0], '/') : NULL;
    program = program ? program + 1 : (argc > 0 && argv[0] ? argv[0] : "glowpane");
    int desktop = 0;
    for (int i = 1; i < argc; ++i)
        desktop |= strcmp(argv[i], "--desktop") == 0;
    /* Whoever started us may have ignored SIGCHLD; the program (and the install below) wait for
     * their children, which an ignored SIGCHLD makes impossible. */
    signal(SIGCHLD, SIG_DFL);

    const int fd = ProgramFile();
    if (fd < 0) {
        fprintf(stderr, "%s: cannot start: no memory for the program\n", program);
        return kLauncherExitRuntimeMissing;
    }
    char path[64];
    snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    void* handle = dlopen(path, RTLD_LAZY | RTLD_GLOBAL);
    close(fd);  /* the loader's mappings keep the memory file */
    if (!handle) {
        char detail[1024];
        snprintf(detail, sizeof detail, "%s", dlerror());
        Diagnose(program, detail, desktop);
        /* The runtime was installed from the message window: start again, the same way. */
        char self[4096];
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n > 0) {
            self[n] = '\0';
            execv(self, argv);
        }
        perror(program);
        return kLauncherExitRuntimeMissing;
    }
    int (*entry)(int, char**) = (int (*)(int, char**))dlsym(handle, "main");
    if (!entry) {
        fprintf(stderr, "%s: cannot start: the program has no entry point\n", program);
        return kLauncherExitRuntimeMissing;
    }
    exit(entry(argc, argv));
}
