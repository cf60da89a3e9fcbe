// CTaskbarBanner: the ends keep their proportions at the strip's height; only the middle stretches.
#include "CTaskbarBanner.h"

#include <QIcon>
#include <QPainter>

namespace {
QPixmap Piece(const char* name, int width, int height)
{
    // Rendered at four times the piece's size, so scaling up stays sharp.
    return QIcon(QString::fromLatin1(name)).pixmap(QSize(width * 4, height * 4));
}
}  // namespace

CTaskbarBanner::CTaskbarBanner(QWidget* parent)
    : QWidget(parent),
      m_left(Piece(":/editor/TaskbarLeft.svg", kEndWidth, kPieceHeight)),
      m_middle(Piece(":/editor/TaskbarMiddle.svg", kMiddleWidth, kPieceHeight)),
      m_right(Piece(":/editor/TaskbarRight.svg", kEndWidth, kPieceHeight))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CTaskbarBanner::Layout CTaskbarBanner::Compute(const QSize& strip, const QSize& leftPiece,
                                               const QSize& rightPiece)
{
    Layout layout;
    const float scale = static_cast<float>(strip.height()) / static_cast<float>(leftPiece.height());
    const int leftWidth = static_cast<int>(static_cast<float>(leftPiece.width()) * scale);
    const int rightWidth = static_cast<int>(static_cast<float>(rightPiece.width()) * scale);
    layout.left = QRect(0, 0, leftWidth, strip.height());
    // Narrower than both ends: the middle has nothing to fill and is left out.
    layout.middle = QRect(leftWidth, 0, qMax(0, strip.width() - rightWidth - leftWidth), strip.height());
    layout.right = QRect(strip.width() - rightWidth, 0, rightWidth, strip.height());
    return layout;
}

void CTaskbarBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const Layout layout = Compute(size(), QSize(kEndWidth, kPieceHeight), QSize(kEndWidth, kPieceHeight));
    if (!layout.middle.isEmpty()) painter.drawPixmap(layout.middle, m_middle);
    painter.drawPixmap(layout.left, m_left);
    painter.drawPixmap(layout.right, m_right);
}
