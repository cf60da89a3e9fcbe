// CMovieLoop: whether a Flash movie's picture repeats, and after how many frames.
//
// A movie without scripts, buttons or clip actions is a set of timelines that only move on:
// the main timeline and every sprite step one frame per tick and wrap at their own length.
// Nothing else can change the picture, so after the least common multiple of all those lengths
// the picture is what it was at the start, and a stored loop of that many frames can stand in
// for the player. A movie whose frame scripts only steer its timelines (stop, play, a goto to a
// constant frame or label) is followed under those scripts (CTimelineWalk): it may play an intro
// first, and a loop of one frame after it is a still. Anything the movie could decide for itself
// (a script that reads something, a button, an event handler on a placed clip, ActionScript 3)
// makes it "not repeatable", and it plays live; Reason() says why.
#pragma once

#include "CTimelineWalk.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CMovieLoop {
public:
    enum class Verdict {
        kRepeats,      // the picture repeats every Frames() frames
        kNotMovie,     // not a Flash movie, or its header is damaged
        kDamaged,      // a tag runs past the end of the file or the stream does not expand
        kCompression,  // compressed in a way we do not expand (LZMA)
        kScript,       // a script that does more than steer its timelines, or ActionScript 3
        kButton,       // a button character
        kClipActions,  // a placed clip with event handlers
        kNoFrameRate,  // a frame rate of zero: the player's pace is not the movie's
        kTooLong,      // the loop is longer than the bound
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
    // The frames played once before the loop starts (valid when Repeats()).
    uint32_t Intro() const { return m_nIntroFrames; }
    // Whether the loop is one frame: after the intro the picture no longer changes.
    bool IsStill() const { return Repeats() && m_nLoopFrames == 1; }
    // Whether the movie has frame scripts (that only steer its timelines when it repeats).
    bool HasScripts() const { return m_bScripted; }
    // One line saying why the movie does not repeat (or "repeats").
    std::string Reason() const;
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
    bool ReadTags(const uint8_t* data, size_t size, size_t timeline, int depth);
    bool ReadScript(const uint8_t* data, size_t size, size_t timeline, uint16_t frame);
    void RefuseScript(const char* reason);

    Verdict m_verdict = Verdict::kNotMovie;
    std::string m_strReason;
    uint32_t m_nLoopFrames = 0;
    uint32_t m_nIntroFrames = 0;
    bool m_bScripted = false;
    std::vector<CTimelineWalk::Timeline> m_timelines;  // the main one first, then each sprite's
    std::map<uint16_t, size_t> m_sprites;              // character id to timeline
    double m_frameRate = 0;
    int m_width = 0;
    int m_height = 0;
    uint16_t m_nMainFrames = 0;
    std::vector<uint16_t> m_spriteFrames;
};
