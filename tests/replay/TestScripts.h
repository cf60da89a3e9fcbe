// TestScripts: frame scripts (AVM1 actions) and movies that carry them, for the replay tests,
// written by the default movie's encoder. The main timeline's square steps right every frame,
// a sprite's square steps right lower down, so every frame of every timeline looks different.
#pragma once

#include "TestMovies.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace TestScripts {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t kTagFrameLabel = 43;

inline Bytes Action(uint8_t code)
{
    return {code};
}

// An action with a body: the code, the body's U16 length, the body.
inline Bytes WithBody(uint8_t code, const Bytes& body)
{
    Bytes out{code, uint8_t(body.size()), uint8_t(body.size() >> 8)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline Bytes Text(const std::string& text)
{
    Bytes out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

inline Bytes Play()
{
    return Action(0x06);
}
inline Bytes Stop()
{
    return Action(0x07);
}
inline Bytes NextFrame()
{
    return Action(0x04);
}
inline Bytes Pop()
{
    return Action(0x17);
}
inline Bytes GotoFrame(uint16_t frame)
{
    return WithBody(0x81, {uint8_t(frame), uint8_t(frame >> 8)});
}
inline Bytes GotoLabel(const std::string& label)
{
    return WithBody(0x8C, Text(label));
}
inline Bytes SetTarget(const std::string& target)
{
    return WithBody(0x8B, Text(target));
}
inline Bytes GotoFrame2(bool play)
{
    return WithBody(0x9F, {uint8_t(play ? 1 : 0)});
}
inline Bytes PushInt(int32_t value)
{
    const auto v = uint32_t(value);
    return WithBody(0x96, {7, uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}
inline Bytes PushString(const std::string& text)
{
    Bytes body{0};
    const Bytes t = Text(text);
    body.insert(body.end(), t.begin(), t.end());
    return WithBody(0x96, body);
}

// The actions one after another, then the End action.
inline Bytes Script(std::initializer_list<Bytes> actions)
{
    Bytes out;
    for (const Bytes& action : actions)
        out.insert(out.end(), action.begin(), action.end());
    out.push_back(0);
    return out;
}

struct Timeline {
    uint16_t frames = 1;
    std::map<uint16_t, Bytes> scripts;       // DoAction per frame
    std::map<uint16_t, std::string> labels;  // FrameLabel per frame
};

// Writes a timeline's frames into movie: the square (character shape) at depth 1 stepping 10
// pixels right a frame at height y (twips), with labels and scripts, and the PlaceObject2 body
// placing in frame placeAt when there is one.
inline void WriteFrames(SwfMovie& movie, const Timeline& timeline, uint16_t shape, int32_t y, const Bytes& placing = {},
                        uint16_t placeAt = 0)
{
    for (uint16_t f = 0; f < timeline.frames; ++f) {
        const auto at = SwfMovie::Transform::Make(0.5, 0, 200 + f * 200, y);
        movie.Place(1, f == 0 ? shape : 0, at);
        if (f == placeAt && !placing.empty())
            movie.RawTag(TestMovies::kTagPlaceObject2, placing);
        if (timeline.labels.count(f))
            movie.RawTag(kTagFrameLabel, Text(timeline.labels.at(f)));
        if (timeline.scripts.count(f))
            movie.RawTag(TestMovies::kTagDoAction, timeline.scripts.at(f));
        movie.ShowFrame();
    }
}

// PlaceObject2 of character at depth under name (flags: has name, has character).
inline Bytes PlaceNamed(uint16_t depth, uint16_t character, const std::string& name)
{
    Bytes body{0x22, uint8_t(depth), uint8_t(depth >> 8), uint8_t(character), uint8_t(character >> 8)};
    const Bytes t = Text(name);
    body.insert(body.end(), t.begin(), t.end());
    return body;
}

// A 320×200 movie at 12 frames a second: the main timeline, and a sprite (character 10) named
// "spin" placed in frame spriteFrame of the main timeline when sprite.frames is not zero.
inline Bytes Movie(const Timeline& main, const Timeline& sprite = Timeline{0, {}, {}}, uint16_t spriteFrame = 0)
{
    SwfMovie movie(320, 200, 12);
    movie.SetBackgroundColor(0, 0, 0x77);
    TestMovies::DefineSquare(movie, 1);
    if (sprite.frames) {
        SwfMovie inner(0, 0, 0);
        WriteFrames(inner, sprite, 1, 2000);
        movie.DefineSprite(10, inner);
    }
    WriteFrames(movie, main, 1, 400, sprite.frames ? PlaceNamed(2, 10, "spin") : Bytes(), spriteFrame);
    return movie.Finish();
}

}  // namespace TestScripts
