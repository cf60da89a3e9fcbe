// CScreenMetrics: the primary screen read through a QGuiApplication on the offscreen platform.
#include "CScreenMetrics.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

// Needs a process in which no QGuiApplication is alive, and so stands before the test that creates
// one. The work area then spans the full default height, 0 to 1080.
TEST(ScreenMetrics, DefaultsWithoutAnApplication)
{
    const DisplayMetrics m = CScreenMetrics::Primary();
    EXPECT_EQ(m.logPixelsY, 96);
    EXPECT_EQ(m.screenHeight, 1080);
    EXPECT_EQ(m.workAreaTop, 0);
    EXPECT_EQ(m.workAreaBottom, 1080);
}

TEST(ScreenMetrics, PrimaryScreenOfAGuiApplication)
{
    // Must come before the QGuiApplication, whose constructor picks the platform plugin; offscreen
    // lets the test run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps a reference to argc and uses argv while it lives, so both are locals
    // that outlast app.
    int argc = 1;
    char name[] = "platform_screen_tests";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);

    const DisplayMetrics m = CScreenMetrics::Primary();
    EXPECT_EQ(m.screenHeight, screen->geometry().height());
    // Qt gives the logical DPI as a floating-point number, while the metrics hold it rounded.
    EXPECT_EQ(m.logPixelsY, qRound(screen->logicalDotsPerInchY()));
    EXPECT_EQ(m.workAreaBottom - m.workAreaTop, screen->availableGeometry().height());
    EXPECT_GT(m.screenHeight, 0);
}
