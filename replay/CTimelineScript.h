// CTimelineScript: one list of a Flash movie's (AVM1) actions, read to see whether it only steers
// timelines.
//
// A frame script that calls stop(), play(), gotoAndPlay/gotoAndStop with a constant frame or
// label, nextFrame() or prevFrame(), with a constant target, decides nothing for itself: what
// it does is known before the movie runs, so the movie's frames can still be worked out ahead.
// Such a list is turned into Steps. Constant pools, pushes and pops, trace and the End action
// change nothing that shows and are passed over. Anything else (reading the clock, random
// numbers, the mouse or the keys, a variable, loading from the network, a branch) makes the
// list "not steering only", with the first telling reason found in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CTimelineScript {
public:
    enum class Op : uint8_t {
        kPlay,       // play()
        kStop,       // stop()
        kNextFrame,  // nextFrame(): one frame on, stopped
        kPrevFrame,  // prevFrame(): one frame back, stopped
        kGotoFrame,  // to frame (0-based), playing or stopped
        kGotoLabel,  // to the frame of label, playing or stopped
        kSetTarget,  // the following steps act on target ("" is the script's own timeline)
    };
    struct Step {
        Op op;
        bool play = false;   // kGotoFrame, kGotoLabel: play on
        uint32_t frame = 0;  // kGotoFrame
        std::string name;    // kGotoLabel: the label; kSetTarget: the target path
    };

    enum class Verdict {
        kSteers,        // only steps (or nothing at all)
        kDamaged,       // an action runs past the end of the list
        kClock,         // getTimer, Date
        kRandom,        // random numbers
        kMouse,         // _xmouse, _ymouse, Mouse, dragging
        kKeys,          // Key
        kSound,         // Sound
        kVariable,      // a variable, property or register is read
        kNetwork,       // loadMovie, getURL, LoadVars, XML and the like
        kSharedObject,  // SharedObject
        kOther,         // anything else a script can do
    };

    // Reads the action list of size bytes (a DoAction tag's body).
    void Read(const uint8_t* data, size_t size);

    Verdict GetVerdict() const { return m_verdict; }
    bool SteersOnly() const { return m_verdict == Verdict::kSteers; }
    const std::vector<Step>& Steps() const { return m_steps; }

    // Why a movie with such a list plays live, as the status and the log say it.
    static const char* VerdictText(Verdict verdict);

private:
    struct Value {
        enum class Kind : uint8_t { kNumber, kString, kOther } kind = Kind::kOther;
        double number = 0;
        std::string text;
    };

    bool ReadPush(const uint8_t* data, size_t size);
    bool ReadAction(uint8_t code, const uint8_t* data, size_t size);
    void Refuse(Verdict verdict);
    Value Pop();
    Verdict HintOfTop() const;

    Verdict m_verdict = Verdict::kSteers;
    bool m_bHinted = false;  // the verdict names what the script reads, not just "more"
    std::vector<Step> m_steps;
    std::vector<Value> m_stack;
    std::vector<std::string> m_pool;
};
