// SWF tag encoding: the file header, FileAttributes, SetBackgroundColor, DefineShape3,
// PlaceObject2, ShowFrame and End.
#include "SwfMovie.h"

#include <algorithm>
#include <cmath>

namespace {
// Tag codes.
constexpr uint16_t kTagEnd = 0;
constexpr uint16_t kTagShowFrame = 1;
constexpr uint16_t kTagSetBackgroundColor = 9;
constexpr uint16_t kTagPlaceObject2 = 26;
constexpr uint16_t kTagDefineShape3 = 32;
constexpr uint16_t kTagDefineSprite = 39;
constexpr uint16_t kTagFileAttributes = 69;
// A short tag header holds lengths up to 62; 63 announces a 32-bit length.
constexpr uint32_t kShortTagMax = 62;
// PlaceObject2 flags.
constexpr uint8_t kPlaceMove = 0x01;
constexpr uint8_t kPlaceHasCharacter = 0x02;
constexpr uint8_t kPlaceHasMatrix = 0x04;
constexpr uint8_t kPlaceHasColorTransform = 0x08;
// The header before the tags: signature (3), version (1), file length (4).
constexpr size_t kFileLengthOffset = 4;
} // namespace

// Combines a uniform scale with a rotation in radians. With y pointing down, a positive angle
// turns clockwise on screen. Angle 0 makes both rotate terms zero, so SwfBits::Matrix leaves them
// out of the record.
SwfMovie::Transform SwfMovie::Transform::Make(double scale, double angle, int32_t tx, int32_t ty)
{
    Transform t;
    t.scaleX = scale * std::cos(angle);
    t.scaleY = scale * std::cos(angle);
    t.rotate0 = scale * std::sin(angle);
    t.rotate1 = -scale * std::sin(angle);
    t.tx = tx;
    t.ty = ty;
    return t;
}

SwfMovie::SwfMovie(int widthPx, int heightPx, double frameRate, uint8_t version)
    : m_widthPx(widthPx), m_heightPx(heightPx), m_frameRate(frameRate), m_version(version)
{
}

void SwfMovie::Tag(uint16_t code, const std::vector<uint8_t>& body)
{
    const uint32_t length = uint32_t(body.size());
    if (length <= kShortTagMax) {
        // The code takes the upper 10 bits and the length the lower 6: ShowFrame with no body is
        // 0x0040, stored as 40 00.
        m_tags.U16(uint16_t((code << 6) | length));
    } else {
        // A 100-byte DefineShape3 gets 0x083F here, then 100 as a 32-bit number.
        m_tags.U16(uint16_t((code << 6) | 0x3F));
        m_tags.U32(length);
    }
    m_tags.Bytes(body);
}

// From SWF 8 on this must be the first tag in the file, so call it before the others.
void SwfMovie::FileAttributes()
{
    SwfBits body;
    body.U32(0); // no network access, no metadata, ActionScript 1/2
    Tag(kTagFileAttributes, body.Data());
}

void SwfMovie::SetBackgroundColor(uint8_t r, uint8_t g, uint8_t b)
{
    SwfBits body;
    body.U8(r);
    body.U8(g);
    body.U8(b);
    Tag(kTagSetBackgroundColor, body.Data());
}

void SwfMovie::WriteFill(SwfBits& bits, const FillStyle& fill)
{
    bits.U8(fill.kind);
    if (fill.kind == FillStyle::Solid) {
        bits.U8(fill.colour.r);
        bits.U8(fill.colour.g);
        bits.U8(fill.colour.b);
        bits.U8(fill.colour.a);
        return;
    }
    const Transform& m = fill.gradientMatrix;
    bits.Matrix(m.scaleX, m.scaleY, m.rotate0, m.rotate1, m.tx, m.ty);
    bits.UB(2, 0); // spread: pad
    bits.UB(2, 0); // interpolation: normal RGB
    // The count has four bits, which is why a gradient holds at most 15 stops; UB would drop the
    // higher bits of a larger count.
    bits.UB(4, uint32_t(fill.stops.size()));
    for (const GradientStop& stop : fill.stops) {
        bits.U8(stop.ratio);
        bits.U8(stop.colour.r);
        bits.U8(stop.colour.g);
        bits.U8(stop.colour.b);
        bits.U8(stop.colour.a);
    }
}

