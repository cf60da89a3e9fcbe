// TestMovie: a tiny Flash movie written by the tests — one rectangle filling the whole stage.
//
// With one solid colour over the stage, "the movie is visible" becomes a pixel check.
#pragma once

#include <QByteArray>

#include <cstdint>

class TestMovie {
public:
    // An uncompressed SWF (version 6) of width x height pixels, one frame, whose stage is
    // covered by a rectangle of colour 0xRRGGBB.
    static QByteArray SolidStage(int width, int height, std::uint32_t colour);
    // Pads movie after its end tag (players stop reading there) to exactly size bytes,
    // fixing the length in its header; random padding does not compress, like real movies.
    static QByteArray PaddedTo(const QByteArray& movie, int size, bool random);
};
