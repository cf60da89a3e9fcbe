// Tests for CLoopWriter and CLoopReader: frames come back exactly, only changes are stored, and
// a damaged file is refused whole.
#include "CLoopReader.h"
#include "CLoopWriter.h"
#include "CraftedLoops.h"
#include "LoopFormat.h"
#include "LoopFrames.h"

#include <gtest/gtest.h>

using namespace LoopFrames;

namespace {

std::vector<uint8_t> WriteLoop(uint32_t frames, uint32_t intro = 0)
{
    CLoopWriter writer(kWidth, kHeight, frames, 12 * 256, intro);
    for (uint32_t i = 0; i < frames; ++i)
        EXPECT_TRUE(writer.AddFrame(Frame(i).data(), kWidth));
    std::vector<uint8_t> file;
    EXPECT_TRUE(writer.Finish(file));
    return file;
}

uint64_t ReadU64(const std::vector<uint8_t>& file, size_t at)
{
    uint64_t value = 0;
    for (size_t i = 0; i < 8; ++i)
        value |= uint64_t(file[at + i]) << (8 * i);
    return value;
}

void WriteU64(std::vector<uint8_t>& file, size_t at, uint64_t value)
{
    for (size_t i = 0; i < 8; ++i)
        file[at + i] = uint8_t(value >> (8 * i));
}

} // namespace

TEST(CLoopFileTest, ReplayGivesBackEveryFrameAndWraps)
{
    constexpr uint32_t kFrames = 9;
    CLoopReader reader;
    ASSERT_TRUE(reader.Load(WriteLoop(kFrames)));
    EXPECT_EQ(reader.Width(), kWidth);
    EXPECT_EQ(reader.Frames(), kFrames);
    EXPECT_DOUBLE_EQ(reader.FrameRate(), 12);

    std::vector<uint32_t> picture(kWidth * kHeight, 0);
    ASSERT_TRUE(reader.DrawKey(picture.data(), kWidth));
    EXPECT_EQ(picture, Frame(0));
    // Twice round the loop, one change record at a time: the wrap to frame 0 included.
    for (uint32_t step = 1; step <= 2 * kFrames; ++step) {
        const uint32_t frame = step % kFrames;
        std::vector<CLoopReader::Rect> changed;
        ASSERT_TRUE(reader.DrawFrame(frame, picture.data(), kWidth, &changed));
        ASSERT_EQ(picture, Frame(frame)) << "frame " << frame;
        uint32_t area = 0;
        for (const auto& r : changed)
            area += uint32_t(r.width) * r.height;
        EXPECT_LT(area, kWidth * kHeight / 2) << "frame " << frame << " redraws too much";
    }
    std::vector<uint32_t> whole(kWidth * kHeight, 0);
    ASSERT_TRUE(reader.DrawWhole(5, whole.data(), kWidth));
    EXPECT_EQ(whole, Frame(5));
}

TEST(CLoopFileTest, AnIntroPlaysOnceAndALoopOfOneFrameIsAStill)
{
    struct Case {
        uint32_t frames, intro;
        std::vector<uint32_t> order;  // the frames from frame 0 on, in play order
    };
    const Case cases[] = {
        {6, 2, {0, 1, 2, 3, 4, 5, 2, 3, 4, 5, 2}},
        {4, 3, {0, 1, 2, 3, 3, 3}},  // a still after three frames
        {1, 0, {0, 0, 0}},           // a still from the start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames after " << c.intro);
        CLoopReader reader;
        ASSERT_TRUE(reader.Load(WriteLoop(c.frames, c.intro)));
        EXPECT_EQ(reader.Intro(), c.intro);
        EXPECT_EQ(reader.IsStill(), c.frames - c.intro == 1);
        std::vector<uint32_t> picture(kWidth * kHeight, 0);
        ASSERT_TRUE(reader.DrawKey(picture.data(), kWidth));
        for (size_t i = 1; i < c.order.size(); ++i) {
            std::vector<CLoopReader::Rect> changed;
            ASSERT_TRUE(reader.DrawNext(c.order[i - 1], picture.data(), kWidth, &changed));
            ASSERT_EQ(reader.Next(c.order[i - 1]), c.order[i]);
            ASSERT_EQ(picture, Frame(c.order[i])) << "step " << i;
            EXPECT_EQ(reader.FrameAfter(i), c.order[i]);
            if (c.order[i] == c.order[i - 1]) {
                EXPECT_TRUE(changed.empty()) << "a still redraws nothing";
            }
        }
    }
    // An intro as long as the whole file leaves no loop: refused by the writer and the reader.
    CLoopWriter writer(kWidth, kHeight, 2, 256, 2);
    EXPECT_FALSE(writer.AddFrame(Frame(0).data(), kWidth));
    std::vector<uint8_t> file = WriteLoop(3, 1);
    file[LoopFormat::kIntroOffset] = 3;
    WriteU64(file, LoopFormat::kChecksumOffset,
             LoopFormat::Fnv1a(file.data() + LoopFormat::kHeaderSize, file.size() - LoopFormat::kHeaderSize));
    CLoopReader reader;
    EXPECT_FALSE(reader.Load(file));
}

