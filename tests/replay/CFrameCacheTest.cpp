// Tests for CFrameCache: keys follow what the picture depends on, damaged entries go, the
// bounds hold.
#include "CFrameCache.h"
#include "CLoopReader.h"
#include "CLoopWriter.h"
#include "CPageLoop.h"
#include "CraftedLoops.h"
#include "LoopFrames.h"
#include "TestMovies.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Opening for output empties an existing file first, so a second call on the same path replaces
// its contents whole. The parent folder must already exist, and a failed write is not reported
// here.
void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

// Builds a complete loop file in memory. The rate is given in 1/256 frames a second, so 256 means
// one frame a second; the tests here depend on the file's bytes and frame count, not its speed.
std::vector<uint8_t> Loop(uint32_t frames, uint32_t side = 20)
{
    CLoopWriter writer(LoopFrames::kWidth, LoopFrames::kHeight, frames, 256);
    // The picture returned by Frame is a temporary that lives until the end of the call, so
    // AddFrame may read through the pointer but must not keep it.
    for (uint32_t i = 0; i < frames; ++i)
        writer.AddFrame(LoopFrames::Frame(i, side).data(), LoopFrames::kWidth);
    std::vector<uint8_t> file;
    writer.Finish(file);
    return file;
}

class CFrameCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders, which TearDown deletes whole.
        m_folder = fs::temp_directory_path() /
                   ("replay-cache-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_folder / "page");
        std::ifstream in(std::string(GLOW_TEST_DATA) + "/pages/background-and-movie.htm", std::ios::binary);
        m_page.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A main timeline of 6 frames with a sprite of 4 comes round after 12, so the page counts
        // as repeating and KeyNow gets a usable loop.
        WriteBytes(m_folder / "page/Sunset.swf", TestMovies::Timelines(6, {4}));
        WriteBytes(m_folder / "page/Sunset.jpg", {0xFF, 0xD8, 0xFF, 0xE0});
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // Analyses the page afresh on each call, so a file changed on disk since the last call can
    // show in the key. It returns a value, so it must use EXPECT: the ASSERT macros only work in
    // functions returning void.
    std::string KeyNow(const std::string& page, uint32_t width = 1280, uint32_t height = 800, double scale = 1) const
    {
        CPageLoop loop;
        loop.CheckText(page, (m_folder / "page").string());
        EXPECT_TRUE(loop.Repeats()) << loop.Reason();
        return CFrameCache::Key(loop, width, height, scale);
    }

    fs::path m_folder;
    std::string m_page;
};

} // namespace

TEST_F(CFrameCacheTest, KeyFollowsPageFilesAndSize)
{
    const std::string key = KeyNow(m_page);
    EXPECT_EQ(KeyNow(m_page), key);
    EXPECT_NE(KeyNow(m_page, 1024, 768), key);
    // One device-pixel size, two layouts: a 2560x1600 screen at scale 1 and a 1280x800 one at 2.
    const std::string scaled = KeyNow(m_page, 2560, 1600, 2);
    EXPECT_NE(scaled, KeyNow(m_page, 2560, 1600));
    EXPECT_NE(scaled, KeyNow(m_page, 2560, 1600, 1.5));
    // The last 12 characters hold the size and the scale; at scale 1 the suffix is only the 9
    // characters of "-1280x800".
    EXPECT_EQ(scaled.substr(scaled.size() - 12), "-2560x1600@2");
    EXPECT_EQ(key.substr(key.size() - 9), "-1280x800") << "a scale-1 key is named as before";
    // One trailing space changes nothing on screen, yet it must give a new key: the page's text
    // counts, not its meaning.
    EXPECT_NE(KeyNow(m_page + " "), key);
    WriteBytes(m_folder / "page/Sunset.jpg", {0xFF, 0xD8, 0xFF, 0xE1});
    // Kept as the new baseline. Comparing the movie change below with the first key would pass on
    // the background change alone.
    const std::string newBackground = KeyNow(m_page);
    EXPECT_NE(newBackground, key);
    WriteBytes(m_folder / "page/Sunset.swf", TestMovies::Timelines(6, {5}));
    EXPECT_NE(KeyNow(m_page), newBackground);
}

