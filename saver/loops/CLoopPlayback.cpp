// CLoopPlayback: the frame step of a stored loop, and its pace.
#include "CLoopPlayback.h"

#include <algorithm>
#include <cmath>

// Plays a stored loop into a picture owned by the caller. Begin draws one frame whole, and each
// Step then draws only what differs in the next, so the same picture has to be passed on with its
// contents intact.
CLoopPlayback::CLoopPlayback(std::unique_ptr<CLoopReader> reader) : m_pReader(std::move(reader)) {}

CLoopPlayback::~CLoopPlayback() = default;

bool CLoopPlayback::IsHeld() const
{
    return m_pReader->IsStill() && m_nFrame + 1 == m_pReader->Frames();
}

int CLoopPlayback::PeriodMs(double frameRate, int otherwise)
{
    // 60 frames a second gives 1000 / 60 = 16.67, rounded to 17 ms; above 2000 the rounding would
    // give 0, so 1 ms is the floor.
    return frameRate > 0 ? std::max(1, int(std::lround(1000.0 / frameRate))) : otherwise;
}

bool CLoopPlayback::Begin(QImage& picture, uint32_t start)
{
    if (picture.isNull() || picture.size() != Size() || picture.depth() != 32 || m_pReader->Frames() == 0)
        return false;
    m_nFrame = m_pReader->FrameAfter(start);
    return m_pReader->DrawWhole(m_nFrame, reinterpret_cast<uint32_t*>(picture.bits()),
                                size_t(picture.bytesPerLine() / 4));
}

bool CLoopPlayback::Step(QImage& picture, QRegion& changed)
{
    if (picture.size() != Size()
        || !m_pReader->DrawNext(m_nFrame, reinterpret_cast<uint32_t*>(picture.bits()),
                                size_t(picture.bytesPerLine() / 4), &m_changed))
        return false;
    m_nFrame = m_pReader->Next(m_nFrame);
    // Rectangles are added to what changed already holds, so a caller can gather several steps
    // before repainting.
    for (const CLoopReader::Rect& r : m_changed)
        changed += QRect(r.x, r.y, r.width, r.height);
    return true;
}
