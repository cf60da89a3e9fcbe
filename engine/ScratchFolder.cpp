// ScratchFolder: one private folder per process, swept when its process has died.
#include "ScratchFolder.h"

#include "Environment.h"
#include "SafeFileName.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ScratchFolder {

namespace {

namespace fs = std::filesystem;

struct State {
    std::mutex lock;
    long owner = 0;                                         // the process that made the folders
    std::vector<std::pair<std::string, std::string>> made;  // (temporary folder, scratch folder)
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

void Sweep(const std::string& parent)
{
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (IsStale(name))
            fs::remove_all(it->path(), ec);
    }
}

void RemoveAtExit()
{
    if (const char* keep = std::getenv(kKeepVariable); keep && *keep)
        return;
    RemoveAll();
}

}  // namespace

std::string NameFor(long pid) { return std::to_string(pid) + "." + std::to_string(StartTime(pid)); }

bool IsStale(const std::string& name)
{
    long pid = 0;
    unsigned long long start = 0;
    if (!ParseName(name, pid, start))
        return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return true;
    // The id is in use: the folder is stale only when the process is a later one with that id.
    const unsigned long long now = StartTime(pid);
    return now != 0 && start != 0 && now != start;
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
        // A forked child starts afresh: its parent's folders are not its own.
        state.owner = self;
        state.made.clear();
    }
    for (const auto& [root, folder] : state.made) {
        if (root != temp)
            continue;
        // Something may have cleaned the temporary folder meanwhile: make the folder again.
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return {};
        return folder;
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
    if (::mkdir(folder.c_str(), 0700) != 0) {
        // Left by an earlier process of the same id and start time: only possible after a
        // reboot of a machine whose /tmp survived. Start it empty.
        if (errno != EEXIST)
            return {};
        std::error_code ec;
        fs::remove_all(folder, ec);
        if (::mkdir(folder.c_str(), 0700) != 0)
            return {};
    }
    state.made.emplace_back(temp, folder);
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
    for (const auto& [root, folder] : state.made)
        fs::remove_all(folder, ec);
    state.made.clear();
}

}  // namespace ScratchFolder
