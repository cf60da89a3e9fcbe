// CReplayView: a stored loop played back — the page's frames, rendered once, shown at the
// movie's frame rate with no browser behind them.
//
// The picture is kept whole in one image; each tick draws the next frame's changed rectangles
// into it and asks Qt to repaint only those, so a movie where a small part moves costs what that
// part costs. A loop with an intro plays the intro once; a still (a loop of one frame) stops the
// timer once it is reached and shows that frame with nothing running. Paused, the timer stops
// and nothing runs.
#pragma once

#include "CLoopReader.h"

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
    uint32_t Frame() const { return m_nFrame; }
    // Whether the still is reached: the picture no longer changes and no timer runs.
    bool IsHeld() const;
    bool IsStill() const { return m_pReader->IsStill(); }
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

    std::unique_ptr<CLoopReader> m_pReader;
    QImage m_picture;
    QBasicTimer m_timer;
    uint32_t m_nFrame = 0;
    int m_nPeriodMs = 1000;
    bool m_bValid = false;
    std::vector<CLoopReader::Rect> m_changed;
};
