// Assembles an uncompressed SWF file: header, shapes with gradient fills, display-list frames.
#pragma once

#include "SwfBits.h"

#include <cstdint>
#include <utility>
#include <vector>

class SwfMovie
{
public:
    struct Rgba { uint8_t r, g, b, a; };
    struct GradientStop { uint8_t ratio; Rgba colour; };
    struct Transform {
        double scaleX = 1, scaleY = 1, rotate0 = 0, rotate1 = 0; // x' = x*scaleX + y*rotate1 + tx
        int32_t tx = 0, ty = 0;                                  // y' = x*rotate0 + y*scaleY + ty
        static Transform Make(double scale, double angle, int32_t tx, int32_t ty);
    };
    struct FillStyle {
        enum Kind : uint8_t { Solid = 0x00, Linear = 0x10, Radial = 0x12 } kind = Solid;
        Rgba colour{};                    // Solid
        Transform gradientMatrix;         // maps the gradient square (-16384..16384 twips)
        std::vector<GradientStop> stops;  // Linear, Radial (at most 15)
    };
    struct Segment { bool bCurve; int32_t cx, cy, x, y; }; // absolute twips; control point for curves
    struct Path { int fill; int32_t startX, startY; std::vector<Segment> segments; };

    static constexpr int kTwipsPerPixel = 20;

    SwfMovie(int widthPx, int heightPx, double frameRate, uint8_t version = 10);

    void FileAttributes();
    void SetBackgroundColor(uint8_t r, uint8_t g, uint8_t b);
    // DefineShape3; fills are numbered from 1 in the paths.
    void DefineShape(uint16_t id, int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax,
                     const std::vector<FillStyle>& fills, const std::vector<Path>& paths);
    // PlaceObject2: places character id at depth, or moves what is there when id is 0; without a
    // colour transform when mult and add are null.
    void Place(uint16_t depth, uint16_t id, const Transform& matrix, const int* mult = nullptr,
               const int* add = nullptr);
    void ShowFrame();
    // DefineSprite: character id whose own timeline is what was written into sprite (its frames
    // and control tags; sprite is not finished).
    void DefineSprite(uint16_t id, const SwfMovie& sprite);
    // Any tag, body as given (for movies that exercise tags the encoder has no helper for).
    void RawTag(uint16_t code, const std::vector<uint8_t>& body) { Tag(code, body); }
    // Ends the movie and returns the file bytes.
    std::vector<uint8_t> Finish();

    // A circle as eight quadratic curves.
    static Path Circle(int fill, int32_t cx, int32_t cy, int32_t radius);
    // A square with rounded corners.
    static Path RoundedSquare(int fill, int32_t cx, int32_t cy, int32_t half, int32_t corner);
    // A rectangle with rounded corners.
    static Path RoundedRect(int fill, int32_t cx, int32_t cy, int32_t halfWidth, int32_t halfHeight, int32_t corner);
    // A closed polygon through the corners, in order.
    static Path Polygon(int fill, const std::vector<std::pair<int32_t, int32_t>>& corners);

private:
    void Tag(uint16_t code, const std::vector<uint8_t>& body);
    static void WriteFill(SwfBits& bits, const FillStyle& fill);

    int m_widthPx, m_heightPx;
    double m_frameRate;
    uint8_t m_version;
    uint16_t m_nFrames = 0;
    SwfBits m_tags;
};
