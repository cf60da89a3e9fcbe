// Tests for movies with frame scripts: which only steer their timelines (and where they come
// round, after which intro), which play live and why, and damaged or hostile scripts refused.
#include "CMovieLoop.h"
#include "CTimelineScript.h"
#include "TestScripts.h"

#include <gtest/gtest.h>

#include <functional>

using namespace TestScripts;
using Verdict = CMovieLoop::Verdict;

namespace {

// One movie and what the analysis must say of it. The reason is only compared for movies that play
// live, the intro and loop length only for those that repeat.
struct Case {
    const char* name;
    std::function<Bytes()> make;
    Verdict verdict;
    const char* reason;  // Reason(), for a movie that plays live
    uint32_t intro;
    uint32_t frames;  // the loop after the intro; 1 is a still
};

// Scripts and labels are keyed by frame counted from 0, so key 19 is the last frame of 20.
Timeline Main(uint16_t frames, std::map<uint16_t, Bytes> scripts, std::map<uint16_t, std::string> labels = {})
{
    return Timeline{frames, std::move(scripts), std::move(labels)};
}

// Sets the script on the tenth of ten frames, so the analysis has to look at more than the first
// frame to find it.
Bytes LastFrame(Bytes script)
{
    return Movie(Main(10, {{9, std::move(script)}}));
}

// One frame with an ActionScript 3 tag ahead of it; built by hand because the timeline helpers
// only take frame scripts.
Bytes Abc()
{
    SwfMovie movie(320, 200, 12);
    movie.RawTag(TestMovies::kTagDoABC, {1, 0, 0, 0, 0});
    movie.ShowFrame();
    return movie.Finish();
}

const Case kCases[] = {
    // Scripts that only steer: replayed.
    {"an empty script",
     [] {
         return Movie(Main(24, {{0, Script({})}}));
     },
     Verdict::kRepeats, "", 0, 24},
    {"stop on the last frame",
     [] {
         // Frames 0 to 18 play once, then frame 19 stays: an intro of 19 and a loop of one frame.
         return Movie(Main(20, {{19, Script({Stop()})}}));
     },
     Verdict::kRepeats, "", 19, 1},
    // gotoAndPlay(11) from frame 20: frame 20 itself never shows, frames 11..19 repeat.
    {"an intro, then gotoAndPlay(11) from the last frame",
     [] {
         // GotoFrame counts from 0, so 10 is frame 11. It stops the timeline by itself, which is
         // why Play follows.
         return Movie(Main(20, {{19, Script({GotoFrame(10), Play()})}}));
     },
     Verdict::kRepeats, "", 10, 9},
    {"the same goto with the frame pushed",
     [] {
         // A pushed frame number counts from 1, so 11 lands where GotoFrame(10) does above; the
         // flag makes it play on.
         return Movie(Main(20, {{19, Script({PushInt(11), GotoFrame2(true)})}}));
     },
     Verdict::kRepeats, "", 10, 9},
    {"gotoAndStop to a label is a still",
     [] {
         // Frames 0 to 10 show first, then the script on frame 11 jumps to frame 5 before its own
         // frame shows: 11 intro frames and a still. The label is found although its case differs.
         return Movie(Main(12, {{11, Script({GotoLabel("Rest")})}}, {{5, "rest"}}));
     },
     Verdict::kRepeats, "", 11, 1},
    {"nextFrame stops one frame on",
     [] {
         // The script runs before the first picture shows, so the second frame is already the
         // first one seen and there is no intro.
         return Movie(Main(4, {{0, Script({NextFrame()})}}));
     },
     Verdict::kRepeats, "", 0, 1},
    // A sprite of 8 frames going back to its label at frame 4 from frame 8: in its loop from
    // tick 3 every 4 frames, beside a main timeline of 6.
    {"a sprite going to its own label",
     [] {
         // The sprite shows frames 0 to 6 and then 3 to 6 for ever, a period of 4. With the main
         // timeline's 6 frames that makes 12, after an intro of 3.
         return Movie(Main(6, {{0, Script({})}}),
                      Main(8, {{7, Script({PushString("loop"), GotoFrame2(true)})}}, {{3, "loop"}}));
     },
     Verdict::kRepeats, "", 3, 12},
    {"a sprite stopped by name",
     [] {
         // The sprite's 8 frames would loop if the target were ignored. The empty target at the
         // end points the script back at its own timeline.
         return Movie(Main(1, {{0, Script({SetTarget("spin"), Stop(), SetTarget("")})}}), Main(8, {}));
     },
     Verdict::kRepeats, "", 0, 1},
    {"a sprite without scripts placed later keeps its own loop",
     [] {
         // The main timeline rests from frame 19 on, but the sprite still turns, so the result is
         // a loop of 3 and not a still.
         return Movie(Main(20, {{19, Script({Stop()})}}), Main(3, {}), 2);
     },
     Verdict::kRepeats, "", 19, 3},
    // Scripts that decide for themselves: live, with the reason.
    {"getTimer",
     [] {
         // The time is popped unused, yet reading it is enough to make the movie play live.
         return LastFrame(Script({Action(0x34), Pop()}));
     },
     Verdict::kScript, "the movie reads the clock", 0, 0},
    {"random",
     [] {
         return LastFrame(Script({PushInt(10), Action(0x30), Pop()}));
     },
     Verdict::kScript, "the movie uses random numbers", 0, 0},
    {"Math.random",
     [] {
         // Pushes the argument count 0, then the object looked up by name, then the method name,
         // which is the order a method call takes from the stack.
         return LastFrame(
             Script({PushInt(0), PushString("Math"), Action(0x1C), PushString("random"), Action(0x52), Pop()}));
     },
     Verdict::kScript, "the movie uses random numbers", 0, 0},
    {"_xmouse",
     [] {
         return LastFrame(Script({PushString("_xmouse"), Action(0x1C), Pop()}));
     },
     Verdict::kScript, "the movie follows the mouse", 0, 0},
    {"a variable read in a condition",
     [] {
         // The branch skips one byte, the Stop behind it, so whether the movie stops depends on a
         // value known only while it plays.
         return LastFrame(Script({PushString("done"), Action(0x1C), Action(0x12), WithBody(0x9D, {1, 0}), Stop()}));
     },
     Verdict::kScript, "the movie reads a variable", 0, 0},
    {"loadMovie",
     [] {
         return LastFrame(Script({PushString("other.swf"), PushString("_root"), WithBody(0x9A, {0x40})}));
     },
     Verdict::kScript, "the movie loads from the network", 0, 0},
    {"a variable set",
     [] {
         return LastFrame(Script({PushString("x"), PushInt(1), Action(0x1D)}));
     },
     Verdict::kScript, "the movie's scripts do more than steer its timelines", 0, 0},
    {"ActionScript 3", Abc, Verdict::kScript, "the movie uses ActionScript 3", 0, 0},
    // Damaged or hostile: refused, never followed for ever.
    {"a jump past the end", [] { return LastFrame(Script({GotoFrame(100)})); }, Verdict::kScript,
     "the movie's script jumps outside its timeline", 0, 0},
    {"a missing label", [] { return LastFrame(Script({GotoLabel("nowhere")})); }, Verdict::kScript,
     "the movie's script goes to a missing label", 0, 0},
    {"gotos that never let a frame show",
     [] {
         // Frames 1 and 2 send each other on before either can show. Following them must end with
         // a verdict, not run for ever.
         return Movie(Main(3, {{1, Script({GotoFrame(2), Play()})}, {2, Script({GotoFrame(1), Play()})}}));
     },
     Verdict::kScript, "the movie's scripts never let a frame show", 0, 0},
    {"a target that is not there",
     [] {
         return LastFrame(Script({SetTarget("nobody"), Stop()}));
     },
     Verdict::kScript, "the movie's script steers a clip that is not there", 0, 0},
    {"an action longer than its script",
     [] {
         // The action claims a body of 10 bytes while a single one follows, so trusting the length
         // would read past the script.
         return LastFrame(Bytes{0x81, 10, 0, 1});
     },
     Verdict::kScript, "the movie's scripts are damaged", 0, 0},
    {"a sprite with scripts placed later",
     [] {
         // The counterpart of the sprite without scripts placed later, which is accepted: here the
         // sprite's own script is what makes the difference.
         return Movie(Main(6, {}), Main(4, {{3, Script({Stop()})}}), 2);
     },
     Verdict::kScript, "the movie places clips with scripts as it plays", 0, 0},
};

}  // namespace

