// TestMovies: small Flash movies for the replay tests, written by the default movie's encoder.
#pragma once

#include "SwfMovie.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace TestMovies {

constexpr uint16_t kTagDefineButton = 7;
constexpr uint16_t kTagDoAction = 12;
constexpr uint16_t kTagPlaceObject2 = 26;
constexpr uint16_t kTagDefineButton2 = 34;
constexpr uint16_t kTagDoInitAction = 59;
constexpr uint16_t kTagDoABC = 72;
constexpr uint8_t kActionGetTime = 0x34;  // getTimer(): a script that reads the clock

// A red square.
inline void DefineSquare(SwfMovie& movie, uint16_t id)
{
    SwfMovie::FillStyle red;
    red.colour = {255, 0, 0, 255};
    movie.DefineShape(id, 0, 400, 0, 400, {red}, {SwfMovie::RoundedSquare(1, 200, 200, 200, 20)});
}

// A sprite of `frames` frames in which the square moves one step a frame.
inline SwfMovie MovingSprite(uint16_t shapeId, uint16_t frames)
{
    SwfMovie sprite(0, 0, 0);
    for (uint16_t f = 0; f < frames; ++f) {
        if (f == 0)
            sprite.Place(1, shapeId, SwfMovie::Transform::Make(1, 0, 0, 0));
        else
            sprite.Place(1, 0, SwfMovie::Transform::Make(1, 0, f * 200, 0));
        sprite.ShowFrame();
    }
    return sprite;
}

// A movie whose main timeline has mainFrames frames and which places one sprite of each length
// in spriteFrames; extra is called on the movie before the frames (to add a tag under test) and
// inner on the first sprite.
template <typename Extra = void (*)(SwfMovie&)>
std::vector<uint8_t> Timelines(uint16_t mainFrames, const std::vector<uint16_t>& spriteFrames,
                               double rate = 12, Extra extra = [](SwfMovie&) {},
                               Extra inner = [](SwfMovie&) {})
{
    SwfMovie movie(320, 200, rate);
    movie.SetBackgroundColor(0, 0, 0x77);
    DefineSquare(movie, 1);
    extra(movie);
    uint16_t id = 10;
    for (uint16_t frames : spriteFrames) {
        SwfMovie sprite = MovingSprite(1, frames);
        if (id == 10)
            inner(sprite);
        movie.DefineSprite(id++, sprite);
    }
    for (uint16_t f = 0; f < mainFrames; ++f) {
        if (f == 0) {
            for (uint16_t s = 0; s < spriteFrames.size(); ++s)
                movie.Place(uint16_t(10 + s), uint16_t(10 + s), SwfMovie::Transform::Make(1, 0, 0, s * 800));
        }
        movie.ShowFrame();
    }
    return movie.Finish();
}

// The movie compressed with zlib (CWS) or marked LZMA (ZWS, body left as it is).
inline std::vector<uint8_t> Compressed(const std::vector<uint8_t>& fws, char signature = 'C')
{
    uLongf size = signature == 'C' ? compressBound(uLong(fws.size() - 8)) : uLong(fws.size() - 8);
    std::vector<uint8_t> out(8 + size);
    std::memcpy(out.data(), fws.data(), 8);
    out[0] = uint8_t(signature);
    if (signature == 'C')
        compress(out.data() + 8, &size, fws.data() + 8, uLong(fws.size() - 8));
    else
        std::memcpy(out.data() + 8, fws.data() + 8, size);
    out.resize(8 + size);
    return out;
}

} // namespace TestMovies
