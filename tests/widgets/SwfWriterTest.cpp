// The SWF encoder behind the default movie: bit fields against known encodings, and the movie's structure.
#include "SwfBits.h"
#include "SwfMovie.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace {

uint32_t Le32(const std::vector<uint8_t>& d, size_t at)
{
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}

// Walks the tags after the header; returns tag code -> count, and false when a length overruns.
bool WalkTags(const std::vector<uint8_t>& d, size_t at, std::map<int, int>& counts, int& lastCode)
{
    while (at + 2 <= d.size()) {
        const uint16_t header = uint16_t(d[at] | d[at + 1] << 8);
        at += 2;
        uint32_t length = header & 0x3F;
        if (length == 0x3F) {
            if (at + 4 > d.size())
                return false;
            length = Le32(d, at);
            at += 4;
        }
        lastCode = header >> 6;
        ++counts[lastCode];
        if (at + length > d.size())
            return false;
        at += length;
        if (lastCode == 0)
            return at == d.size();
    }
    return false;
}

} // namespace

TEST(SwfBits, SignedBitCounts)
{
    const std::pair<int32_t, int> cases[] = {{0, 1}, {-1, 1}, {1, 2}, {-2, 2}, {2, 3}, {11000, 15}, {-16384, 15}, {16384, 16}};
    for (const auto& [value, bits] : cases)
        EXPECT_EQ(SwfBits::SignedBits(value), bits) << value;
}

TEST(SwfBits, StageRectangleMatchesTheClassicEncoding)
{
    // 550 x 400 pixels in twips, as every SWF header of that size carries it.
    SwfBits bits;
    bits.Rect(0, 11000, 0, 8000);
    EXPECT_EQ(bits.Data(), (std::vector<uint8_t>{0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00}));
}

TEST(SwfBits, MatrixAndColourTransform)
{
    SwfBits translate;
    translate.Matrix(1, 1, 0, 0, 0, 0);
    EXPECT_EQ(translate.Data(), (std::vector<uint8_t>{0x00})); // no scale, no rotation, 0 translate bits

    SwfBits scale;
    scale.Matrix(2.0, 2.0, 0, 0, 20, -20);
    // HasScale, 19 bits of 0x20000 twice, no rotation, 6 bits of 20 and -20.
    SwfBits expected;
    expected.UB(1, 1);
    expected.UB(5, 19);
    expected.SB(19, 0x20000);
    expected.SB(19, 0x20000);
    expected.UB(1, 0);
    expected.UB(5, 6);
    expected.SB(6, 20);
    expected.SB(6, -20);
    EXPECT_EQ(scale.Data(), expected.Data());

    SwfBits colour;
    const int mult[4] = {256, 256, 256, 128};
    const int add[4] = {0, 0, 0, 0};
    colour.ColorTransform(mult, add);
    ASSERT_EQ(colour.Data().size(), size_t((6 + 8 * 10 + 7) / 8));
    EXPECT_EQ(colour.Data()[0] >> 2, 0x3A); // both term sets, 10 bits each
}

TEST(SwfMovie, DefaultMovieIsWellFormed)
{
    std::ifstream in(GLOW_APP_DIR "/Glowpane.swf", std::ios::binary);
    ASSERT_TRUE(in) << "the build writes Glowpane.swf into the application folder";
    const std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(d.size(), 21u);
    EXPECT_EQ(std::string(d.begin(), d.begin() + 3), "FWS");
    EXPECT_EQ(Le32(d, 4), d.size()); // the header's length is the file's
    EXPECT_LT(d.size(), 32u * 1024);

    const int rectBits = d[8] >> 3;
    const size_t afterRect = 8 + (5 + 4 * rectBits + 7) / 8;
    EXPECT_EQ(d[afterRect + 1], 12);           // 12 frames per second (8.8 fixed point)
    const int frames = d[afterRect + 2] | d[afterRect + 3] << 8;
    EXPECT_EQ(frames, 48);

    std::map<int, int> counts;
    int last = -1;
    ASSERT_TRUE(WalkTags(d, afterRect + 4, counts, last));
    EXPECT_EQ(last, 0);
    EXPECT_EQ(counts[1], frames);              // ShowFrame per frame
    EXPECT_EQ(counts[69], 1);                  // FileAttributes
    EXPECT_GE(counts[32], 3);                  // DefineShape3
    EXPECT_EQ(counts[26] % frames, 0);         // every object moves in every frame
}
