// ByteReader: a bounds-checked little-endian reader over a byte range.
//
// The "ok" flag is sticky: a read that would pass the end sets it to false, yields
// zero and moves no further, so a parser reads every field in order and checks once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool Ok() const { return m_ok; }
    std::size_t Offset() const { return m_offset; }
    std::size_t Size() const { return m_size; }
    std::size_t Remaining() const { return m_offset <= m_size ? m_size - m_offset : 0; }

    // Moves to an absolute offset; an offset past the end fails.
    void Seek(std::size_t offset)
    {
        if (!m_ok || offset > m_size) {
            m_ok = false;
            return;
        }
        m_offset = offset;
    }

    std::uint8_t U8()
    {
        const std::uint8_t* p = Take(1);
        return p ? p[0] : 0;
    }

    std::uint16_t U16()
    {
        const std::uint8_t* p = Take(2);
        return p ? static_cast<std::uint16_t>(p[0] | (p[1] << 8)) : 0;
    }

    std::uint32_t U32()
    {
        const std::uint8_t* p = Take(4);
        if (!p)
            return 0;
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }

    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }

    // Copies n bytes to out; on failure out is zero-filled.
    void Bytes(void* out, std::size_t n)
    {
        const std::uint8_t* p = Take(n);
        if (p)
            std::memcpy(out, p, n);
        else if (n)
            std::memset(out, 0, n);
    }

    // Skips n bytes.
    void Skip(std::size_t n) { Take(n); }

private:
    const std::uint8_t* Take(std::size_t n)
    {
        if (!m_ok || n > Remaining()) {
            m_ok = false;
            return nullptr;
        }
        const std::uint8_t* p = m_data + m_offset;
        m_offset += n;
        return p;
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
    bool m_ok = true;
};
