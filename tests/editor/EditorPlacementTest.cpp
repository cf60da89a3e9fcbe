// EditorPlacementTest: the main window's placement and bars across starts, under a window manager.
#include "CGlowpaneView.h"
#include "CMainFrame.h"
#include "EditorCommands.h"
#include "EditorTestSupport.h"
#include "Environment.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

namespace {
// Stores a placement record as the previous run would have left it.
void StorePlacement(const WindowPlacement& placement)
{
    // The environment exists just for this write and is gone before a test creates its EditorRun,
    // which brings its own. The call has to come before the run whose start should find the
    // record.
    EditorEnvironment env(std::make_unique<TestEnvironment>(g_home->AppFolder()));
    EditorSettings settings;
    settings.placement = placement;
    settings.Write();
}

// Call this after the EditorRun has gone out of scope, since closing the run is what stores the
// placement.
WindowPlacement StoredPlacement()
{
    EditorEnvironment env(std::make_unique<TestEnvironment>(g_home->AppFolder()));
    EditorSettings settings;
    settings.Read();
    return settings.placement;
}

QRect Centred(int width, int height)
{
    // Centres on the full screen geometry, without deducting panels. On a 1920 by 1080 screen a
    // window of 672 by 598 lands at (624, 241).
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return QRect((screen.width() - width) / 2, (screen.height() - height) / 2, width, height);
}

// The window rectangle once the window manager has settled it.
QRect SettledRect(CMainFrame* frame)
{
    // A window manager places windows asynchronously, so the rectangle is read after a fixed wait.
    // frameGeometry includes the manager's border, so expected rectangles count it as well.
    QTest::qWait(400);
    return frame->frameGeometry();
}
}  // namespace

// Each test prepares or inspects the stored placement around complete runs of the editor. A run
// sits in its own block when the test reads the settings or starts again afterwards: the end of
// the block closes the window and writes the record. Settings are cleared before each test
// function, so a test starts without a placement.
class EditorPlacementTest : public QObject {
    Q_OBJECT
private slots:
    void init() { g_home->ClearSettings(); }

    void firstStartIsCentredWithBothBars();
    void storedPlacementIsRestored();
    void storedSizeCorrections_data();
    void storedSizeCorrections();
    void wrongSizedRecordIsIgnored();
    void maximisedWindowReturnsMaximised();
    void hiddenToolbarStaysHidden();
};

void EditorPlacementTest::firstStartIsCentredWithBothBars()
{
    {
        EditorRun run(*g_home);
        QVERIFY(run.started);
        CMainFrame* frame = run.app()->MainWindow();
        QCOMPARE(SettledRect(frame), Centred(672, 598));
        QVERIFY(frame->ToolBar()->isVisible());
        QVERIFY(frame->statusBar()->isVisible());
    }
    // The flags are stored from the first close on.
    const WindowPlacement stored = StoredPlacement();
    // The stored rectangle equals the one seen on screen, so a second start would not drift by the
    // width of the window border.
    QCOMPARE(QRect(stored.left, stored.top, stored.width, stored.height), Centred(672, 598));
    QCOMPARE(stored.toolbarVisible, 1);
    QCOMPARE(stored.statusBarVisible, 1);
    QCOMPARE(stored.maximized, 0);
}

void EditorPlacementTest::storedPlacementIsRestored()
{
    WindowPlacement placement;
    placement.left = 120;
    placement.top = 60;
    placement.width = 700;
    placement.height = 500;
    placement.toolbarVisible = 1;
    placement.statusBarVisible = 1;
    StorePlacement(placement);
    {
        EditorRun run(*g_home);
        QCOMPARE(SettledRect(run.app()->MainWindow()), QRect(120, 60, 700, 500));
        // move() sets the corner of the frame, the same corner that is stored. The wait lets the
        // window manager apply it before the run closes.
        run.app()->MainWindow()->move(150, 70);
        QTest::qWait(300);
    }
    const WindowPlacement stored = StoredPlacement();
    QCOMPARE(QRect(stored.left, stored.top, stored.width, stored.height), QRect(150, 70, 700, 500));
}

