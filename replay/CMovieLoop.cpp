// CMovieLoop: reads a Flash movie's header and tags to decide whether its picture repeats.
#include "CMovieLoop.h"

#include "ByteReader.h"
#include "SwfInflate.h"

#include <fstream>
#include <iterator>
#include <numeric>

namespace {

// The file header: signature (3 bytes), version (1), file length including the header (U32).
constexpr size_t kHeaderSize = 8;
constexpr size_t kFileLengthOffset = 4;
// The largest movie we expand: 64 MiB.
constexpr uint32_t kMaxMovieSize = uint32_t(64) << 20;

// A tag's record header: code in the upper 10 bits, length in the lower 6; 0x3F means a U32
// length follows.
constexpr uint16_t kLongLength = 0x3F;

// Tag codes that matter here.
constexpr uint16_t kTagEnd = 0;
constexpr uint16_t kTagDefineButton = 7;
constexpr uint16_t kTagDoAction = 12;
constexpr uint16_t kTagPlaceObject2 = 26;
constexpr uint16_t kTagDefineButton2 = 34;
constexpr uint16_t kTagDefineSprite = 39;
constexpr uint16_t kTagDoInitAction = 59;
constexpr uint16_t kTagPlaceObject3 = 70;
constexpr uint16_t kTagDoABC = 72;
constexpr uint16_t kTagDoABC2 = 82;

// PlaceObject2 and PlaceObject3 start with a flags byte whose top bit says clip actions follow.
constexpr uint8_t kPlaceHasClipActions = 0x80;

// Sprites hold control tags only; a sprite inside a sprite is not allowed, but we follow a few
// levels rather than trust that.
constexpr int kMaxNesting = 8;

uint32_t Lcm(uint32_t a, uint32_t b)
{
    return a / std::gcd(a, b) * b;
}

} // namespace

const char* CMovieLoop::VerdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::kRepeats: return "repeats";
    case Verdict::kNotMovie: return "not a Flash movie";
    case Verdict::kDamaged: return "the movie is damaged";
    case Verdict::kCompression: return "the movie's compression is not supported";
    case Verdict::kScript: return "the movie has scripts";
    case Verdict::kButton: return "the movie has buttons";
    case Verdict::kClipActions: return "the movie has clip actions";
    case Verdict::kNoFrameRate: return "the movie has no frame rate";
    case Verdict::kTooLong: return "the movie's loop is too long";
    }
    return "";
}

void CMovieLoop::AnalyseFile(const std::string& path, uint32_t maxLoopFrames)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file;
    if (in) {
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        in.seekg(0);
        if (size > 0 && size <= std::streamoff(kMaxMovieSize)) {
            file.resize(size_t(size));
            in.read(reinterpret_cast<char*>(file.data()), size);
            if (!in)
                file.clear();
        }
    }
    Analyse(file, maxLoopFrames);
}

