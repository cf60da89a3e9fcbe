// replay_loop_match: which frame of a stored loop a screenshot shows, and how closely.
//   replay_loop_match LOOP SHOT.ppm [X Y W H]
//   replay_loop_match --dump LOOP FOLDER
// Prints "<frame> <mean difference per channel, 0..255>" for the closest frame, compared inside
// the rectangle (the whole picture by default). Exit 1 when the loop or the shot cannot be read.
// --dump writes every frame as FOLDER/frameNNNN.ppm (for recording the loop as a video).
#include "CLoopReader.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A binary PPM (P6, maxval 255).
bool ReadPpm(const char* path, int& width, int& height, std::vector<uint8_t>& rgb)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    if (!(in >> magic >> width >> height >> maxval) || magic != "P6" || maxval != 255)
        return false;
    in.get();
    rgb.resize(size_t(width) * height * 3);
    return bool(in.read(reinterpret_cast<char*>(rgb.data()), long(rgb.size())));
}

} // namespace

int Dump(const char* loop, const std::string& folder)
{
    CLoopReader reader;
    if (!reader.Open(loop))
        return 1;
    std::vector<uint32_t> picture(size_t(reader.Width()) * reader.Height());
    std::vector<uint8_t> rgb(picture.size() * 3);
    for (uint32_t frame = 0; frame < reader.Frames(); ++frame) {
        if (!(frame == 0 ? reader.DrawKey(picture.data(), reader.Width())
                         : reader.DrawFrame(frame, picture.data(), reader.Width())))
            return 1;
        for (size_t i = 0; i < picture.size(); ++i) {
            rgb[3 * i] = uint8_t(picture[i] >> 16);
            rgb[3 * i + 1] = uint8_t(picture[i] >> 8);
            rgb[3 * i + 2] = uint8_t(picture[i]);
        }
        char name[32];
        std::snprintf(name, sizeof name, "/frame%04u.ppm", frame);
        std::ofstream out(folder + name, std::ios::binary);
        out << "P6\n" << reader.Width() << ' ' << reader.Height() << "\n255\n";
        out.write(reinterpret_cast<const char*>(rgb.data()), long(rgb.size()));
        if (!out)
            return 1;
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--dump")
        return Dump(argv[2], argv[3]);
    if (argc != 3 && argc != 7) {
        std::fputs("usage: replay_loop_match LOOP SHOT.ppm [X Y W H]\n", stderr);
        return 2;
    }
    CLoopReader reader;
    int width = 0, height = 0;
    std::vector<uint8_t> shot;
    if (!reader.Open(argv[1]) || !ReadPpm(argv[2], width, height, shot) || width != int(reader.Width()) ||
        height != int(reader.Height())) {
        std::fputs("replay_loop_match: cannot read the loop or the shot, or their sizes differ\n", stderr);
        return 1;
    }
    int x0 = 0, y0 = 0, w = width, h = height;
    if (argc == 7) {
        x0 = std::atoi(argv[3]);
        y0 = std::atoi(argv[4]);
        w = std::atoi(argv[5]);
        h = std::atoi(argv[6]);
    }
    std::vector<uint32_t> picture(size_t(width) * height);
    uint32_t best = 0;
    double bestDifference = 1e9;
    for (uint32_t frame = 0; frame < reader.Frames(); ++frame) {
        if (!(frame == 0 ? reader.DrawKey(picture.data(), size_t(width))
                         : reader.DrawFrame(frame, picture.data(), size_t(width))))
            return 1;
        double sum = 0;
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                const uint32_t p = picture[size_t(y) * width + x];
                const uint8_t* s = &shot[(size_t(y) * width + x) * 3];
                sum += std::abs(int((p >> 16) & 0xFF) - s[0]) + std::abs(int((p >> 8) & 0xFF) - s[1]) +
                       std::abs(int(p & 0xFF) - s[2]);
            }
        }
        const double difference = sum / (3.0 * w * h);
        if (difference < bestDifference) {
            bestDifference = difference;
            best = frame;
        }
    }
    std::printf("%u %.2f\n", best, bestDifference);
    return 0;
}
