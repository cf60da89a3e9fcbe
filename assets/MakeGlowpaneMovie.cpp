// glow_makemovie OUT.swf: writes the default movie, the Glowpane mark (one glass pane, lit from within)
// swaying inside a pulsing halo with six coloured lights orbiting it; 48 frames at 12 frames per second,
// looping seamlessly.
#include "SwfMovie.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <utility>

namespace {

constexpr int kWidth = 640;          // stage, pixels; the page scales it to its layer
constexpr int kHeight = 480;
constexpr double kFrameRate = 12.0;
constexpr int kFrames = 48;          // four seconds
constexpr int kOrbs = 6;
constexpr double kPi = 3.14159265358979323846;
constexpr int T = SwfMovie::kTwipsPerPixel;

// Shapes: halo, pane, the white core, then one orb per colour. Colours are baked into the shapes and
// everything moves by matrices alone: a player drawing on a 2D canvas pays dearly for colour transforms.
enum : uint16_t { kHalo = 1, kPane = 2, kCore = 3, kFirstOrb = 4 };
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

// A soft light: white core fading through its colour to nothing.
void DefineLight(SwfMovie& movie, uint16_t id, int32_t radius, Rgba colour)
{
    movie.DefineShape(id, -radius, radius, -radius, radius,
                      {RadialFill(radius, {{0, Rgba{255, 255, 255, 255}}, {50, Rgba{colour.r, colour.g, colour.b, 230}},
                                           {255, Rgba{colour.r, colour.g, colour.b, 0}}})},
                      {SwfMovie::Circle(1, 0, 0, radius)});
}

const Rgba kOrbColours[kOrbs] = {
    {255, 150, 40, 255}, {255, 60, 140, 255}, {120, 110, 255, 255},
    {40, 220, 255, 255}, {80, 255, 120, 255}, {255, 230, 60, 255},
};

void DefineShapes(SwfMovie& movie)
{
    // The halo is a stack of translucent discs: solid fills cost a fraction of a large gradient.
    static const struct { int radius; Rgba colour; } rings[] = {
        {165, {255, 120, 30, 28}}, {135, {255, 150, 50, 34}}, {105, {255, 185, 80, 40}}, {75, {255, 220, 140, 48}},
    };
    std::vector<SwfMovie::FillStyle> fills;
    std::vector<SwfMovie::Path> discs;
    for (const auto& ring : rings) {
        SwfMovie::FillStyle fill;
        fill.colour = ring.colour;
        fills.push_back(fill);
        discs.push_back(SwfMovie::Circle(int(fills.size()), 0, 0, ring.radius * T));
    }
    const int32_t halo = rings[0].radius * T;
    movie.DefineShape(kHalo, -halo, halo, -halo, halo, fills, discs);

    // The mark: one upright pane of teal glass in a warm rim, with two streaks of light across it.
    SwfMovie::FillStyle rim;
    rim.colour = Rgba{255, 236, 190, 255};
    SwfMovie::FillStyle glass;
    glass.kind = SwfMovie::FillStyle::Linear;
    glass.gradientMatrix = SwfMovie::Transform::Make(70.0 * T / 16384.0, kPi / 3, 0, 0);
    glass.stops = {{0, Rgba{215, 255, 246, 255}}, {110, Rgba{60, 205, 190, 255}}, {255, Rgba{12, 92, 110, 255}}};
    SwfMovie::FillStyle streak;
    streak.colour = Rgba{255, 255, 255, 120};
    const int32_t halfWidth = 46 * T, halfHeight = 60 * T, corner = 14 * T, inset = 6 * T;
    const auto at = [](int x, int y) { return std::pair<int32_t, int32_t>(x * T, y * T); };
    movie.DefineShape(kPane, -halfWidth, halfWidth, -halfHeight, halfHeight, {rim, glass, streak},
                      {SwfMovie::RoundedRect(1, 0, 0, halfWidth, halfHeight, corner),
                       SwfMovie::RoundedRect(2, 0, 0, halfWidth - inset, halfHeight - inset, corner - inset),
                       SwfMovie::Polygon(3, {at(-34, 8), at(8, -48), at(24, -48), at(-34, 32)}),
                       SwfMovie::Polygon(3, {at(-34, 44), at(34, -32), at(34, -22), at(-26, 48)})});

    DefineLight(movie, kCore, 40 * T, Rgba{255, 250, 220, 255});
    for (int i = 0; i < kOrbs; ++i)
        DefineLight(movie, uint16_t(kFirstOrb + i), 24 * T, kOrbColours[i]);
}

void AddFrame(SwfMovie& movie, int frame)
{
    const bool bFirst = frame == 0;
    const double t = double(frame) / kFrames; // 0..1 over the loop
    const double pulse = std::sin(2 * kPi * t);
    const int32_t cx = kWidth / 2 * T, cy = kHeight / 2 * T;

    movie.Place(kHaloDepth, bFirst ? kHalo : 0, SwfMovie::Transform::Make(1.0 + 0.15 * pulse, 0, cx, cy));
    // The pane sways a little to either side and back once per loop.
    movie.Place(kPaneDepth, bFirst ? kPane : 0,
                SwfMovie::Transform::Make(1.0 + 0.06 * pulse, kPi / 18 * std::sin(2 * kPi * t), cx, cy));
    movie.Place(kCoreDepth, bFirst ? kCore : 0, SwfMovie::Transform::Make(0.9 + 0.5 * pulse, 0, cx, cy));
    for (int i = 0; i < kOrbs; ++i) {
        const double angle = 2 * kPi * (t + double(i) / kOrbs);
        const int32_t x = cx + int32_t(230.0 * T * std::cos(angle));
        const int32_t y = cy + int32_t(150.0 * T * std::sin(angle));
        const double size = 0.8 + 0.35 * std::sin(2 * kPi * (2 * t + double(i) / kOrbs));
        movie.Place(uint16_t(kFirstOrbDepth + i), bFirst ? uint16_t(kFirstOrb + i) : 0,
                    SwfMovie::Transform::Make(size, 0, x, y));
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
