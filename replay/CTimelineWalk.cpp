// CTimelineWalk: the clips placed for good, the ticks under the scripts, the state seen twice.
#include "CTimelineWalk.h"

#include <cctype>
#include <numeric>
#include <set>
#include <unordered_map>

namespace {

// Simulates the clips that stay in a movie tick by tick until their joint state repeats, which
// gives the lengths of the intro and the loop. Walk has Place list the clips and FreeRunningLength
// measure the others, then alternates moving clips on with RunQueue. RunQueue hands each waiting
// frame's lists to RunList, which finds targets through Resolve and jumps through Goto, and Goto
// may add to the same queue. Clips are known by their index in m_instances, so that list must not
// change after Place. On failure Walk returns at once, and m_verdict is kTooLong unless a step set
// another reason.
constexpr int kMaxNesting = 8;

std::string Lower(std::string text)
{
    // The cast matters: tolower is undefined for negative values, which a plain char above 127 can
    // be.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Whether the placement stays for good within its timeline: placed in the first frame at a depth
// that nothing removes or places anything else at.
bool ForGood(const CTimelineWalk::Timeline& timeline, const CTimelineWalk::Placement& placement)
{
    if (placement.frame != 0)
        return false;
    // The frame of the removal is not looked at: one removal at this depth anywhere in the
    // timeline is enough to refuse.
    for (const auto& removal : timeline.removals)
        if (removal.second == placement.depth)
            return false;
    // Compares addresses to skip the placement itself, so the caller must pass an element of
    // timeline.placements. A copy would meet its own original at the same depth and be refused.
    for (const CTimelineWalk::Placement& other : timeline.placements)
        if (&other != &placement && other.depth == placement.depth)
            return false;
    return true;
}

}  // namespace

const char* CTimelineWalk::VerdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::kCycles: return "the movie's timelines come round";
    case Verdict::kJumpOutside: return "the movie's script jumps outside its timeline";
    case Verdict::kMissingLabel: return "the movie's script goes to a missing label";
    case Verdict::kMissingTarget: return "the movie's script steers a clip that is not there";
    case Verdict::kNoFrameShown: return "the movie's scripts never let a frame show";
    case Verdict::kPlacedLater: return "the movie places clips with scripts as it plays";
    case Verdict::kTooLong: return "the movie's loop is too long";
    }
    return "";
}

void CTimelineWalk::Walk(const std::vector<Timeline>& timelines, const std::map<uint16_t, size_t>& sprites,
                         uint32_t maxLoopFrames)
{
    // Stands as the answer for each early return that sets no verdict of its own, such as too many
    // clips or a free-running length over the bound.
    m_verdict = Verdict::kTooLong;
    m_nIntro = m_nLoop = 0;
    m_instances.clear();
    m_queue.clear();
    if (timelines.empty() || !Place(timelines, sprites))
        return;
    const uint32_t freeRunning = FreeRunningLength(timelines, sprites, maxLoopFrames);
    if (freeRunning > maxLoopFrames)
        return;

    // Each clip starts by entering frame 0, so the state recorded for tick 0 is the one after the
    // opening scripts have run.
    for (size_t i = 0; i < m_instances.size(); ++i)
        m_queue.push_back({i, 0});
    if (!RunQueue(timelines))
        return;
    std::unordered_map<std::string, uint32_t> seen;
    for (uint32_t tick = 0;; ++tick) {
        // The queue is empty here, so the key holds all that decides the following ticks, and an
        // equal key means the same course from then on.
        const auto found = seen.emplace(StateKey(timelines), tick);
        if (!found.second) {
            m_nIntro = found.first->second;
            const uint32_t period = tick - m_nIntro;
            // The least common multiple of both lengths, dividing first to keep the numbers small.
            // If the state of tick 2 returns at tick 12 and the free-running length is 4, the
            // intro is 2, the period 10 and the loop 10 / 2 * 4 = 20.
            m_nLoop = period / std::gcd(period, freeRunning) * freeRunning;
            if (m_nLoop <= maxLoopFrames && m_nIntro <= kMaxIntroFrames)
                m_verdict = Verdict::kCycles;
            return;
        }
        // An intro and a period that both keep within their bounds must have repeated by this
        // tick, so going on could not find an acceptable loop.
        if (tick >= kMaxIntroFrames + maxLoopFrames)
            return;
        // All clips move before any script runs, so a script that steers another clip finds it
        // already on this tick's frame. Scripts then wait in instance order, a parent ahead of its
        // children.
        for (size_t i = 0; i < m_instances.size(); ++i) {
            Instance& instance = m_instances[i];
            const uint16_t frames = timelines[instance.timeline].frames;
            if (instance.playing && frames > 1) {
                instance.frame = uint16_t((instance.frame + 1) % frames);
                m_queue.push_back({i, instance.frame});
            }
        }
        if (!RunQueue(timelines))
            return;
    }
}

