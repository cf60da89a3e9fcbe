// CraftedLoops: loop files made by hand the way a damaged disk or a hostile user would make
// them — checksums that match, records that lie — for the reader's tests and the saver's run.
#pragma once

#include "CLoopWriter.h"
#include "LoopFormat.h"

#include <zstd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace CraftedLoops {

struct Rect {
    uint16_t x, y, width, height;
};
struct Record {
    std::vector<Rect> rects;
    std::vector<uint8_t> packed;
    uint32_t claimedRects = 0;  // non-zero: the count written in place of rects.size()
};

inline void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    PutU16(out, uint16_t(v));
    PutU16(out, uint16_t(v >> 16));
}
inline void PutU64(std::vector<uint8_t>& out, uint64_t v)
{
    PutU32(out, uint32_t(v));
    PutU32(out, uint32_t(v >> 32));
}
inline void SetU64(std::vector<uint8_t>& out, size_t at, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A whole loop file around records (the key picture first, then one per frame), with its
// size and checksum right.
inline std::vector<uint8_t> Build(uint32_t width, uint32_t height, const std::vector<Record>& records)
{
    std::vector<uint8_t> file(LoopFormat::kMagic, LoopFormat::kMagic + sizeof LoopFormat::kMagic);
    PutU32(file, LoopFormat::kVersion);
    PutU32(file, width);
    PutU32(file, height);
    PutU32(file, uint32_t(records.size() - 1));
    PutU32(file, 12 * 256);
    PutU32(file, 0);
    file.resize(LoopFormat::kHeaderSize, 0);
    std::vector<uint64_t> offsets;
    for (const Record& record : records) {
        offsets.push_back(file.size());
        PutU32(file, record.claimedRects ? record.claimedRects : uint32_t(record.rects.size()));
        for (const Rect& r : record.rects) {
            PutU16(file, r.x);
            PutU16(file, r.y);
            PutU16(file, r.width);
            PutU16(file, r.height);
        }
        PutU32(file, uint32_t(record.packed.size()));
        file.insert(file.end(), record.packed.begin(), record.packed.end());
    }
    SetU64(file, LoopFormat::kIndexOffset, file.size());
    for (uint64_t offset : offsets)
        PutU64(file, offset);
    SetU64(file, LoopFormat::kFileSizeOffset, file.size());
    SetU64(file, LoopFormat::kChecksumOffset,
           LoopFormat::Fnv1a(file.data() + LoopFormat::kHeaderSize, file.size() - LoopFormat::kHeaderSize));
    return file;
}

// pixels grey pixels as one zstd frame with a content checksum; broken: its checksum is wrong,
// so the frame's header is right and its expansion fails.
inline std::vector<uint8_t> Packed(size_t pixels, bool broken = false)
{
    const std::vector<uint32_t> raw(pixels, 0xFF808080u);
    std::vector<uint8_t> packed(ZSTD_compressBound(raw.size() * 4));
    ZSTD_CCtx* context = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
    packed.resize(ZSTD_compress2(context, packed.data(), packed.size(), raw.data(), raw.size() * 4));
    ZSTD_freeCCtx(context);
    if (broken)
        packed.back() ^= 0xFF;
    return packed;
}

// The kinds of crafted loop, by name:
//   many-rects   a key record of 20,000 full-picture rectangles (each alone would fit)
//   huge-count   a key record that claims 2^31 rectangles
//   truncated    a good loop cut short (its checksum no longer matches)
//   bad-key      a good header and index, but the key picture does not expand
//   bad-frame    the key picture expands, the first frame's record does not
// Empty for a kind it does not know.
inline std::vector<uint8_t> Make(const std::string& kind, uint32_t width, uint32_t height)
{
    const Rect whole{0, 0, uint16_t(width), uint16_t(height)};
    const Record good{{whole}, Packed(size_t(width) * height)};
    if (kind == "many-rects")
        return Build(width, height, {Record{std::vector<Rect>(20000, whole), Packed(16)}, good});
    if (kind == "huge-count")
        return Build(width, height, {Record{{whole}, Packed(16), 0x80000000u}, good});
    if (kind == "truncated") {
        std::vector<uint8_t> file = Build(width, height, {good, good, good});
        file.resize(file.size() / 2);
        return file;
    }
    if (kind == "bad-key")
        return Build(width, height, {Record{{whole}, Packed(size_t(width) * height, true)}, good});
    if (kind == "bad-frame")
        return Build(width, height, {good, good, Record{{whole}, Packed(size_t(width) * height, true)}});
    return {};
}

}  // namespace CraftedLoops
