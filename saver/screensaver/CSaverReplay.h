// CSaverReplay: the screensaver's use of the stored loops — the page's loop at the saver's size
// replayed when it is in the cache, else rendered in the background for the next time.
#pragma once

#include <QRect>
#include <QString>

#include <string>

class CFrameCache;
class CReplayView;
class QWidget;

class CSaverReplay {
public:
    // Whether a replay is possible at all (the cache holds some loop, GLOWPANE_LIVE_ONLY unset):
    // asked before the application exists, to start without the browser's set-up.
    static bool MayReplay();
    // A replay of page over area of parent, shown and letting input through to parent; null
    // when the cache has no loop for it (after starting the helper that renders the loop when
    // render is true and the page repeats). GLOWPANE_LIVE_ONLY set: always null, nothing started.
    // A loop that opens but does not draw is thrown away (null: the caller plays live), and so
    // is one whose view fails later on (CReplayView::Failed: the caller then plays live too).
    // live: the page as it plays live now (the area's size), or null; the replay then goes on
    // from the stored frame closest to it.
    static CReplayView* Start(const QString& page, const QRect& area, QWidget* parent, bool render,
                              QWidget* live = nullptr);

private:
    static void Discard(const CFrameCache& cache, const std::string& key);
};
