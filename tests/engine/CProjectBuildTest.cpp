// CProject: screensavers and installers built from a template, the project appended as a package.
#include "CProject.h"
#include "CSelfExe.h"
#include "ExportTestSupport.h"
#include "RecordText.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// Any executable stands in for the program templates.
constexpr char kExecutable[] = "/bin/true";

// Gives the permission bits including set-id and sticky, or 0 when stat fails, so an expected 0755
// fails for a missing file and for a stray extra bit alike.
mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Runs a built program; true when it started and ended with status 0.
bool RunsAsProgram(const std::string& path)
{
    const int status = std::system(("'" + path + "' >/dev/null 2>&1").c_str());
    // WEXITSTATUS has a meaning only after a normal exit, hence the order of the tests. A file the
    // shell cannot execute ends with a non-zero status such as 126 or 127 and counts as not
    // running.
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The member order matters: root must exist before env takes its path. Each test gets a fresh
// fixture, so a template removed in one test is back in the next.
class Build : public ::testing::Test {
protected:
    TestFolder root;
    RecordingEnvironment env{root.Path()};
    CProject project;
    std::string templateBytes = ReadFile(kExecutable);
    // A build saves the project here before packing it, which is why the tests expect this path
    // from GetPath afterwards and the file itself to be gone.
    std::string tempProject = ScratchFolder::Path() + "/GlowSS.tmp";

    void SetUp() override
    {
        // With an empty template the prefix comparisons would compare two empty strings and pass
        // whatever the build wrote.
        ASSERT_FALSE(templateBytes.empty());
        // GlowSaver.dat serves a screensaver build whose template argument is empty, GlowInst.dat
        // serves BuildInstaller. Both are the same executable, so templateBytes is the expected
        // start of either product.
        std::filesystem::copy_file(kExecutable, env.appFolder + "/GlowSaver.dat");
        std::filesystem::copy_file(kExecutable, env.appFolder + "/GlowInst.dat");
        LoadThreeBlobs(project, root.Path());
        SetFieldText(project.Record().name, "Party");
        SetFieldText(project.Record().caption, "Caption travels along");
    }

    // Expands entry index of the package in file and loads it as a project.
    static bool LoadEntry(const std::string& file, unsigned index, CProject& loaded, const std::string& scratch)
    {
        // Load takes a path, so the expanded entry goes through the scratch file, which stays on
        // disk and becomes the path of loaded. A ReadEntry result of 0 counts as failure.
        CSelfExe package;
        std::vector<std::uint8_t> content;
        if (!package.Open(file, false) || !package.ReadEntry(index, content))
            return false;
        WriteFile(scratch, std::string(content.begin(), content.end()));
        return loaded.Load(scratch) != 0;
    }
};

}  // namespace

TEST_F(Build, ScreenSaverIsTheTemplateWithTheProjectAsOneCompressedEntry)
{
    const std::string target = root / "Party.scr";
    WriteFile(target, "an older file, replaced");
    ASSERT_NE(project.BuildScreenSaver(target, ""), 0);

    const std::string built = ReadFile(target);
    EXPECT_TRUE(SameBytes(templateBytes, built.substr(0, templateBytes.size())));
    EXPECT_EQ(ModeOf(target), 0755u);
    EXPECT_TRUE(RunsAsProgram(target));

    CSelfExe package;
    ASSERT_NE(package.Open(target, false), 0);
    ASSERT_EQ(package.GetEntryCount(), 1u);
    EXPECT_EQ(package.GetEntryFlag(0), 1u);
    EXPECT_EQ(package.GetEntryOffset(0), templateBytes.size());
    CProject loaded;
    ASSERT_TRUE(LoadEntry(target, 0, loaded, root / "expanded.glw"));
    // The fixture named the project Party, but the build saved it as GlowSS.tmp, and saving names
    // a project after its file. The caption is not touched by saving and arrives unchanged.
    EXPECT_EQ(FieldText(loaded.Record().name), "GlowSS");
    EXPECT_EQ(FieldText(loaded.Record().caption), "Caption travels along");
    EXPECT_EQ(loaded.GetMovie(), project.GetMovie());
    EXPECT_EQ(loaded.GetPreviewPicture(), project.GetPreviewPicture());

    // Saving renamed the project; its temporary file is gone.
    EXPECT_EQ(project.GetPath(), tempProject);
    EXPECT_EQ(FieldText(project.Record().name), "GlowSS");
    EXPECT_FALSE(Exists(tempProject));
    EXPECT_EQ(ModeOf(ScratchFolder::Path()), 0700u);
}

