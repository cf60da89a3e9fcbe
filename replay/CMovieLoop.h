// CMovieLoop: whether a Flash movie's picture repeats, and after how many frames.
//
// A movie without scripts, buttons or clip actions is a set of timelines that only move on:
// the main timeline and every sprite step one frame per tick and wrap at their own length.
// Nothing else can change the picture, so after the least common multiple of all those lengths
// the picture is what it was at the start, and a stored loop of that many frames can stand in
// for the player. Anything the movie could decide for itself (a script, a button, an event
// handler on a placed clip) makes it "not repeatable", and it plays live.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CMovieLoop {
public:
    enum class Verdict {
        kRepeats,        // the picture repeats every Frames() frames
        kNotMovie,       // not a Flash movie, or its header is damaged
        kDamaged,        // a tag runs past the end of the file or the stream does not expand
        kCompression,    // compressed in a way we do not expand (LZMA)
        kScript,         // DoAction, DoInitAction or DoABC somewhere
        kButton,         // a button character
        kClipActions,    // a placed clip with event handlers
        kNoFrameRate,    // a frame rate of zero: the player's pace is not the movie's
        kTooLong,        // the loop is longer than the bound
    };

    // The longest loop we store, in frames (two minutes at 30 frames a second).
    static constexpr uint32_t kMaxLoopFrames = 3600;

    // Reads the movie's bytes (FWS uncompressed, CWS zlib; ZWS is kCompression).
    void Analyse(const std::vector<uint8_t>& file, uint32_t maxLoopFrames = kMaxLoopFrames);
    // Reads the file at path; a file that cannot be read is kNotMovie.
    void AnalyseFile(const std::string& path, uint32_t maxLoopFrames = kMaxLoopFrames);

    Verdict GetVerdict() const { return m_verdict; }
    bool Repeats() const { return m_verdict == Verdict::kRepeats; }
    // The loop length in frames (valid when Repeats()).
    uint32_t Frames() const { return m_nLoopFrames; }
    // Frames a second, from the header's 8.8 fixed-point field.
    double FrameRate() const { return m_frameRate; }
    // The stage size in pixels.
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The main timeline's frame count and each sprite's, in file order.
    uint16_t MainFrames() const { return m_nMainFrames; }
    const std::vector<uint16_t>& SpriteFrames() const { return m_spriteFrames; }

    static const char* VerdictText(Verdict verdict);

private:
    bool ReadTags(const uint8_t* data, size_t size, int depth);

    Verdict m_verdict = Verdict::kNotMovie;
    uint32_t m_nLoopFrames = 0;
    double m_frameRate = 0;
    int m_width = 0;
    int m_height = 0;
    uint16_t m_nMainFrames = 0;
    std::vector<uint16_t> m_spriteFrames;
};
