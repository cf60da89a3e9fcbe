// CSelfExe: the package layout byte for byte, the validity rules for reading, appending and extracting.
#include "CSelfExe.h"

#include "PackageTestSupport.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>

namespace {

// An entry holds the magic at 0, its data size at 16 and its data offset at 20. The trailer holds
// the magic at 0, the entry count at 16 and the directory offset at 20, so the last two sit 8 and
// 4 bytes before the end of the file.
constexpr size_t kEntryBytes = 28;
constexpr size_t kTrailerBytes = 24;
// Passed to the constructor to get a package object whose archive library can't be loaded.
const char kMissingLibrary[] = "libglow-no-such-archive-library.so.0";

// A package written independently of the code under test: host, data, directory, trailer.
Bytes BuildPackage(const Bytes& host, const std::vector<Bytes>& contents)
{
    Bytes file = host;
    std::vector<uint32_t> offsets;
    for (const Bytes& c : contents) {
        // Offsets count from the start of the file, not from the end of the host. With a 1000-byte
        // host, "alpha" and "bravo!" start at 1000 and 1005, the directory at 1011 and the trailer
        // at 1067, and the file is 1091 bytes long.
        offsets.push_back(uint32_t(file.size()));
        file.insert(file.end(), c.begin(), c.end());
    }
    // Taken before any entry is added, while the file still ends where the directory will begin.
    const uint32_t directory = uint32_t(file.size());
    for (size_t i = 0; i < contents.size(); ++i) {
        Bytes entry(kEntryBytes, 0);
        // Eight bytes take in the terminating zero of the seven-letter string, which is part of
        // the magic.
        std::copy_n("SELFEXE", 8, entry.begin());
        SetU32(entry, 12, 1);
        SetU32(entry, 16, uint32_t(contents[i].size()));
        SetU32(entry, 20, offsets[i]);
        file.insert(file.end(), entry.begin(), entry.end());
    }
    Bytes trailer(kTrailerBytes, 0);
    std::copy_n("SELFEXE", 8, trailer.begin());
    SetU32(trailer, 16, uint32_t(contents.size()));
    SetU32(trailer, 20, directory);
    file.insert(file.end(), trailer.begin(), trailer.end());
    return file;
}

// Each test gets a new fixture object, and with it its own folder member and a 1000-byte host that
// the offset checks build on.
class SelfExeTest : public ::testing::Test {
protected:
    TestFolder dir;
    const Bytes host = RandomBytes(1000, 7);
    // Writes the host bytes out again on each call, so the returned path starts as a plain file
    // without a package.
    std::string Host()
    {
        const std::string path = dir / "host";
        WriteFileBytes(path, host);
        return path;
    }
};

TEST_F(SelfExeTest, PlainFileHasNoEntries)
{
    const std::string path = Host();
    CSelfExe package;
    // Opening succeeds even without a package. The entry count, not the result of Open, tells the
    // two apart.
    ASSERT_EQ(package.Open(path, false), 1);
    EXPECT_EQ(package.GetEntryCount(), 0u);
    EXPECT_EQ(package.GetEntrySize(0), 0u);
    // Stale content shows that a failed read empties the buffer rather than leaving it alone.
    Bytes buffer = TextBytes("stale");
    EXPECT_EQ(package.ReadEntry(0, buffer), 0u);
    EXPECT_TRUE(buffer.empty());
}

TEST_F(SelfExeTest, AppendsLayOutDataDirectoryAndTrailerExactly)
{
    const std::string path = Host();
    const Bytes first = RandomBytes(300, 1), second = TextBytes("second entry");
    const size_t L = host.size(), n = first.size(), m = second.size();
    WriteFileBytes(dir / "first", first);

    CSelfExe package;
    ASSERT_EQ(package.Open(path, true), 1);
    EXPECT_EQ(package.AppendFile(dir / "first", false), n);
    Bytes file = ReadFileBytes(path);
    // With L = 1000 and n = 300, the directory starts at 1300, the trailer at 1328, and the file
    // ends at 1352.
    ASSERT_EQ(file.size(), L + n + 28 + 24);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + L), host);
    EXPECT_EQ(0, std::memcmp(file.data() + file.size() - 24, "SELFEXE\0", 8));
    EXPECT_EQ(GetU32(file, file.size() - 16), 0u);  // reserved words
    EXPECT_EQ(GetU32(file, file.size() - 12), 0u);
    EXPECT_EQ(GetU32(file, file.size() - 8), 1u);
    EXPECT_EQ(GetU32(file, file.size() - 4), L + n);
    EXPECT_EQ(0, std::memcmp(file.data() + L + n, "SELFEXE\0", 8));
    EXPECT_EQ(GetU32(file, L + n + 12), 1u);
    EXPECT_EQ(GetU32(file, L + n + 16), n);
    EXPECT_EQ(GetU32(file, L + n + 20), L);
    EXPECT_EQ(GetU32(file, L + n + 24), 0u);

    // The new data takes the place of the old directory, and both directory and trailer are
    // written again behind it. The 12 bytes go to 1300, the directory moves to 1312, and the file
    // ends at 1392 with a single trailer.
    EXPECT_EQ(package.AppendData(unsigned(m), second.data(), false), m);
    file = ReadFileBytes(path);
    ASSERT_EQ(file.size(), L + n + m + 56 + 24);
    EXPECT_EQ(GetU32(file, file.size() - 8), 2u);
    EXPECT_EQ(GetU32(file, file.size() - 4), L + n + m);
    // Skips the first 28-byte entry to reach the offset word of the second one.
    EXPECT_EQ(GetU32(file, L + n + m + 28 + 20), L + n);
    // Written by this code and by hand, the two packages are the same bytes.
    EXPECT_EQ(file, BuildPackage(host, {first, second}));

    // A second object has to get everything from the file, so nothing the writer holds in memory
    // can hide a bad layout.
    CSelfExe reader;
    ASSERT_EQ(reader.Open(path, false), 1);
    ASSERT_EQ(reader.GetEntryCount(), 2u);
    Bytes content;
    EXPECT_EQ(reader.ReadEntry(0, content), n);
    EXPECT_EQ(content, first);
    EXPECT_EQ(reader.ReadEntry(1, content), m);
    EXPECT_EQ(content, second);
    EXPECT_EQ(reader.ReadEntry(2, content), 0u);  // index == count
    EXPECT_TRUE(content.empty());
}