TEST(CMovieScriptTest, FollowsScriptsThatOnlySteerAndSaysWhyOthersPlayLive)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CMovieLoop loop;
        loop.Analyse(c.make());
        // The checks below only mean something under the right verdict, so a wrong one ends the
        // test here, with the reason in the message.
        ASSERT_EQ(loop.GetVerdict(), c.verdict) << loop.Reason();
        if (c.verdict == Verdict::kRepeats) {
            EXPECT_EQ(loop.Intro(), c.intro);
            EXPECT_EQ(loop.Frames(), c.frames);
            EXPECT_EQ(loop.IsStill(), c.frames == 1);
        } else {
            EXPECT_EQ(loop.Reason(), c.reason);
        }
    }
}

TEST(CMovieScriptTest, AnEmptyScriptChangesNothing)
{
    // The same timelines with and without one script holding only End.
    const auto plain = TestMovies::Timelines(6, {4, 10});
    const auto scripted = TestMovies::Timelines<std::function<void(SwfMovie&)>>(
        6, {4, 10}, 12, [](SwfMovie& m) { m.RawTag(TestMovies::kTagDoAction, {0}); });
    CMovieLoop a, b;
    a.Analyse(plain);
    b.Analyse(scripted);
    ASSERT_TRUE(b.Repeats()) << b.Reason();
    // Shows that the script was seen; without this the lengths would also agree if the tag had
    // been passed over.
    EXPECT_TRUE(b.HasScripts());
    EXPECT_EQ(a.Frames(), b.Frames());
    EXPECT_EQ(b.Intro(), 0u);
}

