// Fuzz target: any bytes as a frame script — read as an action list on their own, and followed
// as the last frame's script of a small movie with a labelled sprite. Nothing is read outside the
// bytes, the walk ends within its bounds, and a movie that repeats has an intro and loop in bounds.
#include "CMovieLoop.h"
#include "CTimelineScript.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Tag(std::vector<uint8_t>& out, uint16_t code, const std::vector<uint8_t>& body)
{
    const uint16_t head = uint16_t(code << 6) | 0x3F;  // always the long form
    const uint32_t length = uint32_t(body.size());
    out.insert(out.end(),
               {uint8_t(head), uint8_t(head >> 8), uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16),
                uint8_t(length >> 24)});
    out.insert(out.end(), body.begin(), body.end());
}

// A movie of four frames holding a sprite named "a" of three frames labelled "l" at its second,
// the script on the main timeline's last frame and on the sprite's.
std::vector<uint8_t> MovieWith(const std::vector<uint8_t>& script)
{
    constexpr uint16_t kShowFrame = 1, kDoAction = 12, kPlaceObject2 = 26, kDefineSprite = 39, kFrameLabel = 43;
    std::vector<uint8_t> sprite = {5, 0, 3, 0};  // character 5, 3 frames
    Tag(sprite, kShowFrame, {});
    Tag(sprite, kFrameLabel, {'l', 0});
    Tag(sprite, kShowFrame, {});
    Tag(sprite, kDoAction, script);
    Tag(sprite, kShowFrame, {});
    Tag(sprite, 0, {});
    std::vector<uint8_t> body = {0x00, 0, 12, 4, 0};  // empty stage rectangle, 12 fps, 4 frames
    Tag(body, kDefineSprite, sprite);
    Tag(body, kPlaceObject2, {0x22, 1, 0, 5, 0, 'a', 0});
    for (int f = 0; f < 3; ++f)
        Tag(body, kShowFrame, {});
    Tag(body, kDoAction, script);
    Tag(body, kShowFrame, {});
    Tag(body, 0, {});
    std::vector<uint8_t> movie = {'F', 'W', 'S', 8, 0, 0, 0, 0};
    movie.insert(movie.end(), body.begin(), body.end());
    const uint32_t size = uint32_t(movie.size());
    for (int i = 0; i < 4; ++i)
        movie[size_t(4 + i)] = uint8_t(size >> (8 * i));
    return movie;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr uint32_t kBound = 600;
    CTimelineScript script;
    script.Read(data, size);
    if (!script.SteersOnly() && !script.Steps().empty())
        std::abort();
    CMovieLoop movie;
    movie.Analyse(MovieWith(std::vector<uint8_t>(data, data + size)), kBound);
    if (movie.Repeats()
        && (movie.Frames() == 0 || movie.Frames() > kBound || movie.Intro() > CTimelineWalk::kMaxIntroFrames))
        std::abort();
    return 0;
}