struct DamageCase {
    const char* name;
    // Takes the whole file by reference, so a case can change its length as well as its bytes.
    std::function<void(Bytes&)> damage;
    unsigned entries;  // what Open finds afterwards
};

TEST_F(SelfExeTest, DamagedTrailerOrDirectoryMeansNoPackage)
{
    const Bytes a = TextBytes("alpha"), b = TextBytes("bravo!");
    // Worked out from the file passed in, since the trailer is found from the end.
    const auto trailer = [](Bytes& f) { return f.size() - kTrailerBytes; };
    const size_t directory = host.size() + a.size() + b.size();
    // The intact file is 1091 bytes with its directory at 1011. A count of 3 needs 84 bytes, up to
    // 1095, which runs over the trailer and past the end. A directory at size - 30 is 1061, too
    // late for two entries of 28 bytes. The short case keeps 23 bytes, one less than a trailer.
    const DamageCase cases[] = {
        {"intact", [](Bytes&) {}, 2},
        {"bytes 8-11 hold anything", [&](Bytes& f) { SetU32(f, trailer(f) + 8, 0xDEADBEEF); }, 2},
        {"entry fields 8-15 are not read", [&](Bytes& f) { SetU32(f, directory + 8, 5); SetU32(f, directory + 12, 9); }, 2},
        {"bytes 12-15 non-zero", [&](Bytes& f) { SetU32(f, trailer(f) + 12, 1); }, 0},
        {"count 0", [&](Bytes& f) { SetU32(f, trailer(f) + 16, 0); }, 0},
        {"count 1000", [&](Bytes& f) { SetU32(f, trailer(f) + 16, 1000); }, 0},
        {"count larger than the directory", [&](Bytes& f) { SetU32(f, trailer(f) + 16, 3); }, 0},
        {"trailer magic", [&](Bytes& f) { f[trailer(f) + 1] = 'e'; }, 0},
        {"trailer magic without its zero byte", [&](Bytes& f) { f[trailer(f) + 7] = 'X'; }, 0},
        {"second entry without magic", [&](Bytes& f) { f[directory + 28] = 0; }, 0},
        {"directory past the end", [&](Bytes& f) { SetU32(f, trailer(f) + 20, uint32_t(f.size() - 30)); }, 0},
        {"directory offset 4 GiB", [&](Bytes& f) { SetU32(f, trailer(f) + 20, 0xFFFFFFFF); }, 0},
        {"shorter than a trailer", [](Bytes& f) { f.assign(f.end() - 23, f.end()); }, 0},
        {"empty file", [](Bytes& f) { f.clear(); }, 0},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = BuildPackage(host, {a, b});
        c.damage(file);
        WriteFileBytes(dir / "damaged", file);
        CSelfExe package;
        // A damaged package still opens, as a plain file with no entries.
        ASSERT_EQ(package.Open(dir / "damaged", false), 1);
        EXPECT_EQ(package.GetEntryCount(), c.entries);
        Bytes content;
        EXPECT_EQ(package.ReadEntry(0, content), c.entries ? a.size() : 0u);
        EXPECT_EQ(package.GetEntrySize(1), c.entries ? b.size() : 0u);
    }
}