TEST_F(Build, ScreenSaverFromAGivenTemplateEvenUnderARestrictiveUmask)
{
    WriteFile(root / "template", templateBytes);
    ::chmod((root / "template").c_str(), 0600);
    // With this umask a file created with mode 0755 ends up as 0700, and the template's own mode
    // is 0600. A result of 0755 therefore shows that the build depends on neither.
    const mode_t old = ::umask(077);
    const int result = project.BuildScreenSaver(root / "given.scr", root / "template");
    ::umask(old);
    // The result is checked after the umask is restored, since a failing ASSERT leaves the test at
    // once and would pass 077 on to later tests.
    ASSERT_NE(result, 0);
    EXPECT_EQ(ModeOf(root / "given.scr"), 0755u);
    EXPECT_TRUE(RunsAsProgram(root / "given.scr"));
}

TEST_F(Build, ScreenSaverReplacesARunningCopy)
{
    const std::string target = root / "Running.scr";
    // Using sleep as the template gives a program that stays alive for the five seconds passed to
    // it, longer than the wait below.
    ASSERT_NE(project.BuildScreenSaver(target, "/bin/sleep"), 0);
    const std::string running = ReadFile(target);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::execl(target.c_str(), target.c_str(), "5", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Wait until the child runs the target itself: its file is then busy.
    const std::string exeLink = "/proc/" + std::to_string(child) + "/exe";
    std::error_code ec;
    // Up to the exec the link still names the test program. The loop sleeps at most 200 * 10 ms =
    // 2 s, and the error_code form keeps an unreadable link from throwing.
    for (int i = 0; i < 200 && std::filesystem::read_symlink(exeLink, ec) != target; ++i)
        ::usleep(10 * 1000);
    ASSERT_EQ(std::filesystem::read_symlink(exeLink, ec), target) << "the target never ran";

    const int result = project.BuildScreenSaver(target, "");
    // With WNOHANG a result of 0 means that the child has not ended. It is read before the kill,
    // and the assertions wait until the child is reaped, so a failure leaves no process behind.
    const bool stillRunning = ::waitpid(child, nullptr, WNOHANG) == 0;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_NE(result, 0);
    EXPECT_TRUE(stillRunning) << "the running copy must keep running from its old file";
    EXPECT_TRUE(SameBytes(templateBytes, ReadFile(target).substr(0, templateBytes.size())));
    EXPECT_NE(ReadFile(target), running);
}

TEST_F(Build, ScreenSaverFailuresLeaveThePreviousProgram)
{
    const std::string target = root / "Previous.scr";
    ASSERT_NE(project.BuildScreenSaver(target, ""), 0);
    const std::string previous = ReadFile(target);
    WriteFile(root / "empty.dat", "");
    // The cases run one after another against the same finished program. In the last row the build
    // would have to read the file it is about to replace.
    const struct {
        const char* what;
        std::string templatePath;
        GlowErr code;
    } cases[] = {
        {"missing template", root / "missing.dat", GlowErr::kTemplate},
        {"a folder as template", root.Path(), GlowErr::kTemplate},
        {"an empty template", root / "empty.dat", GlowErr::kTemplate},
        {"the target as its own template", target, GlowErr::kTemplateIsTarget},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(project.BuildScreenSaver(target, c.templatePath), 0) << c.what;
        EXPECT_EQ(project.GetError().Code(), c.code) << c.what;
        EXPECT_TRUE(SameBytes(previous, ReadFile(target))) << c.what;
    }
    EXPECT_EQ(project.BuildScreenSaver(root / "missing/a.scr", ""), 0);
    EXPECT_EQ(project.GetError().SystemError(), ENOENT);
    EXPECT_EQ(project.GetError().Message(), "No such file or directory");
    // Nothing but the build's own files: no temporary left beside the target.
    for (const std::string& file : FilesBelow(root.Path()))
        EXPECT_NE(file.rfind(".Previous.scr.", 0), 0u) << file;
}

TEST_F(Build, ScreenSaverWriteErrorLeavesThePreviousProgramAndSaysWhy)
{
    const std::string target = root / "c.scr";
    ASSERT_NE(project.BuildScreenSaver(target, ""), 0);
    const std::string previous = ReadFile(target);
    int result = -1;
    {
        // Half the template's size makes the write break off inside the copied program, before the
        // package. The block confines the limit to this one build.
        FileSizeLimit limit(templateBytes.size() / 2);
        ASSERT_TRUE(limit.Ok());
        result = project.BuildScreenSaver(target, "");
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(project.GetError().Code(), GlowErr::kWrite);
    EXPECT_EQ(project.GetError().SystemError(), EFBIG);
    EXPECT_TRUE(SameBytes(previous, ReadFile(target)));
    EXPECT_TRUE(RunsAsProgram(target));
    EXPECT_FALSE(Exists(tempProject));
}

TEST_F(Build, AKilledBuildLeavesThePreviousProgram)
{
    const std::string target = root / "Killed.scr";
    ASSERT_NE(project.BuildScreenSaver(target, ""), 0);
    const std::string previous = ReadFile(target);
    // The child dies of SIGXFSZ half-way through writing the copy, with no chance to clean up.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit small{templateBytes.size() / 2, templateBytes.size() / 2};
        ::setrlimit(RLIMIT_FSIZE, &small);
        // The default action of SIGXFSZ ends the process at the write that crosses the limit.
        // Ignored, the signal would leave a plain EFBIG error and the build could tidy up, as in
        // the test above.
        std::signal(SIGXFSZ, SIG_DFL);
        project.BuildScreenSaver(target, "");
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the build was not killed";
    EXPECT_TRUE(SameBytes(previous, ReadFile(target)));
    EXPECT_TRUE(RunsAsProgram(target));
}

TEST_F(Build, InstallScreenSaverBuildsTheDefaultFileAndStartsTheInstallation)
{
    ASSERT_NE(project.InstallScreenSaver("", ""), 0);
    const std::string file = env.systemFolder + "/Glowpane.scr";
    EXPECT_TRUE(RunsAsProgram(file));
    EXPECT_EQ(env.installed, std::vector<std::string>{file});

    EXPECT_EQ(project.InstallScreenSaver(root / "Mine.scr", root / "missing.dat"), 0);
    EXPECT_EQ(env.installed.size(), 1u) << "a failed build installs nothing";
}

TEST_F(Build, InstallerCarriesTheProjectAndTheScreenSaverTemplate)
{
    SetFieldText(project.Record().installerName, "Party Time");
    const std::string target = root / "Party.run";
    ASSERT_NE(project.BuildInstaller(target), 0);
    EXPECT_TRUE(SameBytes(templateBytes, ReadFile(target).substr(0, templateBytes.size())));
    EXPECT_EQ(ModeOf(target), 0755u);
    EXPECT_TRUE(RunsAsProgram(target));

    CSelfExe package;
    ASSERT_NE(package.Open(target, false), 0);
    ASSERT_EQ(package.GetEntryCount(), 2u);
    CProject loaded;
    ASSERT_TRUE(LoadEntry(target, 0, loaded, root / "expanded.glw"));
    EXPECT_EQ(FieldText(loaded.Record().installerName), "Party Time");
    std::vector<std::uint8_t> saver;
    ASSERT_EQ(package.ReadEntry(1, saver), templateBytes.size());
    EXPECT_TRUE(SameBytes(templateBytes, std::string(saver.begin(), saver.end())));
    EXPECT_EQ(project.GetPath(), tempProject);
    EXPECT_FALSE(Exists(tempProject));
}

TEST_F(Build, InstallerWithoutScreenSaverTemplateHasAnEmptySecondEntry)
{
    std::filesystem::remove(env.appFolder + "/GlowSaver.dat");
    ASSERT_NE(project.BuildInstaller(root / "NoSaver.run"), 0);
    CSelfExe package;
    ASSERT_NE(package.Open(root / "NoSaver.run", false), 0);
    ASSERT_EQ(package.GetEntryCount(), 2u);
    // The count stays 2 although the template is gone, so entry 1 keeps its meaning and a size of
    // 0 marks the absent screensaver.
    EXPECT_EQ(package.GetEntrySize(1), 0u);
}

TEST_F(Build, InstallerFailures)
{
    // As a path component these names would leave the folder or make a hidden file. The build
    // refuses them before the target appears, although the target's own name is harmless.
    for (const char* name : {"..", ".", "../Party", "a/b", ".profile"}) {
        SetFieldText(project.Record().installerName, name);
        EXPECT_EQ(project.BuildInstaller(root / "Hostile.run"), 0) << name;
        EXPECT_FALSE(Exists(root / "Hostile.run")) << name;
    }
    // The refused name is cleared first, so that it cannot be the cause of the next failure, which
    // is meant to come from the missing template.
    SetFieldText(project.Record().installerName, "");
    std::filesystem::remove(env.appFolder + "/GlowInst.dat");
    EXPECT_EQ(project.BuildInstaller(root / "NoTemplate.run"), 0);
    EXPECT_FALSE(Exists(root / "NoTemplate.run"));
}
