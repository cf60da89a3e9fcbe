// CLoopReader: checks a stored loop file and expands its records onto a picture.
#include "CLoopReader.h"

#include "LoopFormat.h"

#include <zstd.h>

#include <cstring>
#include <cstdint>
#include <fstream>

using namespace LoopFormat;

CLoopReader::CLoopReader() : m_pContext(ZSTD_createDCtx()) {}

CLoopReader::~CLoopReader()
{
    ZSTD_freeDCtx(m_pContext);
}

uint64_t CLoopReader::U64(size_t at) const
{
    return uint64_t(U32(at)) | (uint64_t(U32(at + 4)) << 32);
}

uint32_t CLoopReader::U32(size_t at) const
{
    return uint32_t(U16(at)) | (uint32_t(U16(at + 2)) << 16);
}

uint16_t CLoopReader::U16(size_t at) const
{
    return uint16_t(m_file[at] | (m_file[at + 1] << 8));
}

bool CLoopReader::Open(const std::string& path, uint64_t maxSize)
{
    // One read of the whole file: loops run to megabytes, and the replay waits for them.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return Load({});
    const std::streamoff size = in.tellg();
    if (size < 0 || uint64_t(size) > maxSize || !in.seekg(0))
        return Load({});
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(size_t(size));
    } catch (...) {
        return Load({});
    }
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    return Load(in.gcount() == size ? std::move(bytes) : std::vector<uint8_t>());
}

bool CLoopReader::Load(std::vector<uint8_t> bytes)
{
    m_file = std::move(bytes);
    bool ok = false;
    try {
        ok = m_pContext && Check();
    } catch (...) {  // out of memory for the index: the file is refused like a damaged one
        ok = false;
    }
    if (ok)
        return true;
    std::vector<uint8_t>().swap(m_file);
    m_offsets.clear();
    m_width = m_height = m_nFrames = m_nIntro = m_rate = 0;
    return false;
}

bool CLoopReader::Check()
{
    if (m_file.size() < kHeaderSize || std::memcmp(m_file.data(), kMagic, sizeof kMagic) != 0 ||
        U32(kVersionOffset) != kVersion || U64(kFileSizeOffset) != m_file.size() ||
        U64(kChecksumOffset) != Fnv1a(m_file.data() + kHeaderSize, m_file.size() - kHeaderSize))
        return false;
    m_width = U32(kWidthOffset);
    m_height = U32(kHeightOffset);
    m_nFrames = U32(kFramesOffset);
    m_rate = U32(kRateOffset);
    m_nIntro = U32(kIntroOffset);
    const uint64_t index = U64(kIndexOffset);
    if (m_width == 0 || m_height == 0 || m_width > kMaxSide || m_height > kMaxSide || m_nFrames == 0
        || m_nIntro >= m_nFrames || index < kHeaderSize || index > m_file.size()
        || (m_file.size() - index) / 8 != uint64_t(m_nFrames) + 1 || (m_file.size() - index) % 8 != 0)
        return false;
    m_offsets.clear();
    for (uint32_t i = 0; i <= m_nFrames; ++i) {
        // Each record must lie between the header and the index, its rectangles inside the
        // picture and its compressed bytes inside the record.
        const uint64_t at = U64(size_t(index) + 8 * i);
        if (at < kHeaderSize || at > index || index - at < kRecordHeadSize)  // no sum that could wrap
            return false;
        const uint64_t nRects = U32(size_t(at));
        const uint64_t sizeAt = at + kRecordHeadSize + nRects * kRectSize;
        if (sizeAt + kRecordSizeField > index)
            return false;
        // The rectangles of a record never overlap, so together they cover at most the picture:
        // a record claiming more is refused here, before its pixels would be expanded.
        uint64_t area = 0;
        for (uint64_t r = 0; r < nRects; ++r) {
            const size_t rect = size_t(at + kRecordHeadSize + r * kRectSize);
            if (uint32_t(U16(rect)) + U16(rect + 4) > m_width || uint32_t(U16(rect + 2)) + U16(rect + 6) > m_height)
                return false;
            area += uint64_t(U16(rect + 4)) * U16(rect + 6);
            if (area > uint64_t(m_width) * m_height)
                return false;
        }
        const uint64_t packed = U32(size_t(sizeAt));
        if (sizeAt + kRecordSizeField + packed > index)
            return false;
        // The compressed frame must say it expands to exactly the rectangles' pixels.
        const void* frame = m_file.data() + sizeAt + kRecordSizeField;
        if (ZSTD_getFrameContentSize(frame, size_t(packed)) != area * sizeof(uint32_t))
            return false;
        m_offsets.push_back(at);
    }
    return true;
}

