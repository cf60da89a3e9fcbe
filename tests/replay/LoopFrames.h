// LoopFrames: synthetic frames for the loop file tests — a square moving over a gradient.
#pragma once

#include <cstdint>
#include <vector>

namespace LoopFrames {

constexpr uint32_t kWidth = 200;
constexpr uint32_t kHeight = 120;

inline std::vector<uint32_t> Frame(uint32_t index, uint32_t side = 20)
{
    std::vector<uint32_t> pixels(kWidth * kHeight);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            pixels[y * kWidth + x] = 0xFF000000u | (x << 16) | (y << 8) | 0x40;
    const uint32_t left = (index * 7) % (kWidth - side);
    for (uint32_t y = 50; y < 50 + side; ++y)
        for (uint32_t x = left; x < left + side; ++x)
            pixels[y * kWidth + x] = 0xFFFF0000u + index;
    return pixels;
}

} // namespace LoopFrames
