// ScratchFolder: one private folder per process, removed at a normal end, swept once its process died.
#include "ExportTestSupport.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

TEST(ScratchFolderTest, TheFirstUseSweepsFoldersOfDeadProcessesOnly)
{
    TestFolder root;
    RecordingEnvironment env(root.Path());
    const std::string parent = env.tempFolder + "/Glowpane";
    fs::create_directories(parent);

    // A process that still runs, a dead one, one whose id now belongs to a later process, and
    // things that are not scratch folders at all.
    const pid_t sleeper = ::fork();
    ASSERT_GE(sleeper, 0);
    if (sleeper == 0) {
        ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const std::string live = ScratchFolder::NameFor(sleeper);
    const std::string dead = std::to_string(DeadPid()) + ".12345";
    const std::string reused = std::to_string(::getppid()) + ".1";
    for (const std::string& name : {live, dead, reused, std::string("notes"), std::string("12.x")}) {
        fs::create_directories(parent + "/" + name);
        WriteFile(parent + "/" + name + "/Glowpane.htm", "page");
    }
    WriteFile(parent + "/GlowSS.tmp", "a file of an older version");

    ASSERT_FALSE(ScratchFolder::Path().empty());
    ::kill(sleeper, SIGKILL);
    ::waitpid(sleeper, nullptr, 0);

    EXPECT_TRUE(fs::exists(parent + "/" + live)) << "a running process keeps its folder";
    EXPECT_FALSE(fs::exists(parent + "/" + dead));
    EXPECT_FALSE(fs::exists(parent + "/" + reused)) << "same id, other start time: a later process";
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
    EXPECT_TRUE(ScratchFolder::IsStale(fs::directory_iterator(env.tempFolder + "/Glowpane")->path().filename()));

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
