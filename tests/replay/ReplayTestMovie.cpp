// replay_test_movie: writes the movies the replay tests and benchmark play.
//   replay_test_movie OUT nested|small|script
// nested: sprites of 4 and 10 frames on a 6-frame main timeline (a 60-frame loop);
// small: one small square moving in a corner of a still stage (24 frames);
// script: the default-like timeline with a DoAction tag (never replayed).
#include "TestMovies.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: replay_test_movie OUT nested|small|script\n", stderr);
        return 2;
    }
    using Edit = std::function<void(SwfMovie&)>;
    std::vector<uint8_t> movie;
    if (std::strcmp(argv[2], "nested") == 0) {
        movie = TestMovies::Timelines(6, {4, 10});
    } else if (std::strcmp(argv[2], "small") == 0) {
        SwfMovie small(640, 480, 12);
        small.SetBackgroundColor(0, 0, 0x77);
        TestMovies::DefineSquare(small, 1);
        for (int f = 0; f < 24; ++f) {
            // a 20-pixel square stepping along the top left corner
            const auto at = SwfMovie::Transform::Make(0.05, 0, 400 + f * 40, 400);
            if (f == 0)
                small.Place(1, 1, at);
            else
                small.Place(1, 0, at);
            small.ShowFrame();
        }
        movie = small.Finish();
    } else if (std::strcmp(argv[2], "script") == 0) {
        movie = TestMovies::Timelines<Edit>(6, {4}, 12, [](SwfMovie& m) { m.RawTag(TestMovies::kTagDoAction, {0}); });
    } else {
        return 2;
    }
    std::ofstream(argv[1], std::ios::binary).write(reinterpret_cast<const char*>(movie.data()), long(movie.size()));
    return 0;
}
