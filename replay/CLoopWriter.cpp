// CLoopWriter: compares frames in tiles and stores the changed rectangles, zstd-compressed.
#include "CLoopWriter.h"

#include "LoopFormat.h"

#include <zstd.h>

#include <algorithm>
#include <cstring>

using namespace LoopFormat;

CLoopWriter::CLoopWriter(uint32_t width, uint32_t height, uint32_t frames, uint32_t rate8_8, uint32_t intro, int level)
    : m_width(width), m_height(height), m_nFrames(frames), m_rate(rate8_8), m_nIntro(intro), m_level(level)
{
    // Bad arguments do not throw; they make AddFrame and Finish return false. Since intro must be
    // below frames, the loop has at least one frame and m_loopStart is set before Finish can use
    // it.
    m_bFailed = width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || frames == 0 || intro >= frames;
    // Room for the header comes first, so record offsets count from the start of the file; Finish
    // fills it in.
    m_file.resize(kHeaderSize);
    m_pContext = ZSTD_createCCtx();
    if (!m_pContext)
        m_bFailed = true;
}

CLoopWriter::~CLoopWriter()
{
    ZSTD_freeCCtx(m_pContext);
}

// Both pictures must be packed without gaps between rows. The rectangles never overlap, which
// CLoopReader::Check relies on when it bounds their summed area by the picture's; equal pictures
// give none.
std::vector<CLoopWriter::Rect> CLoopWriter::ChangedRects(const uint32_t* before, const uint32_t* after,
                                                         uint32_t width, uint32_t height)
{
    // Rounded up so that a partial tile at the edge counts: a width of 100 gives 4 columns, the
    // last 4 pixels wide.
    const uint32_t nCols = (width + kTile - 1) / kTile;
    const uint32_t nRows = (height + kTile - 1) / kTile;
    // Per tile row, the runs of changed tiles as [first, last) columns.
    std::vector<Rect> open;  // rectangles still growing downwards
    std::vector<Rect> done;
    for (uint32_t row = 0; row < nRows; ++row) {
        const uint32_t y0 = row * kTile;
        const uint32_t y1 = std::min(height, y0 + kTile);
        std::vector<bool> changed(nCols, false);
        for (uint32_t y = y0; y < y1; ++y) {
            const uint32_t* a = before + size_t(y) * width;
            const uint32_t* b = after + size_t(y) * width;
            for (uint32_t col = 0; col < nCols; ++col) {
                if (changed[col])
                    continue;
                const uint32_t x0 = col * kTile;
                const uint32_t n = std::min(width, x0 + kTile) - x0;
                changed[col] = std::memcmp(a + x0, b + x0, n * sizeof(uint32_t)) != 0;
            }
        }
        std::vector<Rect> runs;
        for (uint32_t col = 0; col < nCols;) {
            if (!changed[col]) {
                ++col;
                continue;
            }
            uint32_t end = col;
            while (end < nCols && changed[end])
                ++end;
            const uint32_t x0 = col * kTile;
            // With a width of 100 and columns 2 and 3 changed, x0 is 64 and x1 is 100 rather than
            // 128, so the run is 36 wide.
            const uint32_t x1 = std::min(width, end * kTile);
            runs.push_back(Rect{uint16_t(x0), uint16_t(y0), uint16_t(x1 - x0), uint16_t(y1 - y0)});
            col = end;
        }
        // A run that spans the same columns as a rectangle of the row above extends it.
        std::vector<Rect> next;
        for (Rect& run : runs) {
            auto same = std::find_if(open.begin(), open.end(),
                                     [&](const Rect& r) { return r.x == run.x && r.width == run.width; });
            if (same != open.end()) {
                // Measured from the rectangle's own top, so a short last row comes out right: a
                // top of 32 and a y1 of 90 give 58.
                same->height = uint16_t(y1 - same->y);
                next.push_back(*same);
                // What is left in open after this loop was not extended by this row and is
                // finished.
                open.erase(same);
            } else {
                next.push_back(run);
            }
        }
        done.insert(done.end(), open.begin(), open.end());
        open = std::move(next);
    }
    done.insert(done.end(), open.begin(), open.end());
    return done;
}

bool CLoopWriter::AddFrame(const uint32_t* pixels, size_t stride)
{
    if (m_bFailed || m_nAdded >= m_nFrames)
        return false;
    const size_t nPixels = size_t(m_width) * m_height;
    // The copy drops the caller's stride, because ChangedRects and AddRecord step through rows by
    // m_width.
    std::vector<uint32_t> frame(nPixels);
    for (uint32_t y = 0; y < m_height; ++y)
        std::memcpy(frame.data() + size_t(y) * m_width, pixels + y * stride, m_width * sizeof(uint32_t));
    if (m_nAdded == 0) {
        // The key picture: everything changed since "nothing".
        if (!AddRecord(nullptr, frame.data()))
            return false;
        m_offsets.push_back(0);  // the wrap record is written by Finish, once the last frame is known
    } else if (!AddRecord(m_previous.data(), frame.data())) {
        return false;
    }
    // m_nAdded is still this frame's own number here, and the copy has to be taken before frame is
    // moved away below.
    if (m_nAdded == m_nIntro)
        m_loopStart = frame;
    m_previous = std::move(frame);
    ++m_nAdded;
    return true;
}

