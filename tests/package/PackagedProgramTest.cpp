// A real program with a package appended still starts, and reads its package from its own executable.
#include "CSelfExe.h"

#include "PackageTestSupport.h"

#include <sys/stat.h>

namespace {

TEST(PackagedProgramTest, StartsAndReadsItsOwnPackage)
{
    TestFolder dir;
    const std::string program = dir / "packaged";
    WriteFileBytes(program, ReadFileBytes(GLOW_PACKAGE_HOST));
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    std::string output;
    ASSERT_EQ(RunCommand("'" + program + "'", &output), 0);
    EXPECT_EQ(output, "entries 0\n");

    const Bytes big = TextLike(500000);
    WriteFileBytes(dir / "big", big);
    {
        CSelfExe package;
        ASSERT_EQ(package.Open(program, true), 1);
        ASSERT_EQ(package.AppendData(11, "raw content", false), 11u);
        ASSERT_GT(package.AppendFile(dir / "big", true), 0u);
        ASSERT_EQ(package.GetEntryFlag(1), 1u);
    }
    ASSERT_EQ(RunCommand("'" + program + "'", &output), 0);
    EXPECT_EQ(output, "entries 2\n0 11 raw content\n1 500000 " + std::string(big.begin(), big.begin() + 16) + "\n");
}

TEST(PackagedProgramTest, ARunningProgramCannotBeRewrittenButCanBeRead)
{
    // The test program itself is running: read-only opens work, writable ones are refused.
    CSelfExe package;
    EXPECT_EQ(package.Open("/proc/self/exe", false), 1);
    EXPECT_EQ(package.GetEntryCount(), 0u);
    EXPECT_EQ(package.Open("/proc/self/exe", true), 0);
}

}  // namespace
