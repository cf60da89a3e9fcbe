// CReplayView: drawing a stored loop's changed rectangles at the movie's pace.
#include "CReplayView.h"

#include "CLoopRenderer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>

#include <cmath>

CReplayView::CReplayView(std::unique_ptr<CLoopReader> reader, uint32_t start, QWidget* parent)
    : QWidget(parent), m_pReader(std::move(reader))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    m_picture = QImage(int(m_pReader->Width()), int(m_pReader->Height()), QImage::Format_ARGB32_Premultiplied);
    m_nFrame = m_pReader->FrameAfter(start);
    m_bValid = !m_picture.isNull() &&
               m_pReader->DrawWhole(m_nFrame, reinterpret_cast<uint32_t*>(m_picture.bits()),
                                    size_t(m_picture.bytesPerLine() / 4));
    const double rate = m_pReader->FrameRate();
    m_nPeriodMs = rate > 0 ? std::max(1, int(std::lround(1000.0 / rate))) : 1000;
    resize(m_picture.size());
    StartTimer();
}

CReplayView::~CReplayView() = default;

bool CReplayView::IsHeld() const
{
    return m_pReader->IsStill() && m_nFrame + 1 == m_pReader->Frames();
}

void CReplayView::StartTimer()
{
    if (m_bValid && !IsHeld() && !m_timer.isActive())
        m_timer.start(m_nPeriodMs, Qt::PreciseTimer, this);
}

void CReplayView::SetPaused(bool paused)
{
    if (paused)
        m_timer.stop();
    else
        StartTimer();
}

uint32_t CReplayView::ClosestFrame(CLoopReader& reader, const QImage& picture)
{
    QImage frame(int(reader.Width()), int(reader.Height()), QImage::Format_ARGB32_Premultiplied);
    auto* bits = reinterpret_cast<uint32_t*>(frame.bits());
    const size_t stride = size_t(frame.bytesPerLine() / 4);
    if (!reader.DrawKey(bits, stride))
        return 0;
    uint32_t best = 0;
    double bestDifference = CLoopRenderer::MeanDifference(frame, picture);
    for (uint32_t i = 1; i < reader.Frames(); ++i) {
        if (!reader.DrawFrame(i, bits, stride))
            break;
        const double difference = CLoopRenderer::MeanDifference(frame, picture);
        if (difference < bestDifference) {
            bestDifference = difference;
            best = i;
        }
    }
    return best;
}

void CReplayView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    if (!m_pReader->DrawNext(m_nFrame, reinterpret_cast<uint32_t*>(m_picture.bits()),
                             size_t(m_picture.bytesPerLine() / 4), &m_changed)) {
        m_timer.stop();
        m_bValid = false;
        emit Failed();
        return;
    }
    m_nFrame = m_pReader->Next(m_nFrame);
    if (IsHeld())
        m_timer.stop();  // the movie has stopped: its last frame stays, with nothing running
    for (const CLoopReader::Rect& r : m_changed)
        update(QRect(r.x, r.y, r.width, r.height));
}

void CReplayView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& rect : event->region())
        painter.drawImage(rect, m_picture, rect);
}
