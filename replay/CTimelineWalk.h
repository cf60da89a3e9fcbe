// CTimelineWalk: a movie's timelines followed frame by frame under their scripts, to find where
// the whole movie comes round again.
//
// The state of the movie is, for the main timeline and for every clip placed for good (in the
// first frame of a timeline that itself stays, at a depth nothing later removes or replaces),
// its frame and whether it plays. Each tick every playing timeline moves one frame on (wrapping
// at its end) and then the scripts of the frames entered run, in order; a goto runs the scripts
// of the frame it reaches as well. The first state seen twice closes the loop: what came before
// it is the intro, and a loop of one frame where nothing plays is a still. Clips without
// scripts that come and go as the movie plays only move on and wrap, so their lengths are
// folded into the loop as for a movie without scripts.
//
// A script that jumps outside its timeline, goes to a label that is not there, steers a clip
// that is not there, or sends the timelines round without a frame ever showing makes the movie
// play live; so does a clip with scripts that is placed as the movie plays. Every bound is
// fixed, so no movie keeps the walk going.
#pragma once

#include "CTimelineScript.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CTimelineWalk {
public:
    struct Placement {
        uint16_t frame;
        uint16_t depth;
        uint16_t character;
        std::string name;
    };
    struct Timeline {
        uint16_t frames = 1;
        // Per frame, its action lists (each list starts on its own timeline again).
        std::vector<std::vector<std::vector<CTimelineScript::Step>>> scripts;
        std::map<std::string, uint16_t> labels;               // lower case
        std::vector<Placement> placements;                    // every placing tag that names a character
        std::vector<std::pair<uint16_t, uint16_t>> removals;  // frame, depth
        bool bScripted = false;
    };

    enum class Verdict {
        kCycles,         // Intro() frames, then a loop of Loop() frames
        kJumpOutside,    // a goto past the end of its timeline
        kMissingLabel,   // a goto to a label the timeline does not have
        kMissingTarget,  // a target that names no clip placed for good
        kNoFrameShown,   // scripts that go to one frame after another without end
        kPlacedLater,    // a clip with scripts placed as the movie plays
        kTooLong,        // no loop within the bounds
    };

    static constexpr uint32_t kMaxIntroFrames = 3600;
    static constexpr size_t kMaxInstances = 256;
    static constexpr uint32_t kMaxScriptRunsPerTick = 1024;

    // timelines[0] is the main timeline; sprites maps a character id to its timeline.
    void Walk(const std::vector<Timeline>& timelines, const std::map<uint16_t, size_t>& sprites,
              uint32_t maxLoopFrames);

    Verdict GetVerdict() const { return m_verdict; }
    uint32_t Intro() const { return m_nIntro; }
    uint32_t Loop() const { return m_nLoop; }
    static const char* VerdictText(Verdict verdict);

private:
    struct Instance {
        size_t timeline;
        int parent;  // -1 for the main timeline
        std::string name;
        uint16_t frame = 0;
        bool playing = true;
    };
    struct Pending {
        size_t instance;
        uint16_t frame;
    };

    bool Place(const std::vector<Timeline>& timelines, const std::map<uint16_t, size_t>& sprites);
    uint32_t FreeRunningLength(const std::vector<Timeline>& timelines, const std::map<uint16_t, size_t>& sprites,
                               uint32_t bound);
    bool RunQueue(const std::vector<Timeline>& timelines);
    bool RunList(const std::vector<Timeline>& timelines, size_t self, const std::vector<CTimelineScript::Step>& steps);
    void Goto(size_t instance, uint16_t frame, bool play);
    int Resolve(size_t self, const std::string& path) const;
    std::string StateKey(const std::vector<Timeline>& timelines) const;

    Verdict m_verdict = Verdict::kTooLong;
    uint32_t m_nIntro = 0;
    uint32_t m_nLoop = 0;
    std::vector<Instance> m_instances;
    std::vector<Pending> m_queue;
};
