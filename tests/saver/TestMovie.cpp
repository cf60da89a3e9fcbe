// TestMovie: writing a one-shape SWF bit by bit.
#include "TestMovie.h"

#include <algorithm>

namespace {
constexpr int kTwipsPerPixel = 20;
constexpr int kTagShowFrame = 1;
constexpr int kTagDefineShape = 2;
constexpr int kTagSetBackgroundColor = 9;
constexpr int kTagPlaceObject2 = 26;
constexpr int kShapeId = 1;

// Packs bit fields most significant bit first, as SWF does.
class BitWriter {
public:
    void Bits(std::uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            if (m_used == 0)
                m_bytes.push_back(char(0));
            if ((value >> i) & 1)
                m_bytes.back() |= static_cast<char>(0x80 >> m_used);
            m_used = (m_used + 1) % 8;
        }
    }
    void Signed(int value, int count) { Bits(static_cast<std::uint32_t>(value) & ((1u << count) - 1), count); }
    void Align() { m_used = 0; }
    void Byte(int value) { Align(); m_bytes.push_back(static_cast<char>(value)); }
    void U16(int value) { Byte(value & 0xFF); Byte((value >> 8) & 0xFF); }
    void Rgb(std::uint32_t c) { Byte((c >> 16) & 0xFF); Byte((c >> 8) & 0xFF); Byte(c & 0xFF); }
    const QByteArray& Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    int m_used = 0;
};

// Bits a signed value needs, sign included.
int SignedBits(int value)
{
    int bits = 1;
    while ((value < 0 ? ~value : value) >> (bits - 1))
        ++bits;
    return bits;
}

void Rect(BitWriter& w, int width, int height)
{
    const int bits = std::max(SignedBits(width), SignedBits(height));
    w.Bits(static_cast<std::uint32_t>(bits), 5);
    w.Signed(0, bits);
    w.Signed(width, bits);
    w.Signed(0, bits);
    w.Signed(height, bits);
    w.Align();
}

void Tag(QByteArray& out, int code, const QByteArray& body)
{
    BitWriter header;
    if (body.size() < 63) {
        header.U16((code << 6) | body.size());
    } else {
        header.U16((code << 6) | 0x3F);
        header.U16(body.size() & 0xFFFF);
        header.U16(body.size() >> 16);
    }
    out += header.Bytes();
    out += body;
}

void PatchLength(QByteArray& movie)
{
    const std::uint32_t size = static_cast<std::uint32_t>(movie.size());
    for (int i = 0; i < 4; ++i)
        movie[4 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
}
}  // namespace

QByteArray TestMovie::SolidStage(int width, int height, std::uint32_t colour)
{
    const int tw = width * kTwipsPerPixel;
    const int th = height * kTwipsPerPixel;

    BitWriter header;
    for (char c : {'F', 'W', 'S'})
        header.Byte(c);
    header.Byte(6);  // version
    header.U16(0);   // file length, patched below
    header.U16(0);
    Rect(header, tw, th);
    header.U16(12 << 8);  // 12 frames per second (8.8 fixed point)
    header.U16(1);        // one frame
    QByteArray movie = header.Bytes();

    BitWriter background;
    background.Rgb(0x000000);
    Tag(movie, kTagSetBackgroundColor, background.Bytes());

    BitWriter shape;
    shape.U16(kShapeId);
    Rect(shape, tw, th);
    shape.Byte(1);     // one fill style
    shape.Byte(0x00);  // solid
    shape.Rgb(colour);
    shape.Byte(0);     // no line styles
    shape.Bits(1, 4);  // fill index bits
    shape.Bits(0, 4);  // line index bits
    // Style change: select fill 1 on the right-hand side, move to (0, 0).
    const int moveBits = 1;
    shape.Bits(0, 1);      // non-edge record
    shape.Bits(0b00101, 5); // new styles 0, line 0, fill1 1, fill0 0, move to 1
    shape.Bits(moveBits, 5);
    shape.Signed(0, moveBits);
    shape.Signed(0, moveBits);
    shape.Bits(1, 1);      // fill style 1
    // Four straight edges around the stage, clockwise.
    const int deltas[4][2] = {{tw, 0}, {0, th}, {-tw, 0}, {0, -th}};
    for (const auto& d : deltas) {
        const int bits = std::max({SignedBits(d[0]), SignedBits(d[1]), 2});
        shape.Bits(1, 1);  // edge record
        shape.Bits(1, 1);  // straight
        shape.Bits(static_cast<std::uint32_t>(bits - 2), 4);
        shape.Bits(1, 1);  // general line: both deltas
        shape.Signed(d[0], bits);
        shape.Signed(d[1], bits);
    }
    shape.Bits(0, 6);  // end of shape
    Tag(movie, kTagDefineShape, shape.Bytes());

    BitWriter place;
    place.Byte(0x02);  // has character
    place.U16(1);      // depth
    place.U16(kShapeId);
    Tag(movie, kTagPlaceObject2, place.Bytes());
    Tag(movie, kTagShowFrame, {});
    Tag(movie, 0, {});  // end
    PatchLength(movie);
    return movie;
}

QByteArray TestMovie::PaddedTo(const QByteArray& movie, int size, bool random)
{
    QByteArray padded = movie;
    std::uint32_t state = 2463534242u;  // xorshift: the same bytes every run
    while (padded.size() < size) {
        if (random) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
        }
        padded.push_back(random ? static_cast<char>(state & 0xFF) : '\0');
    }
    PatchLength(padded);
    return padded;
}