bool CLoopReader::DrawRecord(size_t index, uint32_t* picture, size_t stride, std::vector<Rect>* changed)
{
    try {
        return ExpandRecord(index, picture, stride, changed);
    } catch (...) {  // out of memory for the pixels: the record does not expand
        return false;
    }
}

bool CLoopReader::ExpandRecord(size_t index, uint32_t* picture, size_t stride, std::vector<Rect>* changed)
{
    if (index >= m_offsets.size())
        return false;
    const size_t at = size_t(m_offsets[index]);
    const uint32_t nRects = U32(at);
    size_t nPixels = 0;
    for (uint32_t r = 0; r < nRects; ++r) {
        const size_t rect = at + kRecordHeadSize + r * kRectSize;
        nPixels += size_t(U16(rect + 4)) * U16(rect + 6);
    }
    const size_t sizeAt = at + kRecordHeadSize + size_t(nRects) * kRectSize;
    const size_t packed = U32(sizeAt);
    m_pixels.resize(nPixels);
    const size_t expanded = ZSTD_decompressDCtx(m_pContext, m_pixels.data(), nPixels * sizeof(uint32_t),
                                                m_file.data() + sizeAt + kRecordSizeField, packed);
    if (ZSTD_isError(expanded) || expanded != nPixels * sizeof(uint32_t))
        return false;
    if (changed)
        changed->clear();
    const uint32_t* source = m_pixels.data();
    for (uint32_t r = 0; r < nRects; ++r) {
        const size_t rect = at + kRecordHeadSize + r * kRectSize;
        const Rect box{U16(rect), U16(rect + 2), U16(rect + 4), U16(rect + 6)};
        for (uint32_t y = 0; y < box.height; ++y) {
            std::memcpy(picture + (size_t(box.y) + y) * stride + box.x, source, box.width * sizeof(uint32_t));
            source += box.width;
        }
        if (changed)
            changed->push_back(box);
    }
    return true;
}

bool CLoopReader::DrawKey(uint32_t* picture, size_t stride)
{
    return DrawRecord(0, picture, stride, nullptr);
}

uint32_t CLoopReader::FrameAfter(uint64_t count) const
{
    if (m_nFrames == 0 || count < m_nFrames)
        return uint32_t(count);
    return m_nIntro + uint32_t((count - m_nIntro) % (m_nFrames - m_nIntro));
}

// The index holds the key picture, the wrap record, then the record of each frame from 1 on.
bool CLoopReader::DrawFrame(uint32_t frame, uint32_t* picture, size_t stride, std::vector<Rect>* changed)
{
    if (frame == 0)
        return m_nIntro == 0 && DrawRecord(1, picture, stride, changed);
    return frame < m_nFrames && DrawRecord(size_t(frame) + 1, picture, stride, changed);
}

bool CLoopReader::DrawNext(uint32_t frame, uint32_t* picture, size_t stride, std::vector<Rect>* changed)
{
    if (frame >= m_nFrames)
        return false;
    return frame + 1 < m_nFrames ? DrawRecord(size_t(frame) + 2, picture, stride, changed)
                                 : DrawRecord(1, picture, stride, changed);
}

bool CLoopReader::DrawWhole(uint32_t frame, uint32_t* picture, size_t stride)
{
    if (frame >= m_nFrames || !DrawKey(picture, stride))
        return false;
    for (uint32_t i = 1; i <= frame; ++i)
        if (!DrawFrame(i, picture, stride))
            return false;
    return true;
}
