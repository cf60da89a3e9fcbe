// CLoopRenderer: the render-once helper — a repeating page's loop, drawn frame by frame on a
// clock we control and stored in the loop cache, for the desktop and the screensaver to replay.
//
//   --render-loop PAGE WIDTHxHEIGHT[@SCALE] [--idle]
//
// The page is loaded at that size in an unmanaged window left of the screens (Chromium draws
// only a page that is shown). WIDTHxHEIGHT are device pixels; at a SCALE other than 1 (a HiDPI
// screen's device pixels per logical pixel) the view is zoomed by it, so the page is laid out at
// its logical size and drawn at device pixels, as a scaled screen shows it live. The frame pacing
// script runs in stepping mode: the player gets exactly
// one movie frame of time per step. After a few steps to settle, the intro's frames, the loop's
// and one more are grabbed; that last one must match the loop's first (the loop really repeats)
// before the file is stored. With --idle (as the desktop and the screensaver start it, beside the
// movie playing live) it runs at idle priority, and so do the browser processes it starts.
// Exit codes: 0 stored (or already there), 1 the page does not repeat or rendering failed, 2 a
// malformed command line.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <string>
#include <vector>

class CFrameCache;

class CLoopRenderer {
public:
    static constexpr char kOption[] = "--render-loop";
    static constexpr char kIdleOption[] = "--idle";

    // Whether args (after the program name) ask for this mode.
    static bool Wants(const std::vector<std::string>& args);
    static int Run(const std::vector<std::string>& args, int argc, char** argv);
    // The size argument for size (device pixels) at scale: "2560x1600@2", "1280x800" at scale 1.
    static QString SizeArgument(const QSize& size, double scale);
    // Reads a size argument; false when it is malformed or out of range.
    static bool ParseSize(const std::string& text, unsigned& width, unsigned& height, double& scale);

    // The cache of stored loops ($XDG_CACHE_HOME/glowpane/loops); the folder is empty when
    // there is no cache home.
    static CFrameCache Cache();
    // The mean difference of two pictures of one size, per channel, 0..255 (every 4th pixel).
    static double MeanDifference(const QImage& a, const QImage& b);

    static constexpr int kOffScreenGap = 64;        // the window lies left of every screen
    static constexpr int kSettleSteps = 3;          // steps before the first grab
    static constexpr int kStableGrabTries = 4;      // grabs of one frame until two agree
    static constexpr int kLoadTimeoutMs = 30000;
    static constexpr int kStepTimeoutMs = 5000;     // one step drawn
    static constexpr double kLoopTolerance = 2.0;   // last grab against the first
    static constexpr int kMaxSide = 16384;          // device pixels
    static constexpr double kMinScale = 0.25;       // the browser's zoom limits
    static constexpr double kMaxScale = 5;
};