TEST_F(SelfExeTest, CountAcceptedUpTo999)
{
    const std::vector<Bytes> contents(1000, TextBytes("x"));
    for (unsigned count : {999u, 1000u}) {
        SCOPED_TRACE(count);
        // Both rounds have the same 1000 entries on disk and differ only in the count word. With
        // 999, one unused entry lies between the counted directory and the trailer, and the
        // package must still be readable.
        Bytes file = BuildPackage(host, contents);  // a directory of 1000 entries
        SetU32(file, file.size() - 8, count);
        WriteFileBytes(dir / "many", file);
        CSelfExe package;
        ASSERT_EQ(package.Open(dir / "many", false), 1);
        EXPECT_EQ(package.GetEntryCount(), count == 999 ? 999u : 0u);
    }
}

TEST_F(SelfExeTest, AThousandthEntryIsRefusedAndThePackageStaysReadable)
{
    WriteFileBytes(dir / "full", BuildPackage(host, std::vector<Bytes>(999, TextBytes("x"))));
    const Bytes before = ReadFileBytes(dir / "full");
    CSelfExe package;
    ASSERT_EQ(package.Open(dir / "full", true), 1);
    // The package already holds the 999 entries that a reader accepts. One more would make the
    // whole package unreadable, so the append must fail before it changes the file.
    EXPECT_EQ(package.AppendData(1, "y", false), 0u);
    EXPECT_EQ(package.GetEntryCount(), 999u);
    EXPECT_EQ(ReadFileBytes(dir / "full"), before);
}