// The clips placed for good, from the main timeline down; false (verdict set) when a clip with
// scripts, or one holding such a clip, is placed in any other way.
bool CTimelineWalk::Place(const std::vector<Timeline>& timelines, const std::map<uint16_t, size_t>& sprites)
{
    // Gives 0 for a character that is no known sprite. Index 0 is the main timeline, so it is free
    // to mean "none".
    auto spriteOf = [&](uint16_t character) {
        const auto it = sprites.find(character);
        return it == sprites.end() || it->second >= timelines.size() ? size_t(0) : it->second;
    };
    // Which timelines must stay for good: those with scripts and those that place such a clip.
    std::vector<bool> mustStay(timelines.size());
    for (size_t t = 0; t < timelines.size(); ++t)
        mustStay[t] = timelines[t].bScripted;
    // A round carries the mark at least one holder upwards, whatever the order of the timelines.
    // The fixed count also ends the work when a clip holds itself.
    for (int round = 0; round < kMaxNesting; ++round)
        for (size_t t = 0; t < timelines.size(); ++t)
            for (const Placement& p : timelines[t].placements)
                if (const size_t s = spriteOf(p.character))
                    mustStay[t] = mustStay[t] || mustStay[s];

    m_instances.push_back({0, -1, std::string()});
    std::vector<int> nesting{0};
    // The list grows while it is walked, so it goes by index, and nesting must gain an entry with
    // each new instance. The depth limit stops a clip that contains itself from being added
    // without end.
    for (size_t i = 0; i < m_instances.size(); ++i) {
        if (nesting[i] >= kMaxNesting)
            continue;
        const Timeline& timeline = timelines[m_instances[i].timeline];
        for (const Placement& p : timeline.placements) {
            const size_t s = spriteOf(p.character);
            if (!s || !ForGood(timeline, p))
                continue;
            if (m_instances.size() >= kMaxInstances)
                return false;
            m_instances.push_back({s, int(i), Lower(p.name)});
            nesting.push_back(nesting[i] + 1);
        }
    }
    std::vector<bool> placed(timelines.size());
    for (const Instance& instance : m_instances)
        placed[instance.timeline] = true;
    for (size_t t = 0; t < timelines.size(); ++t) {
        for (const Placement& p : timelines[t].placements) {
            const size_t s = spriteOf(p.character);
            // placed goes by timeline: a clip that must stay needs a holder that is itself among
            // the instances, as well as a lasting placement there.
            if (s && mustStay[s] && !(placed[t] && ForGood(timelines[t], p))) {
                m_verdict = Verdict::kPlacedLater;
                return false;
            }
        }
    }
    return true;
}

// The least common multiple of the lengths of the clips without scripts that come and go.
uint32_t CTimelineWalk::FreeRunningLength(const std::vector<Timeline>& timelines,
                                          const std::map<uint16_t, size_t>& sprites, uint32_t bound)
{
    std::vector<bool> placed(timelines.size());
    for (const Instance& instance : m_instances)
        placed[instance.timeline] = true;
    // A set, since a timeline placed many times adds its length only once. Place has already
    // refused scripted clips here, so these have no state to follow.
    std::set<size_t> coming;
    for (size_t t = 0; t < timelines.size(); ++t) {
        for (const Placement& p : timelines[t].placements) {
            const auto it = sprites.find(p.character);
            if (it != sprites.end() && it->second < timelines.size() && !(placed[t] && ForGood(timelines[t], p)))
                coming.insert(it->second);
        }
    }
    uint32_t length = 1;
    for (size_t s : coming) {
        const uint32_t frames = timelines[s].frames;
        // Builds the least common multiple step by step: lengths 4 and 6 give 4 / 2 * 6 = 12. A
        // result over the bound is returned at once, and Walk takes it as a failure.
        length = length / std::gcd(length, frames) * frames;
        if (length > bound)
            return length;
    }
    return length;
}

bool CTimelineWalk::RunQueue(const std::vector<Timeline>& timelines)
{
    for (size_t next = 0; next < m_queue.size(); ++next) {
        // Counts the entries of one tick, with or without scripts. Two frames that each go to the
        // other add an entry per run and end here. Moving alone cannot reach the limit, as it adds
        // at most one entry per instance and kMaxInstances is lower.
        if (next >= kMaxScriptRunsPerTick) {
            m_verdict = Verdict::kNoFrameShown;
            return false;
        }
        // Must be a copy: RunList can push to m_queue and move its storage. The frame is the one
        // entered, so its scripts still run if an earlier goto has since taken the clip elsewhere.
        const Pending pending = m_queue[next];
        const Timeline& timeline = timelines[m_instances[pending.instance].timeline];
        if (pending.frame >= timeline.scripts.size())
            continue;
        for (const auto& steps : timeline.scripts[pending.frame])
            if (!RunList(timelines, pending.instance, steps))
                return false;
    }
    m_queue.clear();
    return true;
}

