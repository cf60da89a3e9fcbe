// CReplayView: drawing a stored loop's changed rectangles at the movie's pace.
#include "CReplayView.h"

#include "CLoopRenderer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>

#include <cmath>

// Plays a stored loop in a widget, keeping one picture between ticks because each step redraws
// just part of it. A tick steps the playback, maps the changed device-pixel rectangles to logical
// ones and hands them to update(), and the paint copies the matching pixels back out. The picture
// must have the playback's size before Begin draws the start frame into it. A failed Begin or step
// leaves the view invalid, and unpausing then starts no timer.
CReplayView::CReplayView(std::unique_ptr<CLoopReader> reader, uint32_t start, QWidget* parent)
    : QWidget(parent), m_playback(std::move(reader))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    m_picture = QImage(m_playback.Size(), QImage::Format_ARGB32_Premultiplied);
    m_bValid = m_playback.Begin(m_picture, start);
    resize(Logical(m_picture.rect()).size());
    StartTimer();
}

CReplayView::~CReplayView() = default;

void CReplayView::StartTimer()
{
    // The isActive() test lets a repeated unpause leave the running interval alone instead of
    // restarting it.
    if (m_bValid && !IsHeld() && !m_timer.isActive())
        m_timer.start(m_playback.PeriodMs(), Qt::PreciseTimer, this);
}

void CReplayView::SetPaused(bool paused)
{
    if (paused)
        m_timer.stop();
    else
        StartTimer();
}

// Draws the frames in order into one buffer and measures each against picture. On a tie the
// earlier frame wins; a frame that fails to draw ends the scan with the best so far, and a failed
// key frame gives 0.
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
    QRegion changed;
    if (!m_playback.Step(m_picture, changed)) {
        m_timer.stop();
        m_bValid = false;
        emit Failed();
        return;
    }
    // Tested after the step, so the rectangles of the last frame are still repainted below.
    if (IsHeld())
        m_timer.stop();  // the movie has stopped: its last frame stays, with nothing running
    QRegion logical;
    for (const QRect& rect : changed)
        logical += Logical(rect);
    update(logical);
}

QRect CReplayView::Logical(const QRect& rect) const
{
    const double scale = devicePixelRatioF();
    if (scale == 1)
        return rect;
    // Outwards, so that every changed pixel is repainted.
    const int left = int(std::floor(rect.left() / scale)), top = int(std::floor(rect.top() / scale));
    // QRect's right and bottom are inclusive, hence the + 1 before scaling and the - 1 after. At
    // scale 1.5, device columns 4 to 7 become logical 2 to 5: floor(2.67) = 2 and ceil(5.33) - 1 =
    // 5.
    return QRect(QPoint(left, top), QPoint(int(std::ceil((rect.right() + 1) / scale)) - 1,
                                           int(std::ceil((rect.bottom() + 1) / scale)) - 1));
}

void CReplayView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The widget's logical pixels are scale device pixels each: the picture's device pixels
    // under a logical rect go onto it, one for one.
    const double scale = devicePixelRatioF();
    for (const QRect& rect : event->region())
        painter.drawImage(QRectF(rect), m_picture,
                          QRectF(rect.x() * scale, rect.y() * scale, rect.width() * scale, rect.height() * scale));
}