TEST_F(SelfExeTest, EntryPointingPastTheFileFails)
{
    const Bytes a = TextBytes("alpha");
    const size_t entry = host.size() + a.size();
    // The file is 1057 bytes long. The first range starts inside it and ends far outside, and the
    // second starts past the end. In the third, 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits, so a
    // check on a 32-bit sum would accept it. The last claims nearly 4 GiB from offset 0.
    const std::pair<uint32_t, uint32_t> cases[] = {  // offset, size
        {uint32_t(host.size()), 100000}, {2000000, 1}, {0xFFFFFFF0, 0x20}, {0, 0xFFFFFFFF}};
    for (const auto& [offset, size] : cases) {
        SCOPED_TRACE(testing::Message() << offset << " " << size);
        Bytes file = BuildPackage(host, {a});
        SetU32(file, entry + 16, size);
        SetU32(file, entry + 20, offset);
        WriteFileBytes(dir / "bad", file);
        CSelfExe package;
        ASSERT_EQ(package.Open(dir / "bad", false), 1);
        // Opening does not reject an entry for its range. That is checked when the entry is read
        // or extracted.
        ASSERT_EQ(package.GetEntryCount(), 1u);
        Bytes content = TextBytes("stale");
        EXPECT_EQ(package.ReadEntry(0, content), 0u);
        EXPECT_TRUE(content.empty());
        EXPECT_EQ(package.ExtractEntry(0, dir / "out"), 0u);
        // A failed extraction must not leave a file behind, not even an empty one.
        EXPECT_NE(access((dir / "out").c_str(), F_OK), 0);
    }
}

TEST_F(SelfExeTest, MissingSourceGivesAnEmptyEntryAndKeepsLaterIndexes)
{
    const std::string path = Host();
    WriteFileBytes(dir / "later", TextBytes("later"));
    CSelfExe package;
    ASSERT_EQ(package.Open(path, true), 1);
    // The result is the number of bytes stored, so 0 here does not mean that no entry was added.
    // The empty entry holds the place, and "later" keeps index 2 as its caller expects.
    EXPECT_EQ(package.AppendFile(dir / "missing", true), 0u);
    EXPECT_EQ(package.AppendFile(dir.Path(), false), 0u);  // a folder is no source either
    EXPECT_EQ(package.AppendFile(dir / "later", false), 5u);
    ASSERT_EQ(package.GetEntryCount(), 3u);
    EXPECT_EQ(package.GetEntrySize(0), 0u);
    // Empty entries take no data space, so the entries after them start at the same offset, 1000.
    EXPECT_EQ(package.GetEntryOffset(1), host.size());
    EXPECT_EQ(package.GetEntryOffset(2), host.size());

    CSelfExe reader;
    ASSERT_EQ(reader.Open(path, false), 1);
    Bytes content;
    EXPECT_EQ(reader.ReadEntry(2, content), 5u);
    EXPECT_EQ(content, TextBytes("later"));
    // An empty entry extracts 0 bytes, the same value that a failed extraction returns.
    EXPECT_EQ(reader.ExtractEntry(0, dir / "empty"), 0u);
}

TEST_F(SelfExeTest, CompressedEntryReadsBackAndStoresTheArchiveSize)
{
    const std::string path = Host();
    const Bytes source = TextLike(200000);
    WriteFileBytes(dir / "source", source);
    CSelfExe package;
    ASSERT_EQ(package.Open(path, true), 1);
    const unsigned stored = package.AppendFile(dir / "source", true);
    ASSERT_GT(stored, 0u);
    // AppendFile returns the size of the archive, not of the source. For 200000 bytes of text it
    // must stay below 50000.
    EXPECT_LT(stored, source.size() / 4);
    EXPECT_EQ(package.GetEntrySize(0), stored);
    EXPECT_EQ(package.GetEntryFlag(0), 1u);

    const Bytes file = ReadFileBytes(path);
    EXPECT_EQ(0, std::memcmp(file.data() + host.size(), "PK\3\4", 4));  // the stored bytes are a ZIP archive
    Bytes content;
    // Reading returns the expanded size, while GetEntrySize above gives the stored one. Callers
    // must not size a buffer from the latter.
    EXPECT_EQ(package.ReadEntry(0, content), source.size());
    EXPECT_EQ(content, source);

    EXPECT_EQ(package.ExtractEntry(0, dir / "extracted"), source.size());
    EXPECT_EQ(ReadFileBytes(dir / "extracted"), source);
}

