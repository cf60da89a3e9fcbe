// The archive binding against Info-ZIP zip and unzip, and against archives that lie about their size.
#include "CArchiveBinding.h"

#include "PackageTestSupport.h"

#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::time_t kFixedTime = 1700000000;  // 2023-11-14

class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(binding.CanCompress() && binding.CanExpand()); }
    Bytes Compress(const Bytes& content)
    {
        Bytes archive;
        EXPECT_EQ(binding.CompressFile(content.data(), content.size(), kFixedTime, archive), 1);
        return archive;
    }
    unsigned Expand(const Bytes& archive, Bytes& content)
    {
        return binding.ExpandFile(archive.data(), archive.size(), content);
    }
    // Runs a shell command in the scratch folder.
    int Shell(const std::string& command, std::string* output = nullptr)
    {
        return RunCommand("cd '" + dir.Path() + "' && " + command, output);
    }

    CArchiveBinding binding;
    TestFolder dir;
};

// The tests against Info-ZIP's own programs.
class InfoZipTest : public ArchiveTest {
protected:
    void SetUp() override
    {
        if (!HaveCommand("zip") || !HaveCommand("unzip"))
            GTEST_SKIP() << "Info-ZIP zip and unzip are needed";
        ArchiveTest::SetUp();
    }
};

TEST_F(InfoZipTest, InfoZipArchivesReadBack)
{
    const Bytes text = TextLike(300000), noise = RandomBytes(70000);
    WriteFileBytes(dir / "selfexe.se", text);
    WriteFileBytes(dir / "noise", noise);
    WriteFileBytes(dir / "other.bin", text);
    ASSERT_EQ(Shell("mkdir sub && cp noise sub/selfexe.se"), 0);
    struct Case {
        const char* command;  // writes a.zip
        const Bytes* expected;  // nullptr: ExpandFile fails
    } cases[] = {
        {"zip -q -j a.zip ./selfexe.se", &text},
        {"zip -q -9 a.zip selfexe.se", &text},
        {"zip -q -0 a.zip selfexe.se", &text},
        {"zip -q - selfexe.se | cat > a.zip", &text},            // streamed: sizes in data descriptors
        {"cat selfexe.se | zip -q - - | cat > a.zip", nullptr},  // streamed from a pipe: member "-"
        {"zip -q -j a.zip sub/selfexe.se", &noise},              // stored by zip: it does not shrink
        {"zip -q a.zip other.bin selfexe.se", &text},            // found among other members
        {"zip -q a.zip other.bin", nullptr},                     // only member has another name
        {"zip -q a.zip sub/selfexe.se", nullptr},                // a folder part is another name
        {"zip -q -P secret a.zip selfexe.se", nullptr},          // encrypted: no password is given
        {"zip -q -Z bzip2 a.zip selfexe.se", &text},             // bzip2 within deflate's ratio
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_EQ(Shell(std::string("rm -f a.zip && ") + c.command), 0);
        Bytes content = TextBytes("stale");
        EXPECT_EQ(Expand(ReadFileBytes(dir / "a.zip"), content), c.expected ? c.expected->size() : 0u);
        EXPECT_EQ(content, c.expected ? *c.expected : Bytes());
    }
    std::string details;
    ASSERT_EQ(Shell("zip -q - selfexe.se | cat > a.zip && unzip -Zv a.zip", &details), 0);
    EXPECT_NE(details.find("extended local header:                          yes"), std::string::npos)
        << "the streamed archive should carry data descriptors";
}

