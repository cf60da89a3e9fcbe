// CReplayView: a stored loop played back — the page's frames, rendered once, shown at the
// movie's frame rate with no browser behind them.
//
// The picture is kept whole in one image; each tick takes the loop's next step (CLoopPlayback)
// and asks Qt to repaint only the rectangles it changed. A still stops the timer once it is
// reached and shows that frame with nothing running. Paused, the timer stops and nothing runs.
// The loop is stored in device pixels: on a screen with a device pixel ratio above 1 its pixels
// are drawn 1:1 onto the screen's, never enlarged.
#pragma once

#include "CLoopPlayback.h"

#include <QBasicTimer>
#include <QImage>
#include <QWidget>

#include <memory>

class CReplayView : public QWidget {
    Q_OBJECT
public:
    // Shows reader's frames from start on (counted in play order, so past the end it is in the
    // loop); the view takes the reader.
    CReplayView(std::unique_ptr<CLoopReader> reader, uint32_t start, QWidget* parent);
    ~CReplayView() override;

    bool IsValid() const { return m_bValid; }
    void SetPaused(bool paused);
    uint32_t Frame() const { return m_playback.Frame(); }
    // Whether the still is reached: the picture no longer changes and no timer runs.
    bool IsHeld() const { return m_playback.IsHeld(); }
    bool IsStill() const { return m_playback.IsStill(); }
    // The frame the loop holds closest to picture (which must be the loop's size), from a scan
    // of the whole loop; the loop's picture is then left at that frame.
    static uint32_t ClosestFrame(CLoopReader& reader, const QImage& picture);

signals:
    // A frame did not expand: the view stands still from now on, and its owner plays live.
    void Failed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void StartTimer();
    // The widget's (logical) area that shows the picture's rect.
    QRect Logical(const QRect& rect) const;

    CLoopPlayback m_playback;
    QImage m_picture;
    QBasicTimer m_timer;
    bool m_bValid = false;
};
