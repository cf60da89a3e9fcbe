// CLoopReader: a stored loop file, checked whole when opened, whose frames are drawn onto a
// picture one change record at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ZSTD_DCtx_s;

class CLoopReader {
public:
    struct Rect { uint16_t x, y, width, height; };

    CLoopReader();
    ~CLoopReader();
    CLoopReader(const CLoopReader&) = delete;
    CLoopReader& operator=(const CLoopReader&) = delete;

    // Reads and checks the file: header, size, checksum, index and every record's rectangles.
    // False when it cannot be read or is damaged; nothing of it is kept then. No record may
    // claim more pixels than the picture holds, so drawing takes at most one picture's memory
    // beside the file; no failure (not even running out of memory) leaves these functions.
    // A file larger than maxSize bytes is refused before any of it is read.
    bool Open(const std::string& path, uint64_t maxSize = UINT64_MAX);
    // The same for the bytes of a file.
    bool Load(std::vector<uint8_t> bytes);

    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }
    uint32_t Frames() const { return m_nFrames; }
    double FrameRate() const { return m_rate / 256.0; }

    // Draws the loop's first frame whole onto picture (Width() × Height(), stride in pixels).
    bool DrawKey(uint32_t* picture, size_t stride);
    // Turns frame-1 (frame Frames()-1 for frame 0) into frame on picture; the rectangles drawn
    // are put in changed when given. False when the record does not expand.
    bool DrawFrame(uint32_t frame, uint32_t* picture, size_t stride, std::vector<Rect>* changed = nullptr);
    // Draws frame whole: the key picture, then the records up to it.
    bool DrawWhole(uint32_t frame, uint32_t* picture, size_t stride);

private:
    bool Check();
    bool DrawRecord(size_t index, uint32_t* picture, size_t stride, std::vector<Rect>* changed);
    bool ExpandRecord(size_t index, uint32_t* picture, size_t stride, std::vector<Rect>* changed);
    uint64_t U64(size_t at) const;
    uint32_t U32(size_t at) const;
    uint16_t U16(size_t at) const;

    std::vector<uint8_t> m_file;
    std::vector<uint64_t> m_offsets;
    std::vector<uint32_t> m_pixels; // one record's expanded pixels
    uint32_t m_width = 0, m_height = 0, m_nFrames = 0, m_rate = 0;
    ZSTD_DCtx_s* m_pContext = nullptr;
};
