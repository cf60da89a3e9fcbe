// ScratchFolder: one private folder per process, locked while its process lives, swept after.
#include "ScratchFolder.h"

#include "Environment.h"
#include "SafeFileName.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ScratchFolder {

namespace {

namespace fs = std::filesystem;

constexpr char kMakingPrefix[] = ".new-";  // a folder being made, renamed once locked
constexpr auto kUnlockedAge = std::chrono::hours(24);

struct Made {
    std::string root;    // the temporary folder
    std::string folder;  // the scratch folder
    int lockFd;          // the owner file, flock'ed
};

struct State {
    std::mutex lock;
    long owner = 0;  // the process that made the folders
    std::vector<Made> made;
    bool exitHook = false;
};

State& Shared()
{
    static State state;
    return state;
}

// Field 22 of /proc/<pid>/stat, counted after the command name's closing parenthesis.
unsigned long long StartTime(long pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return 0;
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::size_t pos = close + 1;
    for (int field = 3; field <= 22; ++field) {
        while (pos < line.size() && line[pos] == ' ')
            ++pos;
        const std::size_t end = line.find(' ', pos);
        if (field == 22)
            return std::strtoull(line.substr(pos, end - pos).c_str(), nullptr, 10);
        if (end == std::string::npos)
            return 0;
        pos = end;
    }
    return 0;
}

bool ParseName(const std::string& name, long& pid, unsigned long long& start)
{
    const std::size_t dot = name.find('.');
    if (dot == 0 || dot == std::string::npos || dot + 1 == name.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (i != dot && (name[i] < '0' || name[i] > '9'))
            return false;
    pid = std::strtol(name.substr(0, dot).c_str(), nullptr, 10);
    start = std::strtoull(name.substr(dot + 1).c_str(), nullptr, 10);
    return pid > 0;
}

// The owner file of folder, locked by us: -1 when its process lives (or it cannot be opened),
// -2 when the folder has none.
int TakeOwnerLock(const std::string& folder)
{
    const int fd = ::open(JoinPath(folder, kOwnerFile).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? -2 : -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool IsScratchName(const std::string& name)
{
    long pid = 0;
    unsigned long long start = 0;
    return ParseName(name, pid, start) || name.rfind(kMakingPrefix, 0) == 0;
}

void Sweep(const std::string& parent)
{
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!IsScratchName(name) || !it->is_directory(ec) || it->is_symlink(ec))
            continue;
        const std::string folder = it->path().string();
        const int fd = TakeOwnerLock(folder);
        if (fd == -1 || (fd == -2 && !IsStale(folder)))
            continue;
        std::error_code removed;
        fs::remove_all(it->path(), removed);  // holding the lock: no one else sweeps it meanwhile
        if (fd >= 0)
            ::close(fd);
    }
}

// Makes folder below parent with its owner file locked (lockFd); false with errno set.
bool MakeLocked(const std::string& parent, const std::string& folder, int& lockFd)
{
    std::string making = JoinPath(parent, std::string(kMakingPrefix) + "XXXXXX");
    if (!::mkdtemp(making.data()))
        return false;
    std::error_code ec;
    lockFd = ::open(JoinPath(making, kOwnerFile).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lockFd < 0 || ::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (lockFd >= 0)
            ::close(lockFd);
        fs::remove_all(making, ec);
        errno = error;
        return false;
    }
    if (::rename(making.c_str(), folder.c_str()) != 0) {
        // Left by an earlier process of the same id and start time: only possible after a
        // reboot of a machine whose /tmp survived (its lock is long gone). Start it empty.
        fs::remove_all(folder, ec);
        if (::rename(making.c_str(), folder.c_str()) != 0) {
            const int error = errno;
            ::close(lockFd);
            fs::remove_all(making, ec);
            errno = error;
            return false;
        }
    }
    return true;
}

void RemoveAtExit()
{
    if (const char* keep = std::getenv(kKeepVariable); keep && *keep)
        return;
    RemoveAll();
}

}  // namespace

std::string NameFor(long pid) { return std::to_string(pid) + "." + std::to_string(StartTime(pid)); }

bool IsStale(const std::string& path)
{
    if (!IsScratchName(fs::path(path).filename().string()))
        return false;
    const int fd = TakeOwnerLock(path);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (fd == -1)
        return false;
    // No owner file: an older version's folder, or one being made this instant (for the moment
    // between mkdtemp and the lock). Only what has not changed for a day goes.
    std::error_code ec;
    const fs::file_time_type changed = fs::last_write_time(path, ec);
    return !ec && fs::file_time_type::clock::now() - changed > kUnlockedAge;
}

std::string Path()
{
    const std::string temp = GetEnvironment().GetTempFolder();
    if (temp.empty()) {
        errno = ENOENT;
        return {};
    }
    State& state = Shared();
    std::lock_guard<std::mutex> guard(state.lock);
    const long self = static_cast<long>(::getpid());
    if (state.owner != self) {
        // A forked child starts afresh: its parent's folders (and their locks) are not its own.
        state.owner = self;
        for (const Made& made : state.made)
            if (made.lockFd >= 0)
                ::close(made.lockFd);
        state.made.clear();
    }
    for (Made& made : state.made) {
        if (made.root != temp)
            continue;
        struct stat st {};
        if (::stat(made.folder.c_str(), &st) == 0)
            return made.folder;
        // Something cleaned the temporary folder meanwhile: make the folder again.
        ::close(made.lockFd);
        made.lockFd = -1;
        const std::string parent = JoinPath(temp, kParent);
        if ((::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) || !MakeLocked(parent, made.folder, made.lockFd))
            return {};
        return made.folder;
    }

    const std::string parent = JoinPath(temp, kParent);
    if (::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st {};
    if (::lstat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        errno = ENOTDIR;
        return {};
    }
    Sweep(parent);
    const std::string folder = JoinPath(parent, NameFor(self));
    int lockFd = -1;
    if (!MakeLocked(parent, folder, lockFd))
        return {};
    state.made.push_back(Made{temp, folder, lockFd});
    if (!state.exitHook)
        state.exitHook = std::atexit(RemoveAtExit) == 0;
    return folder;
}

void RemoveAll()
{
    State& state = Shared();
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.owner != static_cast<long>(::getpid()))
        return;  // a forked child leaving through exit() must not take its parent's folders
    std::error_code ec;
    for (const Made& made : state.made) {
        fs::remove_all(made.folder, ec);
        if (made.lockFd >= 0)
            ::close(made.lockFd);
    }
    state.made.clear();
}

}  // namespace ScratchFolder
