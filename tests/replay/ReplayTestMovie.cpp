// replay_test_movie: writes the movies the replay tests and benchmark play.
//   replay_test_movie OUT KIND
// nested: sprites of 4 and 10 frames on a 6-frame main timeline (a 60-frame loop);
// small: one small square moving in a corner of a still stage (24 frames);
// script: the nested-like timeline with a script that reads the clock (never replayed);
// and movies with frame scripts, a square stepping right every frame:
// empty: 24 frames and a script holding only End; stop: 20 frames, stop() on the last;
// intro: 20 frames, gotoAndPlay(11) on the last; label: a sprite going back to its own label;
// clock, random, mouse, variable, loadmovie: a script on the last of 10 frames that reads that;
// sharp: a 640x400 white stage of black hairlines half a pixel wide, a pixel apart, which only a
// picture drawn at twice the pixels shows apart, and a square stepping along the bottom (12 frames).
#include "TestMovies.h"
#include "TestScripts.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs(
            "usage: replay_test_movie OUT nested|small|script|empty|stop|intro|label|"
            "clock|random|mouse|variable|loadmovie|sharp\n",
            stderr);
        return 2;
    }
    using Edit = std::function<void(SwfMovie&)>;
    using namespace TestScripts;
    const std::map<std::string, std::vector<uint8_t>> live = {
        {"clock", Script({Action(TestMovies::kActionGetTime), Pop()})},
        {"random", Script({PushInt(10), Action(0x30), Pop()})},
        {"mouse", Script({PushString("_xmouse"), Action(0x1C), Pop()})},
        {"variable", Script({PushString("done"), Action(0x1C), Action(0x12), WithBody(0x9D, {1, 0}), Stop()})},
        {"loadmovie", Script({PushString("other.swf"), PushString("_root"), WithBody(0x9A, {0x40})})},
    };
    std::vector<uint8_t> movie;
    if (live.count(argv[2])) {
        movie = Movie(Timeline{10, {{9, live.at(argv[2])}}, {}});
    } else if (std::strcmp(argv[2], "empty") == 0) {
        movie = Movie(Timeline{24, {{0, Script({})}}, {}});
    } else if (std::strcmp(argv[2], "stop") == 0) {
        movie = Movie(Timeline{20, {{19, Script({Stop()})}}, {}});
    } else if (std::strcmp(argv[2], "intro") == 0) {
        movie = Movie(Timeline{20, {{19, Script({GotoFrame(10), Play()})}}, {}});
    } else if (std::strcmp(argv[2], "label") == 0) {
        movie = Movie(Timeline{6, {}, {}},
                      Timeline{8, {{7, Script({PushString("loop"), GotoFrame2(true)})}}, {{3, "loop"}}});
    } else if (std::strcmp(argv[2], "nested") == 0) {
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
    } else if (std::strcmp(argv[2], "sharp") == 0) {
        constexpr int32_t px = SwfMovie::kTwipsPerPixel;
        SwfMovie sharp(640, 400, 12);
        sharp.SetBackgroundColor(0xFF, 0xFF, 0xFF);
        SwfMovie::FillStyle black;
        black.colour = {0, 0, 0, 255};
        std::vector<SwfMovie::Path> bars;
        for (int32_t i = 0; i < 160; ++i) {
            const int32_t x = (40 + i) * px, y = (60 + i) * px;  // upright at x 40..200, lying at y 60..220
            bars.push_back(SwfMovie::Polygon(1, {{x, 60 * px}, {x + px / 2, 60 * px}, {x + px / 2, 300 * px}, {x, 300 * px}}));
            bars.push_back(SwfMovie::Polygon(1, {{240 * px, y}, {600 * px, y}, {600 * px, y + px / 2}, {240 * px, y + px / 2}}));
        }
        sharp.DefineShape(1, 40 * px, 600 * px, 60 * px, 300 * px, {black}, bars);
        TestMovies::DefineSquare(sharp, 2);
        for (int32_t f = 0; f < 12; ++f) {
            if (f == 0)
                sharp.Place(1, 1, SwfMovie::Transform::Make(1, 0, 0, 0));
            sharp.Place(2, f == 0 ? 2 : 0, SwfMovie::Transform::Make(1, 0, (40 + f * 40) * px, 340 * px));
            sharp.ShowFrame();
        }
        movie = sharp.Finish();
    } else if (std::strcmp(argv[2], "script") == 0) {
        movie = TestMovies::Timelines<Edit>(6, {4}, 12, [](SwfMovie& m) {
            m.RawTag(TestMovies::kTagDoAction, {TestMovies::kActionGetTime, 0x17, 0});
        });
    } else {
        return 2;
    }
    std::ofstream(argv[1], std::ios::binary).write(reinterpret_cast<const char*>(movie.data()), long(movie.size()));
    return 0;
}