// Turns paths with absolute points into the relative edge records of a shape. The bounds are
// written as passed, not measured from the paths, so the caller has to make them enclose every
// path.
void SwfMovie::DefineShape(uint16_t id, int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax,
                           const std::vector<FillStyle>& fills, const std::vector<Path>& paths)
{
    SwfBits body;
    body.U16(id);
    body.Rect(xMin, xMax, yMin, yMax);
    body.U8(uint8_t(fills.size()));
    for (const FillStyle& fill : fills)
        WriteFill(body, fill);
    body.U8(0); // no line styles
    int nFillBits = 1;
    // Index 0 means no fill, so the width must hold fills.size() itself: 3 fills fit in 2 bits, 4
    // need 3.
    while ((1u << nFillBits) <= fills.size())
        ++nFillBits;
    body.UB(4, uint32_t(nFillBits));
    body.UB(4, 0);
    int32_t x = 0, y = 0;
    int currentFill = 0;
    for (const Path& path : paths) {
        // Style change record: move to the start and pick the fill on the path's right side.
        const bool bNewFill = path.fill != currentFill;
        body.UB(1, 0); // not an edge
        body.UB(1, 0); // no new styles
        body.UB(1, 0); // line style unchanged
        body.UB(1, bNewFill);
        body.UB(1, 0); // fill style 0 unchanged
        body.UB(1, 1); // move to
        // The move is measured from the shape's origin, not from the last point, so the absolute
        // start goes in unchanged.
        const int nMove = SwfBits::SignedBits({path.startX, path.startY});
        body.UB(5, uint32_t(nMove));
        body.SB(nMove, path.startX);
        body.SB(nMove, path.startY);
        if (bNewFill)
            body.UB(nFillBits, uint32_t(path.fill));
        currentFill = path.fill;
        x = path.startX;
        y = path.startY;
        for (const Segment& s : path.segments) {
            body.UB(1, 1); // edge
            if (s.bCurve) {
                // The control point is relative to the current point, the end point to the control
                // point.
                const int32_t cdx = s.cx - x, cdy = s.cy - y, adx = s.x - s.cx, ady = s.y - s.cy;
                // The record stores the width less 2 in four bits, so widths run from 2 to 17 and
                // each delta must lie within -65536 to 65535 twips.
                const int n = std::max(2, SwfBits::SignedBits({cdx, cdy, adx, ady}));
                body.UB(1, 0);
                body.UB(4, uint32_t(n - 2));
                body.SB(n, cdx);
                body.SB(n, cdy);
                body.SB(n, adx);
                body.SB(n, ady);
            } else {
                const int32_t dx = s.x - x, dy = s.y - y;
                const int n = std::max(2, SwfBits::SignedBits({dx, dy}));
                body.UB(1, 1);
                body.UB(4, uint32_t(n - 2));
                body.UB(1, 1); // general line
                body.SB(n, dx);
                body.SB(n, dy);
            }
            x = s.x;
            y = s.y;
        }
    }
    // A non-edge record with all five flags clear ends the list.
    body.UB(6, 0); // end of shape
    body.Align();
    Tag(kTagDefineShape3, body.Data());
}

void SwfMovie::Place(uint16_t depth, uint16_t id, const Transform& m, const int* mult, const int* add)
{
    SwfBits body;
    const bool bColour = mult && add;
    uint8_t flags = kPlaceHasMatrix | (bColour ? kPlaceHasColorTransform : 0);
    // Exactly one of the two flags is set: a new placement expects an empty depth, and a move
    // needs an earlier placement at that depth.
    flags |= id ? kPlaceHasCharacter : kPlaceMove;
    body.U8(flags);
    body.U16(depth);
    if (id)
        body.U16(id);
    body.Matrix(m.scaleX, m.scaleY, m.rotate0, m.rotate1, m.tx, m.ty);
    if (bColour)
        body.ColorTransform(mult, add);
    Tag(kTagPlaceObject2, body.Data());
}

void SwfMovie::ShowFrame()
{
    Tag(kTagShowFrame, {});
    // Finish and DefineSprite write this count, so a ShowFrame sent through RawTag would be
    // missing from it.
    ++m_nFrames;
}

