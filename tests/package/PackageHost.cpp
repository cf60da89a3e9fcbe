// A small program for the tests: opens its own executable as a package and prints what it holds.
#include "CSelfExe.h"

#include <cstdio>

int main()
{
    CSelfExe package;
    if (!package.Open("/proc/self/exe", false))
        return 3;
    std::printf("entries %u\n", package.GetEntryCount());
    std::vector<uint8_t> content;
    for (unsigned i = 0; i < package.GetEntryCount(); ++i) {
        const unsigned length = package.ReadEntry(i, content);
        std::printf("%u %u %.*s\n", i, length, int(length < 16 ? length : 16),
                    reinterpret_cast<const char*>(content.data()));
    }
    return 0;
}
