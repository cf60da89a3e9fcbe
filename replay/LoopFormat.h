// LoopFormat: the layout of a stored loop file — a page's frames, rendered once, for replay.
//
// The file holds one full picture (the first frame) and, for every frame, the rectangles that
// changed since the frame before it. The first `intro` frames play once; then the frames from
// `intro` to the last repeat, and the wrap record turns the last frame back into frame `intro`,
// so a replay wraps without drawing the whole screen. A loop of one frame after the intro is a
// still: nothing changes once it is reached. Each record's
// pixels (premultiplied ARGB32, native 32-bit words as QImage holds them, rows of each
// rectangle one after another) are one zstd frame. All integers are little-endian.
//
//   header    kHeaderSize bytes, fields below
//   records   key picture, then one change record per frame
//   index     (frames + 1) offsets (U64) of the records: the key picture, the wrap record, then
//             the records of frames 1 .. frames-1
//
// A record: U32 rectangle count, then per rectangle U16 x, y, width, height, then U32 size of
// the compressed pixels, then those bytes. The header's checksum covers every byte after the
// header, so a damaged or truncated file is found before anything of it is shown.
#pragma once

#include <cstddef>
#include <cstdint>

namespace LoopFormat {

constexpr char kMagic[8] = {'G', 'L', 'W', 'L', 'O', 'O', 'P', '\0'};
constexpr uint32_t kVersion = 2;  // 1 had no intro: such files are rendered again

constexpr size_t kMagicOffset = 0;         // 8 bytes
constexpr size_t kVersionOffset = 8;       // U32 kVersion
constexpr size_t kWidthOffset = 12;        // U32 picture width in pixels
constexpr size_t kHeightOffset = 16;       // U32 picture height in pixels
constexpr size_t kFramesOffset = 20;       // U32 frames in the file: the intro, then the loop
constexpr size_t kRateOffset = 24;         // U32 frames a second, 8.8 fixed point as in the movie
constexpr size_t kIntroOffset = 28;        // U32 frames played once before the loop (< frames)
constexpr size_t kIndexOffset = 32;        // U64 offset of the index
constexpr size_t kFileSizeOffset = 40;     // U64 the file's whole size
constexpr size_t kChecksumOffset = 48;     // U64 FNV-1a of every byte after the header
constexpr size_t kHeaderSize = 56;

constexpr size_t kRectSize = 8;            // U16 x, y, width, height
constexpr size_t kRecordHeadSize = 4;      // U32 rectangle count
constexpr size_t kRecordSizeField = 4;     // U32 compressed pixel bytes

// The largest picture we store, per side.
constexpr uint32_t kMaxSide = 16384;

static_assert(kChecksumOffset + 8 == kHeaderSize, "the header ends with its checksum");

// FNV-1a, 64 bits, continued from hash.
inline uint64_t Fnv1a(const void* data, size_t size, uint64_t hash = 0xcbf29ce484222325ULL)
{
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= p[i];
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

} // namespace LoopFormat
