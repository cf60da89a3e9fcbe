// Tests for CMovieLoop: loop lengths of nested timelines and what makes a movie play live.
#include "CMovieLoop.h"
#include "TestMovies.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using namespace TestMovies;
using Verdict = CMovieLoop::Verdict;

namespace {

using Edit = std::function<void(SwfMovie&)>;

// Each movie is built by a function, so it is made inside the test under its own trace, not while
// the table is being set up.
struct Case {
    const char* name;
    std::function<std::vector<uint8_t>()> make;
    Verdict verdict;
    uint32_t frames; // the loop length when it repeats
};

// Puts one raw tag into a movie that otherwise repeats: 4 main frames and a sprite of 3 give a
// loop of 12. Any other verdict therefore comes from the tag. The flag chooses whether the sprite
// or the main timeline gets it.
std::vector<uint8_t> WithTag(uint16_t code, std::vector<uint8_t> body, bool bInSprite)
{
    const Edit none = [](SwfMovie&) {};
    const Edit tag = [=](SwfMovie& m) { m.RawTag(code, body); };
    return Timelines<Edit>(4, {3}, 12, bInSprite ? none : tag, bInSprite ? tag : none);
}

// PlaceObject2 with clip actions: flags (has clip actions, has character), depth, character,
// then the clip action record (reserved, all event flags, one empty record list end).
std::vector<uint8_t> ClipActionsPlace()
{
    // Two-byte values have the low byte first: 5, 0 is the depth and 1, 0 the character.
    return {0x82, 5, 0, 1, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0};
}

// The loop is the least common multiple of the timeline lengths: 6, 4 and 10 meet again after 60
// frames, while 3, 4 and 6 all divide 12 and add nothing. 7, 11, 13 and 17 share no factor, so
// they would need 17,017 frames. A length of 0 stands beside the other verdicts, where it is not
// compared.
const Case kCases[] = {
    {"single timeline", [] { return Timelines(24, {}); }, Verdict::kRepeats, 24},
    {"one frame is a still", [] { return Timelines(1, {}); }, Verdict::kRepeats, 1},
    {"nested sprites of other lengths", [] { return Timelines(6, {4, 10}); }, Verdict::kRepeats, 60},
    {"sprite lengths that divide the main one", [] { return Timelines(12, {3, 4, 6}); }, Verdict::kRepeats, 12},
    {"zlib-compressed", [] { return Compressed(Timelines(6, {4, 10})); }, Verdict::kRepeats, 60},
    {"loop past the bound", [] { return Timelines(7, {11, 13, 17}); }, Verdict::kTooLong, 0},
    {"script on the main timeline", [] { return WithTag(kTagDoAction, {kActionGetTime, 0}, false); }, Verdict::kScript, 0},
    {"script in a sprite", [] { return WithTag(kTagDoAction, {kActionGetTime, 0}, true); }, Verdict::kScript, 0},
    {"init script", [] { return WithTag(kTagDoInitAction, {10, 0, kActionGetTime, 0}, false); }, Verdict::kScript, 0},
    {"an empty init script", [] { return WithTag(kTagDoInitAction, {10, 0, 0}, false); }, Verdict::kRepeats, 12},
    {"ActionScript 3 code", [] { return WithTag(kTagDoABC, {0, 0, 0, 0}, false); }, Verdict::kScript, 0},
    {"button", [] { return WithTag(kTagDefineButton2, {2, 0, 0, 0, 0, 0}, false); }, Verdict::kButton, 0},
    {"old button", [] { return WithTag(kTagDefineButton, {2, 0, 0, 0}, false); }, Verdict::kButton, 0},
    {"clip actions in a sprite", [] { return WithTag(kTagPlaceObject2, ClipActionsPlace(), true); },
     Verdict::kClipActions, 0},
    {"frame rate zero", [] { return Timelines(4, {}, 0); }, Verdict::kNoFrameRate, 0},
    {"LZMA-compressed", [] { return Compressed(Timelines(4, {}), 'Z'); }, Verdict::kCompression, 0},
    {"truncated inside a tag",
     [] {
         auto movie = Timelines(6, {4, 10});
         movie.resize(movie.size() - 40);
         return movie;
     },
     Verdict::kDamaged, 0},
    {"damaged zlib stream",
     [] {
         // Byte 20 lies past the 8-byte header, so the file is still recognised as a compressed
         // movie and fails only on expanding. That is why the verdict is damage and not "not a
         // movie".
         auto movie = Compressed(Timelines(6, {4}));
         movie[20] ^= 0xFF;
         return movie;
     },
     Verdict::kDamaged, 0},
    {"not a movie", [] { return std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}; },
     Verdict::kNotMovie, 0},
    {"empty", [] { return std::vector<uint8_t>{}; }, Verdict::kNotMovie, 0},
};

} // namespace

