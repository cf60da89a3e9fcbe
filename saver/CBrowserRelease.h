// CBrowserRelease: gives back what the browser of a process held once no page plays live in it.
//
// A desktop or screensaver that started live and now only replays its stored loop keeps the
// browser's profile, the renderer processes working for it and the heap they left behind. Once
// no view shows a page any more, the profile goes (its renderer processes end with it) and the
// freed heap is handed back to the system; a page that plays live later makes a new profile.
#pragma once

#include <QObject>
#include <QTimer>

class CBrowserRelease : public QObject {
public:
    CBrowserRelease();

    // Releases the browser soon, once the last view is gone (views still there are waited for a
    // while: a still is taken before its browser goes).
    void Schedule();
    // Releases it now: false when a view still shows a page or nothing was set up.
    static bool Release();

    static constexpr int kDelayMs = 1000;  // the views' own clean-up after their deletion
    static constexpr int kTries = 15;

private:
    void Try();

    QTimer m_timer;
    int m_nTriesLeft = 0;
};