TEST_F(CFrameCacheTest, StoresOpensAndThrowsAwayDamagedEntries)
{
    const CFrameCache cache((m_folder / "cache").string());
    const std::string key = KeyNow(m_page);
    CLoopReader reader;
    EXPECT_FALSE(cache.Open(key, reader));
    ASSERT_TRUE(cache.Store(key, Loop(5)));
    ASSERT_TRUE(cache.Open(key, reader));
    EXPECT_EQ(reader.Frames(), 5u);

    for (int damage = 0; damage < 2; ++damage) {
        SCOPED_TRACE(damage ? "truncated" : "flipped byte");
        // Stored again in each round, because opening the damaged entry in the round before
        // removed it.
        ASSERT_TRUE(cache.Store(key, Loop(5)));
        const std::string path = cache.EntryPath(key);
        if (damage) {
            fs::resize_file(path, fs::file_size(path) - 100);
        } else {
            // Opening for both reading and writing keeps the contents, so one byte is overwritten
            // in place. The stream closes at the end of this block, which puts the byte on disk
            // before the cache opens the entry.
            std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(200);
            file.put('\x7f');
        }
        // A fresh reader, as the one above still holds the 5 good frames and could not show that a
        // refused entry leaves none.
        CLoopReader damaged;
        EXPECT_FALSE(cache.Open(key, damaged));
        EXPECT_EQ(damaged.Frames(), 0u);
        EXPECT_FALSE(fs::exists(path)) << "a damaged entry stays";
    }
}

// An entry that lies is gone after one try, whether the reader refuses it or the caller finds it
// does not draw; an entry larger than an entry may be is removed without being read.
TEST_F(CFrameCacheTest, EntriesThatCannotBeShownAreThrownAway)
{
    const CFrameCache cache((m_folder / "loops").string());
    for (const char* kind : {"many-rects", "huge-count", "truncated", "bad-key"}) {
        SCOPED_TRACE(kind);
        const std::string key = KeyNow(m_page, 320, 200);
        ASSERT_TRUE(cache.Store(key, CraftedLoops::Make(kind, 320, 200)));
        CLoopReader reader;
        std::vector<uint32_t> picture(320 * 200);
        // Covers both ways out: when Open refuses the entry, the cache has to remove it by itself;
        // when it opens but its key picture does not draw, the caller does so. The check below is
        // the same for both.
        if (cache.Open(key, reader) && !reader.DrawKey(picture.data(), 320))
            cache.Remove(key);
        EXPECT_FALSE(fs::exists(cache.EntryPath(key)));
    }
    const CFrameCache tight((m_folder / "loops").string(), 512);
    const std::string key = KeyNow(m_page);
    const std::vector<uint8_t> large = Loop(6);
    ASSERT_GT(large.size(), tight.EntryLimit());
    // Written straight to the entry's path, because Store refuses entries over the limit and would
    // leave nothing to open.
    WriteBytes(tight.EntryPath(key), large);
    CLoopReader reader;
    EXPECT_FALSE(tight.Open(key, reader));
    EXPECT_FALSE(fs::exists(tight.EntryPath(key)));
}

TEST_F(CFrameCacheTest, BoundsHoldAndTheLeastRecentlyUsedGoFirst)
{
    const uint64_t entry = Loop(5).size();
    // One entry may take one and a half times the measured size, and the whole cache three and a
    // half: three entries fit, a fourth forces one out.
    const CFrameCache cache((m_folder / "cache").string(), entry + entry / 2, 3 * entry + entry / 2);
    EXPECT_FALSE(cache.Store("too-large", Loop(40, 60)));
    EXPECT_FALSE(fs::exists(cache.EntryPath("too-large")));

    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (int i = 0; i < 3; ++i) {
        const std::string key = "entry" + std::to_string(i);
        ASSERT_TRUE(cache.Store(key, Loop(5)));
        // Sets the times by hand, one minute apart with entry0 the oldest, since files written in
        // quick succession could share a time and leave the order open.
        fs::last_write_time(cache.EntryPath(key), past + std::chrono::minutes(i));
    }
    CLoopReader reader;
    // Without this, entry0 would be the first to go. Opening it renews its time, so entry1 is the
    // oldest when entry3 takes the total to four entries, over the limit of three and a half.
    ASSERT_TRUE(cache.Open("entry0", reader)); // now the most recently used
    ASSERT_TRUE(cache.Store("entry3", Loop(5)));
    EXPECT_LE(cache.TotalSize(), 3 * entry + entry / 2);
    EXPECT_TRUE(fs::exists(cache.EntryPath("entry0")));
    EXPECT_FALSE(fs::exists(cache.EntryPath("entry1")));
    EXPECT_TRUE(fs::exists(cache.EntryPath("entry2")));
    EXPECT_TRUE(fs::exists(cache.EntryPath("entry3")));
}