TEST(CMovieLoopTest, DecidesWhatRepeatsAndHowLong)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CMovieLoop loop;
        loop.Analyse(c.make());
        EXPECT_EQ(loop.GetVerdict(), c.verdict) << CMovieLoop::VerdictText(loop.GetVerdict());
        // The length is only checked for movies that repeat; for the rest the verdict is the whole
        // result.
        if (c.verdict == Verdict::kRepeats) {
            EXPECT_EQ(loop.Frames(), c.frames);
        }
    }
}

TEST(CMovieLoopTest, ReadsStageAndRate)
{
    CMovieLoop loop;
    // The header stores the rate in 1/256 frames a second, so 24.5 is held exactly and must come
    // back without rounding.
    loop.Analyse(Timelines(6, {4, 10}, 24.5));
    EXPECT_EQ(loop.Width(), 320);
    EXPECT_EQ(loop.Height(), 200);
    EXPECT_DOUBLE_EQ(loop.FrameRate(), 24.5);
    EXPECT_EQ(loop.MainFrames(), 6);
    EXPECT_EQ(loop.SpriteFrames(), (std::vector<uint16_t>{4, 10}));
}

// A stage of 31-bit values, the widest the header holds: the extremes subtract without
// overflowing (the fuzz and sanitizer builds stop on signed overflow).
TEST(CMovieLoopTest, ReadsAStageOf31BitValues)
{
    // Bits: 5 of Nbits (31), then Xmin = -2^30, Xmax = 2^30 - 1, Ymin = 2^30 - 1, Ymax = -2^30.
    std::string bits = "11111";
    // In 31-bit two's complement a leading 1 followed by zeros is the lowest value, -2^30, and a
    // leading 0 followed by ones the highest, 2^30 - 1.
    const std::string lowest = "1" + std::string(30, '0'), highest = "0" + std::string(30, '1');
    bits += lowest + highest + highest + lowest;
    // Pads to whole bytes, as the header does after the rectangle: 5 + 4 × 31 = 129 bits become
    // 136, or 17 bytes.
    bits.resize((bits.size() + 7) / 8 * 8, '0');
    std::vector<uint8_t> movie = {'F', 'W', 'S', 6, 0, 0, 0, 0};
    for (size_t i = 0; i < bits.size(); i += 8)
        movie.push_back(uint8_t(std::stoi(bits.substr(i, 8), nullptr, 2)));
    movie.insert(movie.end(), {0, 12, 1, 0, 0x40, 0, 0, 0});  // 12 fps, one frame, ShowFrame, End
    // The length field has four bytes, but the movie is only 8 + 17 + 8 = 33 bytes long, so the
    // lowest one is enough.
    movie[4] = uint8_t(movie.size());
    CMovieLoop loop;
    loop.Analyse(movie);
    // Stage values are twentieths of a pixel. The width is (2^31 - 1) / 20, cut to 107374182; the
    // height is the same number below zero, as its minimum and maximum are swapped. The sums here
    // use 64 bits so that the expected values cannot overflow either.
    EXPECT_EQ(loop.Width(), int(((int64_t(1) << 31) - 1) / 20));
    EXPECT_EQ(loop.Height(), int((-(int64_t(1) << 31) + 1) / 20));
    EXPECT_DOUBLE_EQ(loop.FrameRate(), 12.0);
}

TEST(CMovieLoopTest, TheDefaultMovieRepeats)
{
    const std::string path = std::string(GLOW_APP_DIR) + "/Glowpane.swf";
    // The movie is a build product, so a tree without it skips this test and does not fail.
    if (!std::ifstream(path))
        GTEST_SKIP() << "the default movie is not built: " << path;
    CMovieLoop loop;
    loop.AnalyseFile(path);
    EXPECT_TRUE(loop.Repeats()) << CMovieLoop::VerdictText(loop.GetVerdict());
    // A still would also count as repeating, with a length of 1, so this asks for real movement.
    EXPECT_GT(loop.Frames(), 1u);
}