bool CTimelineWalk::RunList(const std::vector<Timeline>& timelines, size_t self,
                            const std::vector<CTimelineScript::Step>& steps)
{
    using Op = CTimelineScript::Op;
    size_t target = self;
    for (const CTimelineScript::Step& step : steps) {
        Instance& instance = m_instances[target];
        const Timeline& timeline = timelines[instance.timeline];
        switch (step.op) {
        case Op::kSetTarget: {
            // Resolved from self and not from the current target, so a second target in the same
            // list does not build on the first.
            const int resolved = Resolve(self, step.name);
            if (resolved < 0) {
                m_verdict = Verdict::kMissingTarget;
                return false;
            }
            target = size_t(resolved);
            break;
        }
        case Op::kPlay: instance.playing = true; break;
        case Op::kStop: instance.playing = false; break;
        case Op::kNextFrame:
            // On the last frame there is nothing to go to, and the clip is only stopped; it does
            // not wrap as it does when playing.
            if (instance.frame + 1 < timeline.frames)
                Goto(target, uint16_t(instance.frame + 1), false);
            instance.playing = false;
            break;
        case Op::kPrevFrame:
            if (instance.frame > 0)
                Goto(target, uint16_t(instance.frame - 1), false);
            instance.playing = false;
            break;
        case Op::kGotoFrame:
            if (step.frame >= timeline.frames) {
                m_verdict = Verdict::kJumpOutside;
                return false;
            }
            Goto(target, uint16_t(step.frame), step.play);
            break;
        case Op::kGotoLabel: {
            const auto label = timeline.labels.find(Lower(step.name));
            if (label == timeline.labels.end() || label->second >= timeline.frames) {
                m_verdict = Verdict::kMissingLabel;
                return false;
            }
            Goto(target, label->second, step.play);
            break;
        }
        }
    }
    return true;
}

// A goto changes the frame at once and runs the scripts of the frame it reaches after the
// scripts already waiting; a goto to the frame the clip is on only plays or stops it.
void CTimelineWalk::Goto(size_t instance, uint16_t frame, bool play)
{
    m_instances[instance].playing = play;
    if (m_instances[instance].frame != frame) {
        m_instances[instance].frame = frame;
        m_queue.push_back({instance, frame});
    }
}

// A target path from the clip self: "" is self; "/" or "_root" the main timeline; ".." or
// "_parent" one clip up; any other part the child placed for good under that name.
int CTimelineWalk::Resolve(size_t self, const std::string& path) const
{
    int at = int(self);
    std::string part;
    size_t start = 0;
    if (!path.empty() && path[0] == '/') {
        at = 0;
        start = 1;
    }
    while (start <= path.size() && at >= 0) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string piece = path.substr(start, end - start);
        start = end + 1;
        // Has to come before the split at dots, which would turn ".." into three empty parts, all
        // skipped, and leave the clip where it was.
        if (piece == "..") {
            at = m_instances[size_t(at)].parent;
            continue;
        }
        size_t dot = 0;
        while (dot <= piece.size() && at >= 0) {
            size_t stop = piece.find('.', dot);
            if (stop == std::string::npos)
                stop = piece.size();
            part = Lower(piece.substr(dot, stop - dot));
            dot = stop + 1;
            if (part.empty() || part == "this")
                continue;
            if (part == "_root" || part == "_level0") {
                at = 0;
            } else if (part == "_parent") {
                // The main timeline's parent is -1, so going above it ends both loops and the
                // caller sees a missing target.
                at = m_instances[size_t(at)].parent;
            } else {
                int child = -1;
                // If siblings share a name, the one listed first wins. Unnamed clips are never
                // matched, because empty parts are skipped above.
                for (size_t i = 0; i < m_instances.size() && child < 0; ++i)
                    if (m_instances[i].parent == at && m_instances[i].name == part)
                        child = int(i);
                at = child;
            }
        }
    }
    return at;
}

std::string CTimelineWalk::StateKey(const std::vector<Timeline>& timelines) const
{
    std::string key;
    key.reserve(m_instances.size() * 3);
    for (const Instance& instance : m_instances) {
        // Three bytes per clip in fixed order, so keys compare position by position; frame 300
        // gives 0x2C, then 0x01.
        key.push_back(char(instance.frame & 0xFF));
        key.push_back(char(instance.frame >> 8));
        // With a single frame, playing or stopped makes no difference, so it is left out lest
        // equal states look different.
        key.push_back(char(instance.playing && timelines[instance.timeline].frames > 1));
    }
    return key;
}
