// CStoredLoops: the stored loops of a page. Whether the page repeats, the loop of a screen's size
// from the cache, and the helper (this program with --render-loop) that renders a missing one,
// started once per page and size. The live desktop (both ways of showing) and the full-screen
// screensaver share it.
#pragma once

#include "CFrameCache.h"
#include "CPageLoop.h"
#include "CProcessLauncher.h"

#include <QSize>
#include <QString>

#include <memory>
#include <set>
#include <string>

class CLoopReader;

class CStoredLoops {
public:
    CStoredLoops();

    // Whether a replay is possible at all (the cache holds some loop, GLOWPANE_LIVE_ONLY unset):
    // asked before the application exists, to start without the browser's set-up.
    static bool MayReplay();

    // Checks the page; with GLOWPANE_LIVE_ONLY set every page plays live (for measurements).
    void SetPage(const QString& page);
    const CPageLoop& PageLoop() const { return m_pageLoop; }
    // What the desktop shows, for the status and the log: "replaying", "still" (a movie that
    // stopped, replayed as its last frame) or "live: " and why; replaying says whether a
    // stored loop is shown.
    QString Verdict(bool replaying) const;

    // Loops are stored per size in device pixels and scale (device pixels per page pixel: the
    // page is laid out at size / scale and drawn at size).
    // The stored loop of this size, or null when the page does not repeat or none is stored.
    std::unique_ptr<CLoopReader> Open(const QSize& size, double scale = 1) const;
    // Throws away the stored loop of this size: it opened but could not be shown or played on.
    void Discard(const QSize& size, double scale = 1) const;
    // Starts the helper for this size unless it was started before: true when asked now.
    bool Request(const QSize& size, double scale = 1);

private:
    std::string Key(const QSize& size, double scale) const;

    QString m_strPage;
    CFrameCache m_cache;
    CPageLoop m_pageLoop;
    bool m_bRepeats = false;
    std::set<std::string> m_requested;  // loops a helper was started for
    CProcessLauncher m_launcher;
};
