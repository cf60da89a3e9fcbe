// Sizing large byte buffers: zero-filled as the package code promises, on huge pages when the
// system offers them, so that filling tens of megabytes does not fault page by page.
#pragma once

#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <vector>

// Makes buffer hold size zero bytes; false (buffer empty) when the memory is not there.
inline bool SizeBuffer(std::vector<uint8_t>& buffer, size_t size)
{
    constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
    try {
        std::vector<uint8_t>().swap(buffer);
        buffer.reserve(size);
        if (size >= 2 * kHugePage) {
            const uintptr_t begin = (reinterpret_cast<uintptr_t>(buffer.data()) + kHugePage - 1) & ~(kHugePage - 1);
            const uintptr_t end = (reinterpret_cast<uintptr_t>(buffer.data()) + size) & ~(kHugePage - 1);
            if (end > begin)
                madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
        }
        buffer.resize(size);
        return true;
    } catch (const std::bad_alloc&) {
        std::vector<uint8_t>().swap(buffer);
        return false;
    }
}
