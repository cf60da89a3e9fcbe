// ScratchFolder: one private folder per process, removed at a normal end, swept once its process died.
#include "ExportTestSupport.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// A process id that no process has any more.
pid_t DeadPid()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Runs body in a child process and returns its exit status (-1 when it did not exit).
template <typename Body>
int InChild(Body body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        std::exit(0);  // a normal end: exit handlers run
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(ScratchFolderTest, OnePrivateFolderPerProcessBelowTheTemporaryFolder)
{
    TestFolder root;
    RecordingEnvironment env(root.Path());
    const std::string folder = ScratchFolder::Path();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder, env.tempFolder + "/Glowpane/" + ScratchFolder::NameFor(::getpid()));
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ScratchFolder::Path(), folder) << "the same folder for the rest of the process";

    // A child process gets a folder of its own, gone when it ends normally.
    std::string childFolder;
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    EXPECT_EQ(InChild([&] {
                  const std::string own = ScratchFolder::Path();
                  [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], own.data(), own.size());
                  ::close(pipeFds[1]);
              }),
              0);
    ::close(pipeFds[1]);
    char buffer[4096];
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    ::close(pipeFds[0]);
    ASSERT_GT(n, 0);
    childFolder.assign(buffer, static_cast<std::size_t>(n));
    EXPECT_NE(childFolder, folder);
    EXPECT_FALSE(fs::exists(childFolder)) << "removed at the child's normal end";
    EXPECT_TRUE(fs::exists(folder)) << "the child did not take its parent's folder";

    ScratchFolder::RemoveAll();
    EXPECT_FALSE(fs::exists(folder));
}

namespace {

// Starts command (argv) holding an flock on file through descriptor 9; its pid once the lock is
// held, -1 when it could not be started or did not take the lock within ten seconds.
pid_t HoldLock(const std::string& file, std::vector<std::string> command)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT, 0600);
        if (fd < 0 || ::dup2(fd, 9) < 0 || ::flock(9, LOCK_EX) != 0)
            ::_exit(126);
        std::vector<char*> argv;
        for (std::string& word : command)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    for (int i = 0; child > 0 && i < 1000; ++i) {
        const int fd = ::open(file.c_str(), O_RDONLY);
        const bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (fd >= 0)
            ::close(fd);
        if (held)
            return child;
        if (::waitpid(child, nullptr, WNOHANG) == child)
            return -1;
        ::usleep(10000);
    }
    return -1;
}

void Stop(pid_t pid)
{
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

}  // namespace

TEST(ScratchFolderTest, TheFirstUseSweepsOnlyFoldersWhoseOwnerLetGo)
{
    TestFolder root;
    RecordingEnvironment env(root.Path());
    const std::string parent = env.tempFolder + "/Glowpane";
    fs::create_directories(parent);

    // Folders whose owner file is locked by a live process (one of them in a PID namespace of
    // its own, where it is process 1 and its folder's name means another process out here),
    // folders whose lock nobody holds, folders of an older version without an owner file, and
    // things that are not scratch folders at all.
    const std::string sandboxed = "1.5", dead = std::to_string(DeadPid()) + ".12345",
                      reused = std::to_string(::getppid()) + ".1", oldUnlocked = "77.1", newUnlocked = "78.1";
    const std::vector<std::string> names = {
        std::to_string(::getpid() + 100000) + ".1", sandboxed, dead, reused, oldUnlocked, newUnlocked, "notes", "12.x"};
    for (const std::string& name : names) {
        fs::create_directories(parent + "/" + name);
        WriteFile(parent + "/" + name + "/Glowpane.htm", "page");
    }
    const std::string liveFolder = parent + "/" + names[0];
    const pid_t owner = HoldLock(liveFolder + "/.owner", {"sleep", "30"});
    ASSERT_GT(owner, 0);
    pid_t namespaced = -1;
    if (::geteuid() == 0)
        namespaced = HoldLock(parent + "/" + sandboxed + "/.owner",
                              {"unshare", "--pid", "--fork", "--kill-child", "sleep", "30"});
    for (const std::string& name : {dead, reused})
        WriteFile(parent + "/" + name + "/.owner", "");
    const auto twoDaysAgo = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(parent + "/" + oldUnlocked, twoDaysAgo);
    WriteFile(parent + "/GlowSS.tmp", "a file of an older version");

    ASSERT_FALSE(ScratchFolder::Path().empty());
    Stop(owner);
    Stop(namespaced);

    EXPECT_TRUE(fs::exists(liveFolder)) << "a running process keeps its folder";
    if (namespaced > 0)
        EXPECT_TRUE(fs::exists(parent + "/" + sandboxed)) << "a process in another PID namespace keeps its folder";
    else
        std::cout << "(not root or no unshare: the PID namespace case is not tried)\n";
    EXPECT_FALSE(fs::exists(parent + "/" + dead));
    EXPECT_FALSE(fs::exists(parent + "/" + reused));
    EXPECT_FALSE(fs::exists(parent + "/" + oldUnlocked)) << "an older version's folder, untouched for a day";
    EXPECT_TRUE(fs::exists(parent + "/" + newUnlocked)) << "without a lock, a recent folder is not proven gone";
    EXPECT_TRUE(fs::exists(parent + "/notes"));
    EXPECT_TRUE(fs::exists(parent + "/12.x"));
    EXPECT_TRUE(fs::exists(parent + "/GlowSS.tmp"));
    ScratchFolder::RemoveAll();
}

TEST(ScratchFolderTest, AProcessThatDiesLeavesItsFolderForTheNextStart)
{
    TestFolder root;
    RecordingEnvironment env(root.Path());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ScratchFolder::Path();
        ::raise(SIGKILL);
    }
    ::waitpid(child, nullptr, 0);
    const std::string left = env.tempFolder + "/Glowpane/" + std::to_string(child) + ".";
    bool found = false;
    for (const auto& entry : fs::directory_iterator(env.tempFolder + "/Glowpane"))
        found = found || entry.path().string().rfind(left, 0) == 0;
    ASSERT_TRUE(found) << "a killed process cannot clean up";
    EXPECT_TRUE(ScratchFolder::IsStale(fs::directory_iterator(env.tempFolder + "/Glowpane")->path().string()));

    ScratchFolder::Path();
    for (const auto& entry : fs::directory_iterator(env.tempFolder + "/Glowpane"))
        EXPECT_NE(entry.path().string().rfind(left, 0), 0u) << "swept by the next start";
    ScratchFolder::RemoveAll();
}

TEST(ScratchFolderTest, NoTemporaryFolderNoScratchFolder)
{
    TestFolder root;
    RecordingEnvironment env(root.Path());
    env.tempFolder.clear();
    EXPECT_EQ(ScratchFolder::Path(), "");
    env.tempFolder = root / "missing/deeper";
    EXPECT_EQ(ScratchFolder::Path(), "");
}