TEST_F(SelfExeTest, WithoutTheArchiveLibraryEntriesAreRawAndCompressedOnesUnreadable)
{
    const std::string path = Host();
    const Bytes source = TextLike(50000);
    WriteFileBytes(dir / "source", source);
    {
        // The inner scope destroys this object before the next one opens the same file for
        // writing.
        CSelfExe package;  // with the library: entry 0 compressed
        ASSERT_EQ(package.Open(path, true), 1);
        ASSERT_GT(package.AppendFile(dir / "source", true), 0u);
    }
    CSelfExe without(kMissingLibrary);
    ASSERT_EQ(without.Open(path, true), 1);
    // Compression is asked for but can't be done, so the entry falls back to raw bytes: the full
    // source size is stored and the flag is 0.
    EXPECT_EQ(without.AppendFile(dir / "source", true), source.size());
    EXPECT_EQ(without.GetEntryFlag(1), 0u);
    Bytes content;
    // The compressed entry can't be expanded without the library. It reads as nothing instead of
    // handing out the archive bytes as content.
    EXPECT_EQ(without.ReadEntry(0, content), 0u);
    EXPECT_TRUE(content.empty());
    EXPECT_EQ(without.ReadEntry(1, content), source.size());
    EXPECT_EQ(content, source);
}

TEST_F(SelfExeTest, ReadOnlyOpenWritesNothing)
{
    const std::string path = Host();
    CSelfExe package;
    ASSERT_EQ(package.Open(path, false), 1);
    EXPECT_EQ(package.AppendData(3, "abc", false), 0u);
    // The source exists and is readable, so the refusal can only come from the read-only mode. A
    // missing source would also return 0.
    EXPECT_EQ(package.AppendFile(path, false), 0u);
    EXPECT_EQ(ReadFileBytes(path), host);
}

TEST_F(SelfExeTest, OpenRefusesWhatIsNotARegularFile)
{
    CSelfExe package;
    EXPECT_EQ(package.Open(dir / "missing", false), 0);
    EXPECT_EQ(package.Open(dir.Path(), false), 0);
    // Opening a FIFO for reading normally waits for a writer. There is none here, so a blocking
    // open would hang the test.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(package.Open(dir / "fifo", false), 0);  // and does not block
    EXPECT_EQ(package.AppendData(1, "x", false), 0u);
}

TEST_F(SelfExeTest, AppendingToADamagedPackageStartsANewOneAfterIt)
{
    Bytes file = BuildPackage(host, {TextBytes("old")});
    // This is the trailer word at 12, which must be zero for the package to count.
    SetU32(file, file.size() - 12, 7);  // invalid: no package
    WriteFileBytes(dir / "damaged", file);
    CSelfExe package;
    ASSERT_EQ(package.Open(dir / "damaged", true), 1);
    EXPECT_EQ(package.AppendData(3, "new", false), 3u);
    // The old package is treated as part of the host. Its 1055 bytes stay, the new data starts
    // behind them, and the new trailer at the end is the one that readers find.
    EXPECT_EQ(package.GetEntryOffset(0), file.size());
    CSelfExe reader;
    ASSERT_EQ(reader.Open(dir / "damaged", false), 1);
    Bytes content;
    EXPECT_EQ(reader.ReadEntry(0, content), 3u);
    EXPECT_EQ(content, TextBytes("new"));
}