// Copies the tags that sprite holds at this moment; frames added to it later do not reach this
// movie. Its stage size, frame rate and version are not used.
void SwfMovie::DefineSprite(uint16_t id, const SwfMovie& sprite)
{
    SwfBits body;
    body.U16(id);
    body.U16(sprite.m_nFrames);
    body.Bytes(sprite.m_tags.Data());
    body.U16(uint16_t(kTagEnd << 6)); // the sprite's own End tag
    Tag(kTagDefineSprite, body.Data());
}

std::vector<uint8_t> SwfMovie::Finish()
{
    // End goes into m_tags itself, so call Finish once, after the last frame.
    Tag(kTagEnd, {});
    SwfBits file;
    file.U8('F');
    file.U8('W');
    file.U8('S');
    file.U8(m_version);
    file.U32(0); // file length, patched below
    // The size of this record depends on its values: 640 by 480 pixels is 12800 by 9600 twips, 15
    // bits each, so 65 bits are padded to 9 bytes.
    file.Rect(0, m_widthPx * kTwipsPerPixel, 0, m_heightPx * kTwipsPerPixel);
    file.U16(uint16_t(std::lround(m_frameRate * 256.0))); // 8.8 fixed point
    file.U16(m_nFrames);
    file.Bytes(m_tags.Data());
    std::vector<uint8_t> bytes = file.Data();
    const uint32_t length = uint32_t(bytes.size());
    // The length is known only now and counts the whole file, header included; it goes in low byte
    // first.
    for (int i = 0; i < 4; ++i)
        bytes[kFileLengthOffset + i] = uint8_t(length >> (8 * i));
    return bytes;
}

SwfMovie::Path SwfMovie::Circle(int fill, int32_t cx, int32_t cy, int32_t radius)
{
    constexpr double kPi = 3.14159265358979323846;
    Path path{fill, cx + radius, cy, {}};
    // The control point of each 45-degree arc lies where the tangents at its ends meet, at radius
    // / cos(22.5 degrees). For radius 480 that is about 519.55, so the first curve has its control
    // point at (480, 199) from the centre and ends at (339, 339).
    const double control = radius / std::cos(kPi / 8);
    for (int i = 1; i <= 8; ++i) {
        const double mid = (i - 0.5) * kPi / 4, end = i * kPi / 4;
        path.segments.push_back({true, cx + int32_t(std::lround(control * std::cos(mid))),
                                 cy + int32_t(std::lround(control * std::sin(mid))),
                                 cx + int32_t(std::lround(radius * std::cos(end))),
                                 cy + int32_t(std::lround(radius * std::sin(end)))});
    }
    path.segments.back().x = cx + radius; // close exactly
    path.segments.back().y = cy;
    return path;
}

SwfMovie::Path SwfMovie::RoundedSquare(int fill, int32_t cx, int32_t cy, int32_t half, int32_t corner)
{
    return RoundedRect(fill, cx, cy, half, half, corner);
}

// Runs clockwise on screen from the top edge, which keeps the inside on the right, where
// DefineShape puts the fill. The rectangle's own corners are the control points of the rounding
// curves. Keep corner between 0 and the smaller half size, or edges run backwards.
SwfMovie::Path SwfMovie::RoundedRect(int fill, int32_t cx, int32_t cy, int32_t halfWidth, int32_t halfHeight,
                                     int32_t corner)
{
    const int32_t l = cx - halfWidth, r = cx + halfWidth, t = cy - halfHeight, b = cy + halfHeight;
    Path path{fill, l + corner, t, {}};
    path.segments = {
        {false, 0, 0, r - corner, t}, {true, r, t, r, t + corner},
        {false, 0, 0, r, b - corner}, {true, r, b, r - corner, b},
        {false, 0, 0, l + corner, b}, {true, l, b, l, b - corner},
        {false, 0, 0, l, t + corner}, {true, l, t, l + corner, t},
    };
    return path;
}

SwfMovie::Path SwfMovie::Polygon(int fill, const std::vector<std::pair<int32_t, int32_t>>& corners)
{
    Path path{fill, corners.empty() ? 0 : corners.front().first, corners.empty() ? 0 : corners.front().second, {}};
    // The modulo brings the last step back to corner 0, which closes the outline: with 4 corners
    // the edges end at 1, 2, 3 and 0. Fewer than two corners give no edges.
    for (size_t i = 1; i <= corners.size() && corners.size() > 1; ++i) {
        const auto& corner = corners[i % corners.size()];
        path.segments.push_back({false, 0, 0, corner.first, corner.second});
    }
    return path;
}
