// Fuzz target: opening a file as a package, reading every entry, then appending one.
//
// Whatever the file holds, nothing may crash, and an append must leave every entry that could be
// read before readable with the same content, plus the new entry at the end.
#include "CSelfExe.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string& ScratchFile()
{
    static const std::string path = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/glow-fuzz-package-XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd < 0)
            std::abort();
        close(fd);
        return pattern;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const CArchiveBinding keepLoaded;  // so each CSelfExe finds the library already loaded
    const std::string& path = ScratchFile();
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || std::fwrite(data, 1, size, out) != size || std::fclose(out) != 0)
        std::abort();

    std::vector<std::vector<uint8_t>> before;
    std::vector<bool> readable;
    CSelfExe package;
    if (!package.Open(path, false))
        std::abort();
    const unsigned count = package.GetEntryCount();
    for (unsigned i = 0; i < count; ++i) {
        std::vector<uint8_t> content;
        const unsigned n = package.ReadEntry(i, content);
        if (n != content.size())
            std::abort();
        readable.push_back(n > 0);
        before.push_back(std::move(content));
    }

    static const uint8_t kAdded[] = {'a', 'b', 'c'};
    if (!package.Open(path, true))
        std::abort();
    const bool appended = package.AppendData(sizeof kAdded, kAdded, false) == sizeof kAdded;
    if (!package.Open(path, false))
        std::abort();
    if (!appended)
        return 0;
    if (package.GetEntryCount() != count + 1)
        std::abort();
    std::vector<uint8_t> content;
    if (package.ReadEntry(count, content) != sizeof kAdded || content != std::vector<uint8_t>(kAdded, kAdded + 3))
        std::abort();
    for (unsigned i = 0; i < count; ++i)
        if (readable[i] && (package.ReadEntry(i, content) != before[i].size() || content != before[i]))
            std::abort();
    return 0;
}
