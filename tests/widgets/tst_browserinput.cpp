// The input rules on the page's inner window: no context menu in either mode; in close-on-input mode
// moves beyond 5 pixels, button presses and key presses close the owner, everything else does not.
#include "CBrowserInputWnd.h"
#include "CWebBrowser2.h"
#include "TestPages.h"
#include "WebEngineSetup.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <functional>

namespace {
// Used for two waits in a row, the inner window and then the first painted pixel, so a start that
// never gets there can take up to 180 seconds to fail.
constexpr int kStartTimeoutMs = 90000;

// A window that only counts how often it was asked to close.
class Owner : public QWidget
{
public:
    int closes = 0;
    // Runs inside closeEvent, while the input window's event filter that asked for the close is
    // still on the call stack.
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent* pEvent) override
    {
        // Counted before the callback runs, so the number is right even when the callback deletes
        // the input window.
        ++closes;
        if (onClose)
            onClose();
        // The default handler accepts the event and the window hides; init shows it again for the
        // next test.
        QWidget::closeEvent(pEvent);
    }
};

enum class Input { LeftPress, RightPress, MiddlePress, KeyPress, AltPress, LeftRelease, Wheel, KeyRelease };
} // namespace
// Lets the enum be used as a column type in QTest's data tables.
Q_DECLARE_METATYPE(Input)

class BrowserInputTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void jitterUpToFivePixelsKeepsOwner_data();
    void jitterUpToFivePixelsKeepsOwner();
    void buttonsAndKeys_data();
    void buttonsAndKeys();
    void nullOwnerClosesNothing();
    void flagOffClosesNothingAndStoresNothing();
    void ownerMayDeleteTheInputWindowWhileClosing();
    void rightClickShowsNoMenu_data();
    void rightClickShowsNoMenu();

private:
    void Send(Input input);
    void MoveTo(const QPoint& global);

    QTemporaryDir m_dir;
    CWebBrowser2* m_pBrowser = nullptr;
    QWidget* m_pInner = nullptr;
    Owner* m_pOwner = nullptr;
    // Turns null by itself when a close callback deletes the object, so the delete in cleanup is
    // then a harmless delete of null.
    QPointer<CBrowserInputWnd> m_pInput;
    QPoint m_base; // a point on the page, global coordinates
};

// The browser, its page and the owner are made once and shared by the tests. Only the input window
// is replaced around each test, by init and cleanup.
void BrowserInputTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    TestPage page;
    page.bMovie = false;
    page.colour = QStringLiteral("203040");
    m_pBrowser = new CWebBrowser2;
    m_pBrowser->setGeometry(0, 0, 480, 320);
    m_pBrowser->Navigate2(page.Write(m_dir.path()));
    m_pBrowser->show();
    // Like the programs: look for the inner window every 100 ms.
    QTRY_VERIFY_WITH_TIMEOUT((m_pInner = m_pBrowser->InnerWindow()) != nullptr, kStartTimeoutMs);
    // A pixel in the page's own colour, 203040, shows that the page has been loaded and painted,
    // not just that a window exists.
    QTRY_COMPARE_WITH_TIMEOUT(TestSupport::Grab(m_pBrowser).pixelColor(5, 5), QColor(0x20, 0x30, 0x40),
                              kStartTimeoutMs);
    // Lies well inside the 480 by 320 page, so the largest offset used, 50 on both axes, ends at
    // (250, 200) and is still on it.
    m_base = m_pInner->mapToGlobal(QPoint(200, 150));
    m_pOwner = new Owner;
    m_pOwner->setGeometry(600, 0, 100, 100);
}

void BrowserInputTest::cleanupTestCase()
{
    delete m_pOwner;
    delete m_pBrowser;
}

// Also called from the middle of a test, so it resets the count and the callback as well as making
// the input window. The fields are set before SubclassWindow because that call hides the cursor
// only if the close flag is already on.
void BrowserInputTest::init()
{
    m_pOwner->closes = 0;
    m_pOwner->onClose = nullptr;
    m_pOwner->show();
    m_pInput = new CBrowserInputWnd(this);
    m_pInput->m_bCloseOnInput = true;
    m_pInput->m_pOwner = m_pOwner;
    // The first move is measured from here. With the default of (0, 0), even a move of one pixel
    // could look like a jump across the screen.
    m_pInput->m_ptLast = m_base;
    QVERIFY(m_pInput->SubclassWindow(m_pInner));
}

