// CMovieLoop: reads a Flash movie's header and tags to decide whether its picture repeats.
#include "CMovieLoop.h"

#include "ByteReader.h"
#include "CTimelineScript.h"
#include "SwfInflate.h"
#include "SwfPlace.h"

#include <algorithm>
#include <cctype>
#include <cstring>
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
constexpr uint16_t kTagShowFrame = 1;
constexpr uint16_t kTagPlaceObject = 4;
constexpr uint16_t kTagRemoveObject = 5;  // U16 character, U16 depth
constexpr uint16_t kTagDefineButton = 7;
constexpr uint16_t kTagDoAction = 12;
constexpr uint16_t kTagPlaceObject2 = 26;
constexpr uint16_t kTagRemoveObject2 = 28;  // U16 depth
constexpr uint16_t kTagDefineButton2 = 34;
constexpr uint16_t kTagDefineSprite = 39;
constexpr uint16_t kTagFrameLabel = 43;    // string
constexpr uint16_t kTagDoInitAction = 59;  // U16 sprite id, actions
constexpr uint16_t kTagPlaceObject3 = 70;
constexpr uint16_t kTagDoABC = 72;
constexpr uint16_t kTagDoABC2 = 82;

const char kActionScript3[] = "the movie uses ActionScript 3";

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

std::string CMovieLoop::Reason() const
{
    return m_strReason.empty() ? VerdictText(m_verdict) : m_strReason;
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
    m_timelines.resize(1);
    m_timelines[0].frames = std::max<uint16_t>(m_nMainFrames, 1);
    if (!ReadTags(body + reader.Offset(), bodySize - reader.Offset(), 0, 0))
        return;
    if (rate == 0) {
        m_verdict = Verdict::kNoFrameRate;
        return;
    }
    if (m_bScripted) {
        CTimelineWalk walk;
        walk.Walk(m_timelines, m_sprites, maxLoopFrames);
        if (walk.GetVerdict() != CTimelineWalk::Verdict::kCycles) {
            m_verdict = walk.GetVerdict() == CTimelineWalk::Verdict::kTooLong ? Verdict::kTooLong : Verdict::kScript;
            m_strReason = CTimelineWalk::VerdictText(walk.GetVerdict());
            return;
        }
        m_nIntroFrames = walk.Intro();
        m_nLoopFrames = walk.Loop();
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

// Walks one tag list (the movie's or a sprite's) to its End tag or its end, noting what the
// timeline places, removes, labels and scripts per frame; false with the verdict set as soon as
// something makes the movie not repeatable.
bool CMovieLoop::ReadTags(const uint8_t* data, size_t size, size_t timeline, int depth)
{
    ByteReader reader(data, size);
    uint16_t frame = 0;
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
        case kTagEnd: return true;
        case kTagShowFrame:
            if (frame < UINT16_MAX)
                ++frame;
            break;
        case kTagDoAction:
            if (!ReadScript(tag, length, timeline, frame))
                return false;
            break;
        case kTagDoInitAction: {
            // Runs once as the sprite is first used: harmless only when it does nothing.
            CTimelineScript script;
            script.Read(tag + std::min<size_t>(2, length), length - std::min<size_t>(2, length));
            if (!script.SteersOnly() || !script.Steps().empty()) {
                RefuseScript(CTimelineScript::VerdictText(script.SteersOnly() ? CTimelineScript::Verdict::kOther
                                                                              : script.GetVerdict()));
                return false;
            }
            break;
        }
        case kTagDoABC:
        case kTagDoABC2: RefuseScript(kActionScript3); return false;
        case kTagDefineButton:
        case kTagDefineButton2: m_verdict = Verdict::kButton; return false;
        case kTagFrameLabel: {
            const void* end = std::memchr(tag, 0, length);
            std::string label(reinterpret_cast<const char*>(tag),
                              end ? size_t(static_cast<const uint8_t*>(end) - tag) : size_t(length));
            std::transform(label.begin(), label.end(), label.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            m_timelines[timeline].labels.emplace(std::move(label), frame);
            break;
        }
        case kTagPlaceObject:
        case kTagPlaceObject2:
        case kTagPlaceObject3: {
            SwfPlace place;
            if (!place.Read(code, tag, length)) {
                m_verdict = Verdict::kDamaged;
                return false;
            }
            if (place.bHasClipActions) {
                m_verdict = Verdict::kClipActions;
                return false;
            }
            if (place.bHasCharacter)
                m_timelines[timeline].placements.push_back({frame, place.depth, place.character, place.name});
            break;
        }
        case kTagRemoveObject:
        case kTagRemoveObject2: {
            ByteReader remove(tag, length);
            if (code == kTagRemoveObject)
                remove.U16();  // character
            const uint16_t removed = remove.U16();
            if (!remove.Ok()) {
                m_verdict = Verdict::kDamaged;
                return false;
            }
            m_timelines[timeline].removals.emplace_back(frame, removed);
            break;
        }
        case kTagDefineSprite: {
            ByteReader sprite(tag, length);
            const uint16_t id = sprite.U16();
            const uint16_t frames = sprite.U16();
            if (!sprite.Ok() || depth >= kMaxNesting) {
                m_verdict = Verdict::kDamaged;
                return false;
            }
            m_spriteFrames.push_back(frames);
            const size_t index = m_timelines.size();
            m_timelines.emplace_back();
            m_timelines[index].frames = std::max<uint16_t>(frames, 1);
            m_sprites[id] = index;
            if (!ReadTags(tag + sprite.Offset(), length - sprite.Offset(), index, depth + 1))
                return false;
            break;
        }
        default:
            break;
        }
    }
    return true;
}

// A frame script: its steps are kept for the frame, or the movie plays live with its reason.
bool CMovieLoop::ReadScript(const uint8_t* data, size_t size, size_t timeline, uint16_t frame)
{
    CTimelineScript script;
    script.Read(data, size);
    if (!script.SteersOnly()) {
        RefuseScript(CTimelineScript::VerdictText(script.GetVerdict()));
        return false;
    }
    m_bScripted = true;
    CTimelineWalk::Timeline& line = m_timelines[timeline];
    line.bScripted = true;
    if (line.scripts.size() <= frame)
        line.scripts.resize(size_t(frame) + 1);
    line.scripts[frame].push_back(script.Steps());
    return true;
}

void CMovieLoop::RefuseScript(const char* reason)
{
    m_verdict = Verdict::kScript;
    m_strReason = reason;
}
