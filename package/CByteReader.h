// CByteReader: bounds-checked little-endian reads from a byte buffer, with a sticky "ok" flag.
//
// A parser reads every field it needs and checks Ok() once at the end: a read past the end
// yields 0 and clears the flag instead of touching memory outside the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class CByteReader {
public:
    CByteReader(const uint8_t* data, size_t size) : m_pData(data), m_nSize(size) {}

    // The 32-bit little-endian value at offset; 0 (and not ok) when it does not fit.
    uint32_t U32(size_t offset)
    {
        if (!Fits(offset, 4))
            return 0;
        const uint8_t* p = m_pData + offset;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }

    // Copies n bytes at offset into out; zeroes out (and is not ok) when they do not fit.
    void Bytes(size_t offset, void* out, size_t n)
    {
        if (!Fits(offset, n)) {
            std::memset(out, 0, n);
            return;
        }
        std::memcpy(out, m_pData + offset, n);
    }

    bool Ok() const { return m_bOk; }

private:
    bool Fits(size_t offset, size_t n)
    {
        if (offset > m_nSize || n > m_nSize - offset)
            m_bOk = false;
        return m_bOk;
    }

    const uint8_t* m_pData;
    size_t m_nSize;
    bool m_bOk = true;
};

// Writes value as 4 little-endian bytes at out.
inline void PutU32LE(uint8_t* out, uint32_t value)
{
    out[0] = uint8_t(value);
    out[1] = uint8_t(value >> 8);
    out[2] = uint8_t(value >> 16);
    out[3] = uint8_t(value >> 24);
}