void BrowserInputTest::cleanup()
{
    // The destructor removes the event filters. This has to come before unsetCursor: with the
    // filter still in place, the cursor change would make it blank the cursor again.
    delete m_pInput;
    m_pInner->unsetCursor();
}

// Sends a handmade event straight to the inner window, without moving the real pointer. Delivery
// is synchronous, so the owner's count is up to date on return. The filter compares the global
// position; the local one is derived from it to match.
void BrowserInputTest::MoveTo(const QPoint& global)
{
    QMouseEvent move(QEvent::MouseMove, m_pInner->mapFromGlobal(global), global, Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(m_pInner, &move);
}

// Presses, releases and the wheel all happen at m_base, the position already stored, so any close
// comes from the kind of input and not from movement.
void BrowserInputTest::Send(Input input)
{
    const QPoint local = m_pInner->mapFromGlobal(m_base);
    switch (input) {
    case Input::LeftPress: QTest::mousePress(m_pInner, Qt::LeftButton, Qt::NoModifier, local); break;
    case Input::RightPress: QTest::mousePress(m_pInner, Qt::RightButton, Qt::NoModifier, local); break;
    case Input::MiddlePress: QTest::mousePress(m_pInner, Qt::MiddleButton, Qt::NoModifier, local); break;
    case Input::KeyPress: QTest::keyPress(m_pInner, Qt::Key_A); break;
    case Input::AltPress: QTest::keyPress(m_pInner, Qt::Key_Alt, Qt::AltModifier); break;
    case Input::LeftRelease: {
        QMouseEvent release(QEvent::MouseButtonRelease, local, m_base, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(m_pInner, &release);
        break;
    }
    case Input::Wheel: {
        // An angle of 120 stands for one notch of an ordinary wheel.
        QWheelEvent wheel(local, m_base, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(m_pInner, &wheel);
        break;
    }
    case Input::KeyRelease: QTest::keyRelease(m_pInner, Qt::Key_A); break;
    }
}

void BrowserInputTest::jitterUpToFivePixelsKeepsOwner_data()
{
    QTest::addColumn<QList<QPoint>>("moves"); // offsets from the position stored at attach time
    QTest::addColumn<int>("closes");
    // The axes are compared separately and only more than 5 counts, so (5, 5) keeps the owner
    // although it is about 7 pixels away in a straight line.
    QTest::newRow("5,5") << QList<QPoint>{{5, 5}} << 0;
    QTest::newRow("-5,-5") << QList<QPoint>{{-5, -5}} << 0;
    QTest::newRow("5,-5") << QList<QPoint>{{5, -5}} << 0;
    QTest::newRow("6,0") << QList<QPoint>{{6, 0}} << 1;
    QTest::newRow("0,6") << QList<QPoint>{{0, 6}} << 1;
    QTest::newRow("-6,0") << QList<QPoint>{{-6, 0}} << 1;
    QTest::newRow("0,-6") << QList<QPoint>{{0, -6}} << 1;
    // Each move is measured from the last stored position: a slow creep never closes.
    QTest::newRow("creep") << QList<QPoint>{{4, 4}, {8, 8}, {12, 12}, {16, 16}} << 0;
    // The steps are 4, 4 and 6 pixels. Only the last exceeds 5, so the owner closes once.
    QTest::newRow("creep, then a jump") << QList<QPoint>{{4, 0}, {8, 0}, {14, 0}} << 1;
}

void BrowserInputTest::jitterUpToFivePixelsKeepsOwner()
{
    QFETCH(QList<QPoint>, moves);
    QFETCH(int, closes);
    for (const QPoint& offset : moves)
        MoveTo(m_base + offset);
    QCOMPARE(m_pOwner->closes, closes);
    // The closing move is stored too, because the filter saves the position before it asks the
    // owner to close.
    QCOMPARE(m_pInput->m_ptLast, m_base + moves.last());
    QCOMPARE(m_pInner->cursor().shape(), Qt::BlankCursor);
}

void BrowserInputTest::buttonsAndKeys_data()
{
    QTest::addColumn<Input>("input");
    QTest::addColumn<int>("closes");
    QTest::newRow("left press") << Input::LeftPress << 1;
    QTest::newRow("right press") << Input::RightPress << 1;
    QTest::newRow("middle press") << Input::MiddlePress << 1;
    QTest::newRow("key press") << Input::KeyPress << 1;
    // A modifier pressed on its own still arrives as a KeyPress event and closes the owner like a
    // letter does.
    QTest::newRow("alt press") << Input::AltPress << 1;
    QTest::newRow("left release") << Input::LeftRelease << 0;
    QTest::newRow("wheel") << Input::Wheel << 0;
    QTest::newRow("key release") << Input::KeyRelease << 0;
}

void BrowserInputTest::buttonsAndKeys()
{
    QFETCH(Input, input);
    QFETCH(int, closes);
    Send(input);
    QCOMPARE(m_pOwner->closes, closes);
}

// The close flag stays on, so the filter still takes the events and hides the cursor; only the
// close request has nobody to go to.
void BrowserInputTest::nullOwnerClosesNothing()
{
    m_pInput->m_pOwner = nullptr;
    for (Input input : {Input::LeftPress, Input::RightPress, Input::MiddlePress, Input::KeyPress, Input::AltPress})
        Send(input);
    MoveTo(m_base + QPoint(50, 50));
    QCOMPARE(m_pOwner->closes, 0);
    QVERIFY(m_pOwner->isVisible());
    QCOMPARE(m_pInner->cursor().shape(), Qt::BlankCursor);
}

void BrowserInputTest::flagOffClosesNothingAndStoresNothing()
{
    m_pInput->m_bCloseOnInput = false;
    MoveTo(m_base + QPoint(50, 50));
    for (Input input : {Input::LeftPress, Input::KeyPress, Input::AltPress})
        Send(input);
    QCOMPARE(m_pOwner->closes, 0);
    // With the flag off the filter returns before it stores a position, so the value set by init
    // must be unchanged after a move of 50 pixels.
    QCOMPARE(m_pInput->m_ptLast, m_base);
}

void BrowserInputTest::ownerMayDeleteTheInputWindowWhileClosing()
{
    // The input window is deleted inside its own eventFilter call: filter, CloseOwner, closeEvent,
    // callback. The filter must not touch its members once CloseOwner returns.
    m_pOwner->onClose = [this] { delete m_pInput; };
    MoveTo(m_base + QPoint(30, 0));
    QCOMPARE(m_pOwner->closes, 1);
    QVERIFY(m_pInput.isNull());
    init(); // a fresh one, for the key path
    // Set again because init cleared the callback. It also reset the count, which is why the
    // second half expects 1 and not 2.
    m_pOwner->onClose = [this] { delete m_pInput; };
    Send(Input::KeyPress);
    QCOMPARE(m_pOwner->closes, 1);
    QVERIFY(m_pInput.isNull());
}

void BrowserInputTest::rightClickShowsNoMenu_data()
{
    QTest::addColumn<bool>("bCloseOnInput");
    QTest::newRow("preview") << false;
    QTest::newRow("close on input") << true;
}

void BrowserInputTest::rightClickShowsNoMenu()
{
    QFETCH(bool, bCloseOnInput);
    m_pInput->m_bCloseOnInput = bCloseOnInput;
    m_pInput->m_pOwner = nullptr; // keep the page on screen in both modes
    const QPoint local = m_pInner->mapFromGlobal(m_base);
    QTest::mouseClick(m_pInner, Qt::RightButton, Qt::NoModifier, local);
    // Sent in addition to the click, so the filter's context menu branch is reached directly and
    // the page gets the click as well.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, local, m_base);
    QApplication::sendEvent(m_pInner, &menu);
    QTest::qWait(1500); // the page answers asynchronously
    QVERIFY(!QApplication::activePopupWidget());
    // Catches a visible menu that is not registered as the active popup, which the check before
    // would miss.
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY2(!(qobject_cast<QMenu*>(widget) && widget->isVisible()), "a context menu appeared");
    QVERIFY(m_pBrowser->isVisible());
}

int main(int argc, char** argv)
{
    WebEngineSetup::PrepareApplication(argc, argv);
    QApplication app(argc, argv);
    // Declared after the application object, so the test and its temporary folder are destroyed
    // while that object still exists.
    BrowserInputTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_browserinput.moc"
