// glow_makemovie OUT.swf: writes the default movie, a glowing four-pane logo turning inside a pulsing
// halo with six coloured lights orbiting it; 48 frames at 12 frames per second, looping seamlessly.
#include "SwfMovie.h"

#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

constexpr int kWidth = 640;          // stage, pixels; the page scales it to its layer
constexpr int kHeight = 480;
constexpr double kFrameRate = 12.0;
constexpr int kFrames = 48;          // four seconds
constexpr int kOrbs = 6;
constexpr double kPi = 3.14159265358979323846;
constexpr int T = SwfMovie::kTwipsPerPixel;

enum : uint16_t { kHalo = 1, kPane = 2, kOrb = 3 };
enum : uint16_t { kHaloDepth = 1, kPaneDepth = 2, kCoreDepth = 3, kFirstOrbDepth = 4 };

using Rgba = SwfMovie::Rgba;

SwfMovie::FillStyle RadialFill(int32_t radius, std::vector<SwfMovie::GradientStop> stops)
{
    SwfMovie::FillStyle fill;
    fill.kind = SwfMovie::FillStyle::Radial;
    fill.gradientMatrix = SwfMovie::Transform::Make(radius / 16384.0, 0, 0, 0);
    fill.stops = std::move(stops);
    return fill;
}

void DefineShapes(SwfMovie& movie)
{
    const int32_t halo = 190 * T;
    movie.DefineShape(kHalo, -halo, halo, -halo, halo,
                      {RadialFill(halo, {{0, Rgba{255, 236, 170, 200}}, {90, Rgba{255, 170, 60, 110}},
                                         {255, Rgba{255, 120, 20, 0}}})},
                      {SwfMovie::Circle(1, 0, 0, halo)});

    // Four panes of a window, lit from the top left.
    SwfMovie::FillStyle glass;
    glass.kind = SwfMovie::FillStyle::Linear;
    glass.gradientMatrix = SwfMovie::Transform::Make(80.0 * T / 16384.0, kPi / 4, 0, 0);
    glass.stops = {{0, Rgba{230, 250, 255, 255}}, {120, Rgba{90, 190, 255, 255}}, {255, Rgba{30, 60, 200, 255}}};
    const int32_t gap = 40 * T, half = 34 * T, corner = 10 * T, extent = gap + half;
    movie.DefineShape(kPane, -extent, extent, -extent, extent, {glass},
                      {SwfMovie::RoundedSquare(1, -gap, -gap, half, corner),
                       SwfMovie::RoundedSquare(1, gap, -gap, half, corner),
                       SwfMovie::RoundedSquare(1, -gap, gap, half, corner),
                       SwfMovie::RoundedSquare(1, gap, gap, half, corner)});

    const int32_t orb = 26 * T;
    movie.DefineShape(kOrb, -orb, orb, -orb, orb,
                      {RadialFill(orb, {{0, Rgba{255, 255, 255, 255}}, {60, Rgba{255, 255, 255, 210}},
                                        {255, Rgba{255, 255, 255, 0}}})},
                      {SwfMovie::Circle(1, 0, 0, orb)});
}

void AddFrame(SwfMovie& movie, int frame)
{
    static const int kTints[kOrbs][3] = {
        {256, 150, 40}, {256, 60, 140}, {120, 110, 256}, {40, 220, 256}, {80, 256, 120}, {256, 230, 60},
    };
    const bool bFirst = frame == 0;
    const double t = double(frame) / kFrames; // 0..1 over the loop
    const double pulse = std::sin(2 * kPi * t);
    const int32_t cx = kWidth / 2 * T, cy = kHeight / 2 * T;
    const int none[4] = {0, 0, 0, 0};

    const int haloMult[4] = {256, 256, 256, int(256 * (0.75 + 0.25 * pulse))};
    movie.Place(kHaloDepth, bFirst ? kHalo : 0, SwfMovie::Transform::Make(1.0 + 0.15 * pulse, 0, cx, cy),
                haloMult, none);

    // A quarter turn per loop: the four panes look the same again when the movie starts over.
    const int paneMult[4] = {256, 256, 256, 256};
    const int paneAdd[4] = {int(30 + 30 * pulse), int(30 + 30 * pulse), int(20 + 20 * pulse), 0};
    movie.Place(kPaneDepth, bFirst ? kPane : 0,
                SwfMovie::Transform::Make(1.0 + 0.06 * pulse, kPi / 2 * t, cx, cy), paneMult, paneAdd);

    const int coreMult[4] = {256, 256, 256, int(256 * (0.55 + 0.45 * pulse))};
    movie.Place(kCoreDepth, bFirst ? kOrb : 0, SwfMovie::Transform::Make(1.6 + 0.5 * pulse, 0, cx, cy),
                coreMult, none);

    for (int i = 0; i < kOrbs; ++i) {
        const double angle = 2 * kPi * (t + double(i) / kOrbs);
        const int32_t x = cx + int32_t(230.0 * T * std::cos(angle));
        const int32_t y = cy + int32_t(150.0 * T * std::sin(angle));
        const double size = 0.8 + 0.35 * std::sin(2 * kPi * (2 * t + double(i) / kOrbs));
        const int mult[4] = {kTints[i][0], kTints[i][1], kTints[i][2], 256};
        movie.Place(uint16_t(kFirstOrbDepth + i), bFirst ? kOrb : 0, SwfMovie::Transform::Make(size, 0, x, y),
                    mult, none);
    }
    movie.ShowFrame();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: glow_makemovie OUT.swf\n");
        return 2;
    }
    SwfMovie movie(kWidth, kHeight, kFrameRate);
    movie.FileAttributes();
    movie.SetBackgroundColor(0, 0, 0);
    DefineShapes(movie);
    for (int frame = 0; frame < kFrames; ++frame)
        AddFrame(movie, frame);
    const std::vector<uint8_t> bytes = movie.Finish();

    const std::string target = argv[1];
    const std::string temporary = target + ".tmp";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out || std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::fprintf(stderr, "glow_makemovie: cannot write %s\n", target.c_str());
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