void CMovieLoop::Analyse(const std::vector<uint8_t>& file, uint32_t maxLoopFrames)
{
    *this = CMovieLoop();
    if (file.size() < kHeaderSize || file[1] != 'W' || file[2] != 'S')
        return;
    ByteReader header(file.data(), file.size());
    header.Seek(kFileLengthOffset);
    const uint32_t declared = header.U32();
    if (declared < kHeaderSize || declared > kMaxMovieSize)
        return;

    // The body: everything after the eight header bytes, expanded when compressed.
    std::vector<uint8_t> expanded;
    const uint8_t* body = file.data() + kHeaderSize;
    size_t bodySize = file.size() - kHeaderSize;
    if (file[0] == 'C') {
        if (!SwfInflate(body, bodySize, declared - kHeaderSize, expanded)) {
            m_verdict = Verdict::kDamaged;
            return;
        }
        body = expanded.data();
        bodySize = expanded.size();
    } else if (file[0] == 'Z') {
        m_verdict = Verdict::kCompression;
        return;
    } else if (file[0] != 'F') {
        return;
    }

    // The stage rectangle: Nbits in the top five bits, then four Nbits values, byte-aligned.
    ByteReader reader(body, bodySize);
    const uint8_t first = reader.U8();
    const int nBits = first >> 3;
    const size_t rectBytes = (5 + 4 * size_t(nBits) + 7) / 8;
    std::vector<uint8_t> rect(rectBytes);
    reader.Seek(0);
    reader.Bytes(rect.data(), rectBytes);
    // Up to 31 bits each: read and subtracted in 64 bits, where no value or difference overflows.
    auto bitsAt = [&](int start) {
        int64_t value = 0;
        for (int i = 0; i < nBits; ++i) {
            const int bit = start + i;
            value = (value << 1) | ((rect[size_t(bit / 8)] >> (7 - bit % 8)) & 1);
        }
        if (nBits > 0 && (value & (int64_t(1) << (nBits - 1))))
            value -= int64_t(1) << nBits;  // sign-extend
        return value;
    };
    const uint16_t rate = reader.U16(); // 8.8 fixed point
    m_nMainFrames = reader.U16();
    if (!reader.Ok())
        return;
    m_width = int((bitsAt(5 + nBits) - bitsAt(5)) / 20);  // within ±2^32 / 20
    m_height = int((bitsAt(5 + 3 * nBits) - bitsAt(5 + 2 * nBits)) / 20);
    m_frameRate = rate / 256.0;

    m_verdict = Verdict::kRepeats;
    if (!ReadTags(body + reader.Offset(), bodySize - reader.Offset(), 0))
        return;
    if (rate == 0) {
        m_verdict = Verdict::kNoFrameRate;
        return;
    }
    uint32_t loop = m_nMainFrames ? m_nMainFrames : 1;
    for (uint16_t frames : m_spriteFrames) {
        loop = Lcm(loop, frames ? frames : 1);
        if (loop > maxLoopFrames)
            break;
    }
    if (loop > maxLoopFrames) {
        m_verdict = Verdict::kTooLong;
        return;
    }
    m_nLoopFrames = loop;
}

// Walks one tag list (the movie's or a sprite's) to its End tag or its end; false with the
// verdict set as soon as something makes the movie not repeatable.
bool CMovieLoop::ReadTags(const uint8_t* data, size_t size, int depth)
{
    ByteReader reader(data, size);
    while (reader.Remaining() > 0) {
        const uint16_t codeAndLength = reader.U16();
        const uint16_t code = codeAndLength >> 6;
        uint32_t length = codeAndLength & kLongLength;
        if (length == kLongLength)
            length = reader.U32();
        if (!reader.Ok() || length > reader.Remaining()) {
            m_verdict = Verdict::kDamaged;
            return false;
        }
        const uint8_t* tag = data + reader.Offset();
        reader.Skip(length);
        switch (code) {
        case kTagEnd:
            return true;
        case kTagDoAction:
        case kTagDoInitAction:
        case kTagDoABC:
        case kTagDoABC2:
            m_verdict = Verdict::kScript;
            return false;
        case kTagDefineButton:
        case kTagDefineButton2:
            m_verdict = Verdict::kButton;
            return false;
        case kTagPlaceObject2:
        case kTagPlaceObject3:
            if (length >= 1 && (tag[0] & kPlaceHasClipActions)) {
                m_verdict = Verdict::kClipActions;
                return false;
            }
            break;
        case kTagDefineSprite: {
            ByteReader sprite(tag, length);
            sprite.U16(); // character id
            const uint16_t frames = sprite.U16();
            if (!sprite.Ok() || depth >= kMaxNesting) {
                m_verdict = Verdict::kDamaged;
                return false;
            }
            m_spriteFrames.push_back(frames);
            if (!ReadTags(tag + sprite.Offset(), length - sprite.Offset(), depth + 1))
                return false;
            break;
        }
        default:
            break;
        }
    }
    return true;
}
