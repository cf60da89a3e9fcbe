// A growing byte buffer with the bit fields of the SWF format: unsigned and signed bit values,
// fixed-point numbers, rectangles, matrices and colour transforms, all little-endian.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

class SwfBits
{
public:
    void UB(int nBits, uint32_t value);
    void SB(int nBits, int32_t value);
    void Align(); // pads the current byte with zero bits
    void U8(uint8_t value);
    void U16(uint16_t value);
    void U32(uint32_t value);
    void Bytes(const std::vector<uint8_t>& bytes);

    // Twip rectangle: Nbits UB[5] then four SB[Nbits] values, byte-aligned after.
    void Rect(int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax);
    // Affine matrix: scale and rotate/skew as 16.16 fixed point, translation in twips.
    void Matrix(double scaleX, double scaleY, double rotate0, double rotate1, int32_t tx, int32_t ty);
    // Colour transform with alpha: multipliers as 8.8 fixed point (256 is 1.0), additions -255..255.
    void ColorTransform(const int mult[4], const int add[4]);

    // Bits needed to hold a signed value (at least 1).
    static int SignedBits(int32_t value);
    static int SignedBits(std::initializer_list<int32_t> values);
    static int32_t Fixed16(double value) { return int32_t(value * 65536.0 + (value < 0 ? -0.5 : 0.5)); }

    const std::vector<uint8_t>& Data() const { return m_data; }

private:
    std::vector<uint8_t> m_data;
    int m_nBitPos = 0; // bits used in the last byte; 0 when aligned
};
