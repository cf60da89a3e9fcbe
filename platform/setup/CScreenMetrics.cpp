// CScreenMetrics: the primary screen's metrics, read from QScreen.
#include "CScreenMetrics.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

DisplayMetrics CScreenMetrics::Primary()
{
    DisplayMetrics metrics;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return metrics;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return metrics;
    const QRect whole = screen->geometry();
    const QRect work = screen->availableGeometry();
    if (whole.height() <= 0)
        return metrics;
    metrics.logPixelsY = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
    metrics.screenHeight = whole.height();
    // The work area in the screen's own coordinates; QRect::bottom() is the last row.
    metrics.workAreaTop = work.top() - whole.top();
    metrics.workAreaBottom = work.bottom() + 1 - whole.top();
    return metrics;
}
