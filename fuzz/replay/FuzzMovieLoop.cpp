// Fuzz target: any bytes as a Flash movie for the repeat analysis — tags, sprites and the
// compressed body must be read inside the file, and a movie that repeats has a loop in bounds.
#include "CMovieLoop.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr uint32_t kBound = 600;
    CMovieLoop movie;
    movie.Analyse(std::vector<uint8_t>(data, data + size), kBound);
    if (movie.Repeats() && (movie.Frames() == 0 || movie.Frames() > kBound))
        std::abort();
    return 0;
}
