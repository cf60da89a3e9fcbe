// CTaskbarBanner: a desktop taskbar along the preview's bottom edge, painted from three pieces.
#pragma once

#include <QPixmap>
#include <QWidget>

class CTaskbarBanner : public QWidget {
    Q_OBJECT
public:
    explicit CTaskbarBanner(QWidget* parent = nullptr);

    // The three pieces' sizes in pixels: the ends 100 × 30, the middle 50 × 30.
    static constexpr int kEndWidth = 100;
    static constexpr int kMiddleWidth = 50;
    static constexpr int kPieceHeight = 30;

    // Where each piece is drawn for a strip of the given size: left end, middle, right end.
    struct Layout {
        QRect left;
        QRect middle;
        QRect right;
    };
    static Layout Compute(const QSize& strip, const QSize& leftPiece, const QSize& rightPiece);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_left;
    QPixmap m_middle;
    QPixmap m_right;
};
