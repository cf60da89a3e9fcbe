// Fuzz target: expanding an entry archive held in memory.
//
// Nothing may crash or exhaust memory; whatever expands must stay within the ceiling and survive
// a round trip through the archive writer.
#include "CArchiveBinding.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const CArchiveBinding binding;
    std::vector<uint8_t> content;
    const unsigned n = binding.ExpandFile(data, size, content);
    if (n != content.size() || n > kMaxExpandedSize)
        std::abort();
    if (n == 0 || n > (1u << 20))
        return 0;
    std::vector<uint8_t> archive, back;
    if (!binding.CompressFile(content.data(), content.size(), 0, archive) ||
        binding.ExpandFile(archive.data(), archive.size(), back) != n || back != content)
        std::abort();
    return 0;
}
