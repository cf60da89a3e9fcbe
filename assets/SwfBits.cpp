// Bit-level writing for the SWF encoder.
#include "SwfBits.h"

#include <algorithm>
#include <cstdlib>

// Packs numbers into a growing byte buffer, filling each byte from its highest bit down, while
// whole 16- and 32-bit numbers go low byte first. UB does the bit writing, and SB, Rect, Matrix
// and ColorTransform build on it; the whole-byte writers align first and append directly. They
// share m_data and m_nBitPos, so a bit field continues in the byte that the previous one left
// unfinished.
void SwfBits::UB(int nBits, uint32_t value)
{
    for (int i = nBits - 1; i >= 0; --i) {
        if (m_nBitPos == 0)
            m_data.push_back(0);
        if ((value >> i) & 1u)
            m_data.back() |= uint8_t(0x80u >> m_nBitPos);
        m_nBitPos = (m_nBitPos + 1) % 8;
    }
}

void SwfBits::SB(int nBits, int32_t value)
{
    // Keeps the low nBits of the two's complement form: -3 in 4 bits is 1101. Width 32 needs its
    // own mask, because shifting a 32-bit 1 by 32 is undefined.
    UB(nBits, uint32_t(value) & (nBits >= 32 ? 0xFFFFFFFFu : ((1u << nBits) - 1u)));
}

void SwfBits::Align()
{
    // UB appends each byte as zero, so resetting the position leaves the unused bits zero.
    m_nBitPos = 0;
}

void SwfBits::U8(uint8_t value)
{
    Align();
    m_data.push_back(value);
}

void SwfBits::U16(uint16_t value)
{
    U8(uint8_t(value & 0xFF));
    U8(uint8_t(value >> 8));
}

void SwfBits::U32(uint32_t value)
{
    U16(uint16_t(value & 0xFFFF));
    U16(uint16_t(value >> 16));
}

void SwfBits::Bytes(const std::vector<uint8_t>& bytes)
{
    Align();
    m_data.insert(m_data.end(), bytes.begin(), bytes.end());
}

int SwfBits::SignedBits(int32_t value)
{
    int n = 1;
    // The limits are 64-bit so that the shifts cannot overflow. 200 gives 9, as 8 signed bits end
    // at 127.
    while (n < 32 && (value < -(int64_t(1) << (n - 1)) || value > (int64_t(1) << (n - 1)) - 1))
        ++n;
    return n;
}

int SwfBits::SignedBits(std::initializer_list<int32_t> values)
{
    int n = 1;
    for (int32_t v : values)
        n = std::max(n, SignedBits(v));
    return n;
}

void SwfBits::Rect(int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax)
{
    Align();
    const int n = SignedBits({xMin, xMax, yMin, yMax});
    UB(5, uint32_t(n));
    SB(n, xMin);
    SB(n, xMax);
    SB(n, yMin);
    SB(n, yMax);
    Align();
}

void SwfBits::Matrix(double scaleX, double scaleY, double rotate0, double rotate1, int32_t tx, int32_t ty)
{
    Align();
    const bool bScale = scaleX != 1.0 || scaleY != 1.0;
    UB(1, bScale);
    if (bScale) {
        const int32_t sx = Fixed16(scaleX), sy = Fixed16(scaleY);
        const int n = SignedBits({sx, sy});
        UB(5, uint32_t(n));
        SB(n, sx);
        SB(n, sy);
    }
    const bool bRotate = rotate0 != 0.0 || rotate1 != 0.0;
    UB(1, bRotate);
    if (bRotate) {
        const int32_t r0 = Fixed16(rotate0), r1 = Fixed16(rotate1);
        const int n = SignedBits({r0, r1});
        UB(5, uint32_t(n));
        SB(n, r0);
        SB(n, r1);
    }
    // Width 0 leaves out both translation values.
    const int n = (tx == 0 && ty == 0) ? 0 : SignedBits({tx, ty});
    UB(5, uint32_t(n));
    if (n > 0) {
        SB(n, tx);
        SB(n, ty);
    }
    Align();
}

void SwfBits::ColorTransform(const int mult[4], const int add[4])
{
    Align();
    // One width serves all eight terms; a multiplier of 256 needs 10 bits.
    const int n = SignedBits({mult[0], mult[1], mult[2], mult[3], add[0], add[1], add[2], add[3]});
    UB(1, 1); // has add terms
    UB(1, 1); // has multiply terms
    UB(4, uint32_t(n));
    for (int i = 0; i < 4; ++i)
        SB(n, mult[i]);
    for (int i = 0; i < 4; ++i)
        SB(n, add[i]);
    Align();
}
