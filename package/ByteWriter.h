// ByteWriter: a bounds-checked little-endian writer into a fixed-size byte range.
//
// Like ByteReader its "ok" flag is sticky: a write past the end sets it to false and
// writes nothing, so an encoder writes every field and checks once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class ByteWriter {
public:
    ByteWriter(std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool Ok() const { return m_ok; }
    std::size_t Offset() const { return m_offset; }

    // Moves to an absolute offset; an offset past the end fails.
    void Seek(std::size_t offset)
    {
        if (!m_ok || offset > m_size) {
            m_ok = false;
            return;
        }
        m_offset = offset;
    }

    void U8(std::uint8_t v)
    {
        if (std::uint8_t* p = Take(1))
            p[0] = v;
    }

    void U16(std::uint16_t v)
    {
        if (std::uint8_t* p = Take(2)) {
            p[0] = static_cast<std::uint8_t>(v);
            p[1] = static_cast<std::uint8_t>(v >> 8);
        }
    }

    void U32(std::uint32_t v)
    {
        if (std::uint8_t* p = Take(4)) {
            p[0] = static_cast<std::uint8_t>(v);
            p[1] = static_cast<std::uint8_t>(v >> 8);
            p[2] = static_cast<std::uint8_t>(v >> 16);
            p[3] = static_cast<std::uint8_t>(v >> 24);
        }
    }

    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }

    void Bytes(const void* in, std::size_t n)
    {
        if (std::uint8_t* p = Take(n))
            if (n)
                std::memcpy(p, in, n);
    }

private:
    std::uint8_t* Take(std::size_t n)
    {
        if (!m_ok || m_offset > m_size || n > m_size - m_offset) {
            m_ok = false;
            return nullptr;
        }
        std::uint8_t* p = m_data + m_offset;
        m_offset += n;
        return p;
    }

    std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
    bool m_ok = true;
};