TEST(CTimelineScriptTest, ReadsStepsWithTheirArguments)
{
    // Five actions become four steps: the push is not a step of its own but gives the goto its
    // frame, here as text that has to be read as a number.
    const Bytes script = Script({SetTarget("/spin"), PushString("7"), GotoFrame2(false), GotoLabel("a"), Play()});
    CTimelineScript reader;
    reader.Read(script.data(), script.size());
    ASSERT_TRUE(reader.SteersOnly()) << CTimelineScript::VerdictText(reader.GetVerdict());
    using Op = CTimelineScript::Op;
    // Must hold before the steps are read by index below.
    ASSERT_EQ(reader.Steps().size(), 4u);
    EXPECT_EQ(reader.Steps()[0].op, Op::kSetTarget);
    EXPECT_EQ(reader.Steps()[0].name, "/spin");
    EXPECT_EQ(reader.Steps()[1].op, Op::kGotoFrame);
    EXPECT_EQ(reader.Steps()[1].frame, 6u);  // frame 7 counted from 1
    EXPECT_FALSE(reader.Steps()[1].play);
    EXPECT_EQ(reader.Steps()[2].op, Op::kGotoLabel);
    EXPECT_EQ(reader.Steps()[3].op, Op::kPlay);
    // A string with no end, a push of an unknown type: damaged, not read past the end.
    for (const Bytes& damaged : {Bytes{0x8B, 2, 0, 'a', 'b'}, Bytes{0x96, 2, 0, 42, 0}}) {
        // The same reader still holds the four steps from above, so the empty list checked below
        // also shows that a damaged script clears earlier results.
        reader.Read(damaged.data(), damaged.size());
        EXPECT_EQ(reader.GetVerdict(), CTimelineScript::Verdict::kDamaged);
        EXPECT_TRUE(reader.Steps().empty());
    }
}
