// CDesktopPane: the live desktop of one screen, whichever way it shows — a desktop window on
// X11 (CDesktopWindow) or a layer surface on a wlroots compositor (CLayerPane). What it shows and
// when it rests is the session's (CDesktopSession).
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class CLoopReader;

class CDesktopPane {
public:
    virtual ~CDesktopPane() = default;

    // The screen's size in device pixels, which stored loops are keyed by; empty while it is not
    // known yet (a layer surface before the compositor configured it).
    virtual QSize Size() const = 0;
    // Where it shows, for the log: the screen's name, "a layer surface".
    virtual QString Where() const = 0;
    // The output name users see ("HDMI-1", "eDP-1", "XWAYLAND0"); the screen's own page is recorded under it.
    virtual QString ScreenName() const { return QString(); }
    // The screen's area in logical pixels, desktop coordinates; empty while not known.
    virtual QRect Geometry() const { return QRect(); }
    // Device pixels per logical pixel (1.5 on a fractionally scaled output): the page is laid out
    // at Size() / Scale() and drawn at Size(), live and in its stored loops alike.
    virtual double Scale() const { return 1; }

    // Replays reader's loop; false (nothing changed) when it cannot be drawn at this size.
    virtual bool ShowReplay(std::unique_ptr<CLoopReader> reader) = 0;
    // Plays page live; frameRate: the page's frames a second, for panes that copy what it draws.
    virtual void ShowLive(const QString& page, double frameRate) = 0;
    // Shows a still of page; false where this way of showing has none.
    virtual bool ShowStill(const QString& page) = 0;

    virtual void SetPaused(bool paused) = 0;
    virtual bool IsPaused() const = 0;
    virtual bool IsReplaying() const = 0;

    // Called when a replay stops because a frame of its loop did not expand (the pane then
    // stands still until it is filled again).
    void SetReplayFailedHandler(std::function<void()> handler) { m_replayFailed = std::move(handler); }
    // The frame of the loop the replay shows now (0 when it does not replay).
    virtual uint32_t ReplayFrame() const { return 0; }
    // Where the next replay that starts without a live picture begins, in frames from the
    // loop's start: the frame a desktop that started over showed, moved on by the time since.
    void SetReplayStart(uint32_t frames) { m_replayStart = frames; }

protected:
    uint32_t TakeReplayStart() { return std::exchange(m_replayStart, 0); }
    void ReportReplayFailed()
    {
        if (m_replayFailed)
            m_replayFailed();
    }

private:
    std::function<void()> m_replayFailed;
    uint32_t m_replayStart = 0;
};
