// CLoopWriter: builds a stored loop file from a page's frames, one picture at a time.
//
// Each frame is compared with the one before it in tiles; the changed tiles are joined into
// rectangles (runs along a tile row, then runs of equal rows), and their pixels are compressed
// with zstd. The file stays in memory until Finish(); Size() lets the caller give up once it
// grows past what one page may keep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ZSTD_CCtx_s;

class CLoopWriter {
public:
    struct Rect { uint16_t x, y, width, height; };

    // The side of a comparison tile, in pixels.
    static constexpr int kTile = 32;

    // frames: all frames, intro: the first of them played once (the loop is the rest);
    // rate8_8: frames a second as 8.8 fixed point; level: zstd's compression level.
    CLoopWriter(uint32_t width, uint32_t height, uint32_t frames, uint32_t rate8_8, uint32_t intro = 0, int level = 3);
    ~CLoopWriter();
    CLoopWriter(const CLoopWriter&) = delete;
    CLoopWriter& operator=(const CLoopWriter&) = delete;

    // Adds the next frame: width × height pixels, stride pixels from one row to the next.
    // False when all frames are in already or compression failed.
    bool AddFrame(const uint32_t* pixels, size_t stride);
    // Bytes so far.
    size_t Size() const { return m_file.size(); }
    // Ends the file once every frame is in: the record that turns the last frame back into the
    // loop's first, the index, the header. False (out empty) when frames are missing or it failed.
    bool Finish(std::vector<uint8_t>& out);

    // The rectangles in which two pictures differ (exposed for tests and the benchmark).
    static std::vector<Rect> ChangedRects(const uint32_t* before, const uint32_t* after, uint32_t width,
                                          uint32_t height);

private:
    bool AddRecord(const uint32_t* before, const uint32_t* after);
    void Append(const void* data, size_t size);
    void AppendU16(uint16_t value);
    void AppendU32(uint32_t value);
    void AppendU64(uint64_t value);

    uint32_t m_width, m_height, m_nFrames, m_rate, m_nIntro;
    int m_level;
    uint32_t m_nAdded = 0;
    bool m_bFailed = false;
    std::vector<uint32_t> m_loopStart;  // frame m_nIntro, where the wrap record leads
    std::vector<uint32_t> m_previous;
    std::vector<uint32_t> m_scratch;  // the rectangles' pixels before compression
    std::vector<uint8_t> m_packed;    // and after
    std::vector<uint64_t> m_offsets;  // of the records
    std::vector<uint8_t> m_file;
    ZSTD_CCtx_s* m_pContext = nullptr;
};