TEST_F(SelfExeTest, AFailedAppendLeavesThePackageAsItWas)
{
    const Bytes original = BuildPackage(host, {TextBytes("first"), TextBytes("second")});
    WriteFileBytes(dir / "package", original);
    const Bytes big = RandomBytes(64 * 1024);
    // Starts at 1 so that the 0 checked at the end must come from the append.
    unsigned appended = 1;
    {
        // The file may grow by a little, not by the new entry: the write fails half-way.
        struct rlimit old {};
        ::getrlimit(RLIMIT_FSIZE, &old);
        // Writing past the limit raises SIGXFSZ, which kills the process by default. When it is
        // ignored, the write fails with EFBIG instead.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        // The original is 1091 bytes, so the file may reach 2091 while the entry needs 65536. Only
        // the soft limit is lowered, because an unprivileged process could not raise the hard one
        // again.
        small.rlim_cur = original.size() + 1000;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        CSelfExe package;
        ASSERT_EQ(package.Open(dir / "package", true), 1);
        appended = package.AppendData(unsigned(big.size()), big.data(), false);
        EXPECT_EQ(package.GetError().Code(), GlowErr::kWrite);
        EXPECT_EQ(package.GetError().SystemError(), EFBIG);
        // The count in memory must match the file after the failure, or later reads would use an
        // entry that isn't there.
        EXPECT_EQ(package.GetEntryCount(), 2u);
        ::setrlimit(RLIMIT_FSIZE, &old);
        // The limit and the signal action belong to the whole process, so both are put back for
        // the tests that follow.
        std::signal(SIGXFSZ, SIG_DFL);
    }
    EXPECT_EQ(appended, 0u);
    // Compared after the package object is gone, so anything its destruction might do to the file
    // would show too.
    EXPECT_EQ(ReadFileBytes(dir / "package"), original);
}

TEST_F(SelfExeTest, AppendRefusesAPackageThatDoesNotEndAtItsTrailer)
{
    const Bytes valid = BuildPackage(host, {TextBytes("entry")});
    // With one 5-byte entry the file is 1057 bytes and the directory starts at 1005.
    const size_t directory = valid.size() - kTrailerBytes - kEntryBytes;
    // Bytes between the last entry and the directory, and between the directory and the trailer:
    // an append would cut them away (or write over them), so it is refused.
    Bytes gapBefore = valid;
    gapBefore.insert(gapBefore.begin() + long(directory), 5, uint8_t('g'));
    // The directory moved from 1005 to 1010, so the trailer has to point there or the package
    // would not be readable at all.
    SetU32(gapBefore, gapBefore.size() - 4, uint32_t(directory + 5));
    Bytes gapAfter = valid;
    // No offset needs changing here, because the directory lies before the inserted bytes and the
    // trailer is found from the end.
    gapAfter.insert(gapAfter.end() - long(kTrailerBytes), 5, uint8_t('g'));
    for (const Bytes* file : {&gapBefore, &gapAfter}) {
        WriteFileBytes(dir / "package", *file);
        CSelfExe package;
        ASSERT_EQ(package.Open(dir / "package", true), 1);
        ASSERT_EQ(package.GetEntryCount(), 1u) << "still a readable package";
        EXPECT_EQ(package.AppendData(3, "new", false), 0u);
        // The error code tells this refusal from a failed write, which also returns 0.
        EXPECT_EQ(package.GetError().Code(), GlowErr::kPackageLayout);
        EXPECT_EQ(ReadFileBytes(dir / "package"), *file);
    }
}

TEST_F(SelfExeTest, ExtractReplacesTheTargetWithoutWritingThroughALink)
{
    WriteFileBytes(dir / "package", BuildPackage(host, {TextBytes("content")}));
    WriteFileBytes(dir / "elsewhere", TextBytes("keep me"));
    // The target starts as a link to another file. Simply opening it for writing would follow the
    // link and overwrite "elsewhere".
    ASSERT_EQ(symlink((dir / "elsewhere").c_str(), (dir / "target").c_str()), 0);
    CSelfExe package;
    ASSERT_EQ(package.Open(dir / "package", false), 1);
    EXPECT_EQ(package.ExtractEntry(0, dir / "target"), 7u);
    EXPECT_EQ(ReadFileBytes(dir / "target"), TextBytes("content"));
    // The two paths now give different content, so the link itself was replaced and the file it
    // pointed to was left alone.
    EXPECT_EQ(ReadFileBytes(dir / "elsewhere"), TextBytes("keep me"));
    // Extraction does not create missing parent folders. It fails with 0.
    EXPECT_EQ(package.ExtractEntry(0, dir / "no-such-folder/target"), 0u);
}

}  // namespace