void EditorPlacementTest::storedSizeCorrections_data()
{
    // QRect keeps a zero or negative width as given: QRect(30, 40, -5, 400).width() is -5. It can
    // therefore carry the faulty records as well as the expected rectangles.
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QRect>("expected");
    // A zero width means no placement: centred at the default size.
    QTest::newRow("zero width") << QRect(30, 40, 0, 400) << Centred(672, 598);
    // A negative width is corrected, the stored corner kept.
    QTest::newRow("negative width") << QRect(30, 40, -5, 400) << QRect(30, 40, 672, 400);
    // Both coordinates lie outside the screen and are raised to 0, while the size of 500 by 400
    // stays.
    QTest::newRow("negative edges") << QRect(-50, -20, 500, 400) << QRect(0, 0, 500, 400);
}

void EditorPlacementTest::storedSizeCorrections()
{
    QFETCH(QRect, stored);
    QFETCH(QRect, expected);
    WindowPlacement placement;
    placement.left = stored.x();
    placement.top = stored.y();
    placement.width = stored.width();
    placement.height = stored.height();
    // Both bars are stored as visible, so the rows differ in their geometry alone.
    placement.toolbarVisible = placement.statusBarVisible = 1;
    StorePlacement(placement);
    EditorRun run(*g_home);
    QCOMPARE(SettledRect(run.app()->MainWindow()), expected);
}

void EditorPlacementTest::wrongSizedRecordIsIgnored()
{
    // The two sizes lie one byte on either side of 792, so a record that nearly fits must be
    // dropped as a whole rather than read in part.
    for (const int size : {791, 793}) {
        g_home->ClearSettings();
        {
            // This environment ends with the block, before the run below sets up its own.
            EditorEnvironment env(std::make_unique<TestEnvironment>(g_home->AppFolder()));
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size), 0);
            bytes[8] = 0x20;  // a width of 800 where the record would have it
            bytes[12] = 0x20;
            GetEnvironment().WriteBinarySetting("Settings", "Settings", bytes);
        }
        EditorRun run(*g_home);
        // The rejected record counts as no placement, so the window appears centred at the default
        // size.
        QCOMPARE(SettledRect(run.app()->MainWindow()), Centred(672, 598));
    }
}

void EditorPlacementTest::maximisedWindowReturnsMaximised()
{
    QRect maximised;
    {
        EditorRun run(*g_home);
        CMainFrame* frame = run.app()->MainWindow();
        frame->showMaximized();
        QTRY_VERIFY(frame->isMaximized());
        // Taken once the window manager has finished, because isMaximized can turn true before the
        // final size is reached.
        maximised = SettledRect(frame);
    }
    const WindowPlacement stored = StoredPlacement();
    QCOMPARE(stored.maximized, 1);
    // The record holds the maximised rectangle itself, not the window's normal size from before.
    QCOMPARE(QRect(stored.left, stored.top, stored.width, stored.height), maximised);
    {
        EditorRun run(*g_home);
        QTRY_VERIFY(run.app()->MainWindow()->isMaximized());
    }
}

void EditorPlacementTest::hiddenToolbarStaysHidden()
{
    {
        EditorRun run(*g_home);
        CMainFrame* frame = run.app()->MainWindow();
        // The action works as a toggle. The toolbar is visible on a first start, so one trigger
        // hides it.
        frame->Action(cmd::kViewToolbar)->trigger();
        QVERIFY(!frame->ToolBar()->isVisible());
    }
    QCOMPARE(StoredPlacement().toolbarVisible, 0);
    QCOMPARE(StoredPlacement().statusBarVisible, 1);
    {
        EditorRun run(*g_home);
        CMainFrame* frame = run.app()->MainWindow();
        QVERIFY(!frame->ToolBar()->isVisible());
        QVERIFY(frame->statusBar()->isVisible());
        // The check marks are brought in line with the bars here, so they are examined after this
        // call.
        frame->UpdateCommandUI();
        QVERIFY(!frame->Action(cmd::kViewToolbar)->isChecked());
        QVERIFY(frame->Action(cmd::kViewStatusBar)->isChecked());
    }
}

EDITOR_TEST_MAIN(EditorPlacementTest)
#include "EditorPlacementTest.moc"