TEST_F(InfoZipTest, OurArchivesPassUnzipWithOneMemberSelfexeSe)
{
    const Bytes contents[] = {TextBytes("x"), TextLike(1 << 20), RandomBytes(100000), Bytes(3000000, 0)};
    for (const Bytes& content : contents) {
        SCOPED_TRACE(content.size());
        const Bytes archive = Compress(content);
        WriteFileBytes(dir / "ours.zip", archive);
        std::string listing, data;
        EXPECT_EQ(Shell("unzip -tq ours.zip"), 0);
        ASSERT_EQ(Shell("unzip -Z1 ours.zip", &listing), 0);
        EXPECT_EQ(listing, "selfexe.se\n");
        ASSERT_EQ(Shell("unzip -p ours.zip selfexe.se", &data), 0);
        EXPECT_EQ(data, std::string(content.begin(), content.end()));
        Bytes back;
        EXPECT_EQ(Expand(archive, back), content.size());
        EXPECT_EQ(back, content);
        // The same content and time give the same bytes.
        EXPECT_EQ(Compress(content), archive);
    }
}

TEST_F(InfoZipTest, DeflatesLikeZipAndStoresWhatDoesNotShrink)
{
    const Bytes text = TextLike(1 << 20), noise = RandomBytes(1 << 20);
    WriteFileBytes(dir / "selfexe.se", text);
    WriteFileBytes(dir / "noise", noise);
    ASSERT_EQ(Shell("zip -q -6 -j text.zip selfexe.se && zip -q -6 -j noise.zip noise"), 0);
    const Bytes ours = Compress(text), oursNoise = Compress(noise);
    WriteFileBytes(dir / "ours.zip", ours);
    WriteFileBytes(dir / "ours-noise.zip", oursNoise);
    std::string methods;
    ASSERT_EQ(Shell("unzip -Zv ours.zip | grep 'compression method'", &methods), 0);
    EXPECT_NE(methods.find("deflated"), std::string::npos) << methods;
    ASSERT_EQ(Shell("unzip -Zv ours-noise.zip | grep 'compression method'", &methods), 0);
    EXPECT_NE(methods.find("none (stored)"), std::string::npos) << methods;
    // Member data no larger than zip -6 makes (zip adds an extra field of its own).
    EXPECT_LE(ours.size(), ReadFileBytes(dir / "text.zip").size());
    EXPECT_LE(oursNoise.size(), ReadFileBytes(dir / "noise.zip").size());
}

// Offsets of the size fields in the local header and the central directory header.
constexpr size_t kLocalSize = 22, kCentralSize = 24, kCentralCompressedSize = 20;

size_t Find(const Bytes& bytes, const char* signature)
{
    const auto it = std::search(bytes.begin(), bytes.end(), signature, signature + 4);
    return it == bytes.end() ? std::string::npos : size_t(it - bytes.begin());
}

// Makes the archive declare size as the member's expanded size.
Bytes Declaring(Bytes archive, uint32_t size)
{
    SetU32(archive, Find(archive, "PK\3\4") + kLocalSize, size);
    SetU32(archive, Find(archive, "PK\1\2") + kCentralSize, size);
    return archive;
}

