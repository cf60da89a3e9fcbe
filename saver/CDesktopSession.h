// CDesktopSession: the desktop windows of all screens, one page, and the poll that pauses them.
// A page that repeats is replayed from its stored loop when the loop of the screen's size is in
// the cache; otherwise it plays live while a helper (this program with --render-loop) renders
// the loop, and each window switches to the replay once it is there.
#pragma once

#include "CDesktopLoops.h"
#include "CDesktopRest.h"
#include "CDesktopStacking.h"
#include "CDesktopVisibility.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

class CDesktopWindow;
class CLoopReader;
class QScreen;

class CDesktopSession : public QObject {
public:
    // unmanaged: override-redirect windows kept at the bottom, for a tiling window manager.
    CDesktopSession(const QString& page, bool unmanaged);
    ~CDesktopSession() override;

    // The user's pause: the windows stay paused until Resume, covered or not.
    void SetUserPaused(bool paused);
    // The status answer for the control channel; mode names how the desktop shows.
    QString Status(const QString& mode) const;
    void LoadPage(const QString& page);

private:
    void AddScreen(QScreen* screen);
    void RemoveScreen(QScreen* screen);
    static QSize SizeOf(const CDesktopWindow& window);
    bool TryReplay(CDesktopWindow& window);
    void RequestLoop(const CDesktopWindow& window);
    void PollLoops();
    void WatchStacking();
    void PollVisibility();

    QString m_strPage;
    bool m_bUnmanaged;
    CDesktopLoops m_loops;
    QTimer m_loopPoll;
    QElapsedTimer m_loopClock;
    CDesktopStacking m_stacking;
    std::vector<std::unique_ptr<CDesktopWindow>> m_windows;
    CDesktopVisibility m_visibility;
    CDesktopRest m_rest;
    QTimer m_poll;
};
