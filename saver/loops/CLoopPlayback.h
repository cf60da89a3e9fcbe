// CLoopPlayback: a stored loop played into a picture one frame at a time — the frame step that
// the replay view and the layer surface share.
//
// Each step draws the next frame's changed rectangles into the picture and says where they are,
// so a movie where a small part moves costs what that part costs. A loop with an intro plays the
// intro once; a still (a loop of one frame) is held once reached: no step is due any more.
#pragma once

#include "CLoopReader.h"

#include <QImage>
#include <QRegion>

#include <memory>
#include <vector>

class CLoopPlayback {
public:
    explicit CLoopPlayback(std::unique_ptr<CLoopReader> reader);
    ~CLoopPlayback();

    CLoopReader& Reader() const { return *m_pReader; }
    QSize Size() const { return QSize(int(m_pReader->Width()), int(m_pReader->Height())); }
    uint32_t Frame() const { return m_nFrame; }
    bool IsStill() const { return m_pReader->IsStill(); }
    // Whether the still is reached: the picture no longer changes.
    bool IsHeld() const;
    // Milliseconds from one frame to the next at the movie's rate.
    int PeriodMs() const { return PeriodMs(m_pReader->FrameRate(), 1000); }
    // The same for frameRate frames a second; otherwise when the rate is unknown.
    static int PeriodMs(double frameRate, int otherwise);

    // Draws frame start whole into picture (counted in play order, so past the end it is in the
    // loop); picture has the loop's size and 32 bits a pixel. False when it cannot be drawn.
    bool Begin(QImage& picture, uint32_t start);
    // Draws the next frame into picture and adds its changed rectangles to changed. False when
    // the frame did not expand: the picture stands as it was, and the owner plays live.
    bool Step(QImage& picture, QRegion& changed);

private:
    std::unique_ptr<CLoopReader> m_pReader;
    uint32_t m_nFrame = 0;
    std::vector<CLoopReader::Rect> m_changed;
};
