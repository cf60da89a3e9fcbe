// A small tool for the saver's and the desktop's tests: writes a crafted loop file.
// usage: replay_crafted_loop KIND WIDTH HEIGHT OUT (kinds: CraftedLoops.h)
#include "CraftedLoops.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fputs("usage: replay_crafted_loop KIND WIDTH HEIGHT OUT\n", stderr);
        return 2;
    }
    const std::vector<uint8_t> file = CraftedLoops::Make(argv[1], uint32_t(std::strtoul(argv[2], nullptr, 10)),
                                                         uint32_t(std::strtoul(argv[3], nullptr, 10)));
    if (file.empty()) {
        std::fprintf(stderr, "replay_crafted_loop: unknown kind %s\n", argv[1]);
        return 2;
    }
    std::ofstream out(argv[4], std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    return out.good() ? 0 : 1;
}
