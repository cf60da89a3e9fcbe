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
    // All frames: the intro, then the loop.
    uint32_t Frames() const { return m_nFrames; }
    // The frames played once before the loop.
    uint32_t Intro() const { return m_nIntro; }
    // A loop of one frame: once there, the picture never changes again.
    bool IsStill() const { return m_nFrames > 0 && m_nFrames - m_nIntro == 1; }
    double FrameRate() const { return m_rate / 256.0; }
    // The frame after frame in play order: the next one, or the loop's first after the last.
    uint32_t Next(uint32_t frame) const { return frame + 1 < m_nFrames ? frame + 1 : m_nIntro; }
    // The frame a replay is at after count frames from frame 0.
    uint32_t FrameAfter(uint64_t count) const;

    // Draws the first frame whole onto picture (Width() × Height(), stride in pixels).
    bool DrawKey(uint32_t* picture, size_t stride);
    // Turns frame-1 into frame on picture (frame 0: the last frame into frame 0, for a loop
    // without intro); the rectangles drawn are put in changed when given. False when the
    // record does not expand or there is no such step.
    bool DrawFrame(uint32_t frame, uint32_t* picture, size_t stride, std::vector<Rect>* changed = nullptr);
    // Turns frame into Next(frame) on picture.
    bool DrawNext(uint32_t frame, uint32_t* picture, size_t stride, std::vector<Rect>* changed = nullptr);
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
    uint32_t m_width = 0, m_height = 0, m_nFrames = 0, m_nIntro = 0, m_rate = 0;
    ZSTD_DCtx_s* m_pContext = nullptr;
};