TEST(CLoopFileTest, ChangedRectsCoverExactlyTheChangedTiles)
{
    constexpr uint32_t W = 100, H = 70; // tiles of 32: 4 × 3, the last ones partial
    const std::vector<uint32_t> base(W * H, 1);
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, uint32_t>> pixels; // changed (x, y)
        std::vector<CLoopWriter::Rect> rects;
    };
    const Case cases[] = {
        {"nothing", {}, {}},
        {"one pixel", {{40, 10}}, {{32, 0, 32, 32}}},
        {"edge tiles are clipped", {{99, 69}}, {{96, 64, 4, 6}}},
        {"a run along a row", {{5, 40}, {40, 40}, {70, 40}}, {{0, 32, 96, 32}}},
        {"a column of tiles", {{40, 1}, {40, 40}, {40, 69}}, {{32, 0, 32, 70}}},
        {"two apart", {{1, 1}, {99, 1}}, {{0, 0, 32, 32}, {96, 0, 4, 32}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> after = base;
        for (auto [x, y] : c.pixels)
            after[y * W + x] = 2;
        const auto rects = CLoopWriter::ChangedRects(base.data(), after.data(), W, H);
        ASSERT_EQ(rects.size(), c.rects.size());
        for (size_t i = 0; i < rects.size(); ++i) {
            EXPECT_EQ(rects[i].x, c.rects[i].x);
            EXPECT_EQ(rects[i].y, c.rects[i].y);
            EXPECT_EQ(rects[i].width, c.rects[i].width);
            EXPECT_EQ(rects[i].height, c.rects[i].height);
        }
    }
}

TEST(CLoopFileTest, ADamagedOrTruncatedFileIsRefusedWhole)
{
    const std::vector<uint8_t> file = WriteLoop(6);
    std::vector<std::pair<const char*, std::vector<uint8_t>>> damaged;
    for (size_t at : {size_t(0), size_t(10), size_t(60), file.size() / 2, file.size() - 3}) {
        std::vector<uint8_t> copy = file;
        copy[at] ^= 0x5A;
        damaged.emplace_back("a flipped byte", copy);
    }
    for (size_t keep : {size_t(0), size_t(30), file.size() / 2, file.size() - 1}) {
        damaged.emplace_back("truncated", std::vector<uint8_t>(file.begin(), file.begin() + long(keep)));
    }
    std::vector<uint8_t> longer = file;
    longer.push_back(0);
    damaged.emplace_back("bytes appended", longer);
    std::vector<uint8_t> older = file;  // from before intros: rendered again, never misread
    older[LoopFormat::kVersionOffset] = 1;
    damaged.emplace_back("the version before intros", older);
    // A record offset near 2^64 in a file whose checksum still matches: offset plus record head
    // wraps around to a small number, and the reader must not read there.
    std::vector<uint8_t> wrapping = file;
    const size_t index = size_t(ReadU64(file, LoopFormat::kIndexOffset));
    for (size_t i = 0; i < 8; ++i)
        wrapping[index + i] = 0xFF;
    WriteU64(wrapping, LoopFormat::kChecksumOffset,
             LoopFormat::Fnv1a(wrapping.data() + LoopFormat::kHeaderSize, wrapping.size() - LoopFormat::kHeaderSize));
    damaged.emplace_back("a record offset that wraps", wrapping);
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        CLoopReader reader;
        EXPECT_FALSE(reader.Load(bytes));
        EXPECT_EQ(reader.Frames(), 0u);
        std::vector<uint32_t> picture(kWidth * kHeight);
        EXPECT_FALSE(reader.DrawKey(picture.data(), kWidth));
    }
}

// Files whose checksum matches but whose records lie: none may take more memory than one
// picture, and none may throw. A record that claims more pixels than the picture is refused
// when opened; one that does not expand fails when drawn.
TEST(CLoopFileTest, RecordsThatLieAreRefusedWithinOnePicture)
{
    constexpr uint32_t kScreenWidth = 1280, kScreenHeight = 800;  // 20,000 rectangles: 80 GB claimed
    struct Case {
        const char* kind;
        bool opens;
        bool drawsKey;
    } cases[] = {
        {"many-rects", false, false}, {"huge-count", false, false}, {"truncated", false, false},
        {"bad-key", true, false},     {"bad-frame", true, true},
    };
    std::vector<uint32_t> picture(size_t(kScreenWidth) * kScreenHeight);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CLoopReader reader;
        bool opened = false;
        ASSERT_NO_THROW(opened = reader.Load(CraftedLoops::Make(c.kind, kScreenWidth, kScreenHeight)));
        EXPECT_EQ(opened, c.opens);
        if (!opened)
            continue;
        EXPECT_EQ(reader.DrawKey(picture.data(), kScreenWidth), c.drawsKey);
        EXPECT_FALSE(reader.DrawWhole(1, picture.data(), kScreenWidth));
    }
    // A compressed frame that says it expands to other than its rectangles' pixels is refused.
    const CraftedLoops::Rect whole{0, 0, uint16_t(kWidth), uint16_t(kHeight)};
    const CraftedLoops::Record good{{whole}, CraftedLoops::Packed(kWidth * kHeight)};
    const CraftedLoops::Record other{{whole}, CraftedLoops::Packed(kWidth * kHeight - 1)};
    CLoopReader reader;
    EXPECT_TRUE(reader.Load(CraftedLoops::Build(kWidth, kHeight, {good, good})));
    EXPECT_FALSE(reader.Load(CraftedLoops::Build(kWidth, kHeight, {good, other})));
}

TEST(CLoopFileTest, AWriterNeedsEveryFrame)
{
    CLoopWriter writer(kWidth, kHeight, 3, 256);
    ASSERT_TRUE(writer.AddFrame(Frame(0).data(), kWidth));
    std::vector<uint8_t> file;
    EXPECT_FALSE(writer.Finish(file));
    EXPECT_TRUE(file.empty());
}
