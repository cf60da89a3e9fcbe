// SwfPlace: reading the placing tags' flags, depth, character and name.
#include "SwfPlace.h"

#include "ByteReader.h"

#include <cstring>

namespace {

// Reads a Flash placing tag from front to back, since where each field lies depends on the flags
// and sizes before it. ByteReader takes the whole-byte fields. When an instance name follows, the
// matrix and colour transform before it are measured bit by bit with BitReader and skipped, not
// decoded. One ok flag passes through both skips, so damage in either is noticed before the name
// is looked for.
constexpr uint16_t kTagPlaceObject = 4;  // U16 character, U16 depth, matrix, colour transform
constexpr uint16_t kTagPlaceObject3 = 70;

// PlaceObject2's flags (PlaceObject3's first flags byte is the same).
constexpr uint8_t kHasClipActions = 0x80;
constexpr uint8_t kHasName = 0x20;
constexpr uint8_t kHasRatio = 0x10;
constexpr uint8_t kHasColourTransform = 0x08;
constexpr uint8_t kHasMatrix = 0x04;
constexpr uint8_t kHasCharacter = 0x02;
constexpr uint8_t kMove = 0x01;
// PlaceObject3's second flags byte.
constexpr uint8_t kHasImage = 0x10;
constexpr uint8_t kHasClassName = 0x08;

// Reads bit fields from a byte position on, most significant bit first.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size, size_t at) : m_data(data), m_size(size), m_bit(at * 8) {}
    uint32_t Bits(int n)
    {
        uint32_t value = 0;
        for (int i = 0; i < n; ++i, ++m_bit) {
            // Running past the end yields 0 and leaves m_ok false for good, so callers can read
            // several fields and ask Ok once.
            if (m_bit / 8 >= m_size) {
                m_ok = false;
                return 0;
            }
            value = (value << 1) | ((m_data[m_bit / 8] >> (7 - m_bit % 8)) & 1);
        }
        return value;
    }
    void SkipBits(uint32_t n)
    {
        m_bit += n;
        // Ending exactly at the end is allowed: with 3 bytes, bit 24 gives 3 and passes, bit 25
        // gives 4 and fails.
        if ((m_bit + 7) / 8 > m_size)
            m_ok = false;
    }
    size_t AlignedOffset() const { return (m_bit + 7) / 8; }
    bool Ok() const { return m_ok; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_bit;
    bool m_ok = true;
};

// A MATRIX record: optional scale and rotation pairs, then the translation pair.
size_t SkipMatrix(const uint8_t* data, size_t size, size_t at, bool& ok)
{
    BitReader bits(data, size, at);
    for (int pair = 0; pair < 2; ++pair)
        if (bits.Bits(1))
            bits.SkipBits(2 * bits.Bits(5));
    // The translation has no presence bit. With both pairs absent and a width of 5 the record
    // takes 1 + 1 + 5 + 10 = 17 bits, so the next field starts 3 bytes on.
    bits.SkipBits(2 * bits.Bits(5));
    ok = ok && bits.Ok();
    return bits.AlignedOffset();
}

// A CXFORMWITHALPHA record: flags for add and multiply terms, a size, four values for each.
size_t SkipColourTransform(const uint8_t* data, size_t size, size_t at, bool& ok)
{
    BitReader bits(data, size, at);
    const uint32_t add = bits.Bits(1);
    const uint32_t mult = bits.Bits(1);
    const uint32_t n = bits.Bits(4);
    // With both terms and n = 8 this skips 64 bits; with the 6 bits before them that is 70,
    // rounded up to 9 bytes.
    bits.SkipBits((add + mult) * 4 * n);
    ok = ok && bits.Ok();
    return bits.AlignedOffset();
}

}  // namespace

bool SwfPlace::Read(uint16_t code, const uint8_t* tag, size_t length)
{
    *this = SwfPlace();
    ByteReader reader(tag, length);
    if (code == kTagPlaceObject) {
        bHasCharacter = true;
        character = reader.U16();
        depth = reader.U16();
        return reader.Ok();
    }
    const uint8_t flags = reader.U8();
    const uint8_t flags3 = code == kTagPlaceObject3 ? reader.U8() : 0;
    bHasClipActions = (flags & kHasClipActions) != 0;
    bMove = (flags & kMove) != 0;
    bHasCharacter = (flags & kHasCharacter) != 0;
    depth = reader.U16();
    // A class name stands between the depth and the character, so it must be stepped over, with
    // its closing zero, before the character can be read.
    if ((flags3 & kHasClassName) || ((flags3 & kHasImage) && bHasCharacter)) {
        const size_t at = reader.Offset();
        const void* end = at < length ? std::memchr(tag + at, 0, length - at) : nullptr;
        if (!end)
            return false;
        reader.Skip(size_t(static_cast<const uint8_t*>(end) - (tag + at)) + 1);
    }
    if (bHasCharacter)
        character = reader.U16();
    if (!reader.Ok())
        return false;
    // Without a name nothing behind this point is needed, so the transforms are not checked
    // either.
    if (!(flags & kHasName))
        return true;
    bool ok = true;
    size_t at = reader.Offset();
    if (flags & kHasMatrix)
        at = SkipMatrix(tag, length, at, ok);
    if (flags & kHasColourTransform)
        at = SkipColourTransform(tag, length, at, ok);
    if (flags & kHasRatio)
        at += 2;
    // Testing at against length first keeps length - at from wrapping when the skips or the ratio
    // went past the end.
    const void* end = ok && at < length ? std::memchr(tag + at, 0, length - at) : nullptr;
    if (!end)
        return false;
    name.assign(reinterpret_cast<const char*>(tag + at), size_t(static_cast<const uint8_t*>(end) - (tag + at)));
    return true;
}