// Appends one record: rectangle count, rectangles, packed size, packed pixels. A null before means
// the whole picture. An unchanged frame still gets a record, with no rectangles, because the
// reader finds a frame's record by its position in the index.
bool CLoopWriter::AddRecord(const uint32_t* before, const uint32_t* after)
{
    const std::vector<Rect> rects =
        before ? ChangedRects(before, after, m_width, m_height)
               : std::vector<Rect>{Rect{0, 0, uint16_t(m_width), uint16_t(m_height)}};
    m_scratch.clear();
    // Pixels go in rectangle by rectangle and row by row, the order in which
    // CLoopReader::ExpandRecord takes them out again.
    for (const Rect& r : rects)
        for (uint32_t y = r.y; y < uint32_t(r.y) + r.height; ++y)
            m_scratch.insert(m_scratch.end(), after + size_t(y) * m_width + r.x,
                             after + size_t(y) * m_width + r.x + r.width);
    const size_t rawSize = m_scratch.size() * sizeof(uint32_t);
    m_packed.resize(ZSTD_compressBound(rawSize));
    ZSTD_CCtx_setParameter(m_pContext, ZSTD_c_compressionLevel, m_level);
    // The one-shot call knows the input size and writes it into the zstd frame, where
    // CLoopReader::Check compares it with the rectangles' area.
    const size_t packed = ZSTD_compress2(m_pContext, m_packed.data(), m_packed.size(), m_scratch.data(), rawSize);
    // The size field of a record has 32 bits, so a larger result cannot be stored.
    if (ZSTD_isError(packed) || packed > UINT32_MAX) {
        m_bFailed = true;
        return false;
    }
    // Taken before anything is appended, so that it points at the start of the record.
    m_offsets.push_back(m_file.size());
    AppendU32(uint32_t(rects.size()));
    for (const Rect& r : rects) {
        AppendU16(r.x);
        AppendU16(r.y);
        AppendU16(r.width);
        AppendU16(r.height);
    }
    AppendU32(uint32_t(packed));
    Append(m_packed.data(), packed);
    return true;
}

bool CLoopWriter::Finish(std::vector<uint8_t>& out)
{
    out.clear();
    // A call made before all frames are in only empties out; the remaining frames can still be
    // added.
    if (m_bFailed || m_nAdded != m_nFrames)
        return false;
    // The wrap record: from the last frame back to the loop's first. Its slot was held at index 1.
    const size_t slot = 1;
    // AddRecord puts the new offset at the end, but it belongs in slot 1. With 3 frames the list
    // grows from 4 entries to 5, the last is copied to slot 1, and the list is cut back to 4, the
    // frames plus one that the reader demands.
    const size_t before = m_offsets.size();
    if (!AddRecord(m_previous.data(), m_loopStart.data()))
        return false;
    m_offsets[slot] = m_offsets.back();
    m_offsets.resize(before);

    const uint64_t indexOffset = m_file.size();
    for (uint64_t offset : m_offsets)
        AppendU64(offset);
    const uint64_t fileSize = m_file.size();

    // Taken only after the last append, since growing m_file may move its bytes.
    uint8_t* h = m_file.data();
    auto put = [&](size_t at, uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            h[at + size_t(i)] = uint8_t(value >> (8 * i));
    };
    std::memcpy(h + kMagicOffset, kMagic, sizeof kMagic);
    put(kVersionOffset, kVersion, 4);
    put(kWidthOffset, m_width, 4);
    put(kHeightOffset, m_height, 4);
    put(kFramesOffset, m_nFrames, 4);
    put(kRateOffset, m_rate, 4);
    put(kIntroOffset, m_nIntro, 4);
    put(kIndexOffset, indexOffset, 8);
    put(kFileSizeOffset, fileSize, 8);
    // Covers the records and the index but not the header, so it needs both complete, while the
    // header fields may be written in any order.
    put(kChecksumOffset, Fnv1a(h + kHeaderSize, m_file.size() - kHeaderSize), 8);
    out.swap(m_file);
    m_bFailed = true; // a writer writes one file
    return true;
}

void CLoopWriter::Append(const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    m_file.insert(m_file.end(), p, p + size);
}

// The low byte goes first whatever the machine's own order, as CLoopReader::U16 expects; the wider
// versions build on this one, low half first.
void CLoopWriter::AppendU16(uint16_t value)
{
    const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    Append(bytes, 2);
}

void CLoopWriter::AppendU32(uint32_t value)
{
    AppendU16(uint16_t(value));
    AppendU16(uint16_t(value >> 16));
}

void CLoopWriter::AppendU64(uint64_t value)
{
    AppendU32(uint32_t(value));
    AppendU32(uint32_t(value >> 32));
}