// The peak resident size of this process, in KiB.
long PeakKiB()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Archives that claim a size they do not have are refused without expanding them: in a child
// process whose CPU time is capped (a runaway expansion is killed, not waited for), and whose
// peak memory may grow by less than the smallest lie would take.
TEST_F(ArchiveTest, ArchivesThatLieAboutTheirSizeAreRefusedWithinBounds)
{
    constexpr size_t kExpanded = 64u << 20;
    Bytes bomb;
    {
        const Bytes zeros(kExpanded, 0);  // deflates to about 64 KiB
        bomb = Compress(zeros);
    }
    ASSERT_LT(bomb.size(), 1u << 20);
    const Bytes small = Compress(TextBytes("small content"));
    const uint32_t smallCompressed = GetU32(small, Find(small, "PK\1\2") + kCentralCompressedSize);
    // bzip2 makes 64 MiB of zeros into a few hundred bytes; claiming the ceiling, such a
    // member once had the whole ceiling allocated.
    Bytes bzip2Bomb;
    if (HaveCommand("zip")) {
        ASSERT_EQ(Shell("head -c 67108864 /dev/zero > selfexe.se && zip -q -Z bzip2 bz.zip selfexe.se"
                        " && rm selfexe.se"),
                  0);
        bzip2Bomb = ReadFileBytes(dir / "bz.zip");
        ASSERT_LT(bzip2Bomb.size(), 4096u);
    }
    struct Case {
        const char* name;
        Bytes archive;
    } cases[] = {
        {"bzip2, honest about 64 MiB", bzip2Bomb},
        {"bzip2, claims the ceiling", bzip2Bomb.empty() ? Bytes() : Declaring(bzip2Bomb, uint32_t(kMaxExpandedSize))},
        {"deflate, claims the ceiling", Declaring(bomb, uint32_t(kMaxExpandedSize))},
        {"claims 4 GiB", Declaring(bomb, 0xFFFFFFFF)},
        {"claims past the ceiling", Declaring(bomb, uint32_t(kMaxExpandedSize + 1))},
        {"claims 1 KiB, expands to 64 MiB", Declaring(bomb, 1024)},
        {"claims more than its bytes can hold", Declaring(small, smallCompressed * 1100)},
        {"claims one byte less", Declaring(small, 12)},
        {"claims one byte more", Declaring(small, 14)},
        {"not an archive", TextBytes("PK\3\4 but nothing else")},
        {"empty", Bytes()},
    };
    constexpr long kGrowthKiB = 16 * 1024;  // the smallest lie above would need 64 MiB
    constexpr rlim_t kCpuSeconds = 20;      // expanding every lie in full would take minutes
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        const rlimit cpu{kCpuSeconds, kCpuSeconds};
        ::setrlimit(RLIMIT_CPU, &cpu);
        const long before = PeakKiB();
        char refused = 1;
        for (const Case& c : cases) {
            Bytes content = TextBytes("stale");
            if (Expand(c.archive, content) != 0 || !content.empty())
                refused = 0;
        }
        const long growth = PeakKiB() - before;
        [[maybe_unused]] ssize_t n = ::write(fds[1], &refused, 1);
        n = ::write(fds[1], &growth, sizeof growth);
        ::_exit(0);
    }
    ::close(fds[1]);
    char refused = 0;
    long growth = -1;
    const bool read = ::read(fds[0], &refused, 1) == 1 && ::read(fds[0], &growth, sizeof growth) == sizeof growth;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0)
                                   << " (SIGXCPU: the lies were expanded)";
    ASSERT_TRUE(read);
    EXPECT_TRUE(refused) << "an archive that lies about its size was expanded";
    EXPECT_LT(growth, kGrowthKiB) << "KiB of memory taken while refusing";

    // The bomb itself, honest about its size, is within the ceiling and expands.
    Bytes content;
    EXPECT_EQ(Expand(bomb, content), kExpanded);
}

TEST(ArchiveBindingTest, AMissingLibraryNeitherCompressesNorExpands)
{
    CArchiveBinding present;
    CArchiveBinding missing("libglow-no-such-archive-library.so.0");
    EXPECT_TRUE(present.CanCompress() && present.CanExpand());
    EXPECT_TRUE(InstallArchiveLibraries());
    EXPECT_FALSE(missing.CanCompress() || missing.CanExpand());

    const Bytes content = TextLike(1000);
    Bytes archive = TextBytes("stale");
    EXPECT_EQ(missing.CompressFile(content.data(), content.size(), kFixedTime, archive), 0);
    EXPECT_TRUE(archive.empty());
    ASSERT_EQ(present.CompressFile(content.data(), content.size(), kFixedTime, archive), 1);
    Bytes back = TextBytes("stale");
    EXPECT_EQ(missing.ExpandFile(archive.data(), archive.size(), back), 0u);
    EXPECT_TRUE(back.empty());
    EXPECT_EQ(present.ExpandFile(archive.data(), archive.size(), back), content.size());
}

TEST(ArchiveBindingTest, ALibraryWithoutTheEntryPointsCountsAsMissing)
{
    CArchiveBinding other("libm.so.6");
    EXPECT_FALSE(other.CanCompress() || other.CanExpand());
}

}  // namespace
