// GlowSaver run for real under Xvfb: exit codes, the full-screen window and its close rules,
// the hand-over to a running saver, and drawing into a window of another program.
#include "SaverHarness.h"

#include <QTest>

#include <X11/Xlib.h>

#include <csignal>

namespace {
constexpr int kScreenWidth = 1280;   // the test display (tests/xvfb-run.sh)
constexpr int kScreenHeight = 800;
constexpr int kStartTimeoutMs = 30000;
constexpr int kEndTimeoutMs = 10000;
constexpr int kSettleMs = 700;       // time for input to reach the saver and be acted on
constexpr int kExitFailed = 255;     // -1 as the shell sees it
const char kFullScreenTitle[] = "Screen Saver";

QString Hex(unsigned long id) { return "0x" + QString::number(id, 16); }
}  // namespace

class SaverProcessTest : public QObject {
    Q_OBJECT
private slots:
    void exitCodesOfModesThatShowNothing_data();
    void exitCodesOfModesThatShowNothing();
    void fullScreenSpellings_data();
    void fullScreenSpellings();
    void withoutPageSmallMoveKeepsBiggerMoveEnds();
    void withoutPageButtonEnds();
    void losingActivationEnds();
    void secondFullScreenStartHandsOver();
    void previewFollowsAndOutlivesNoInputEndsWithWindow();
    void hostedWindowEndsOnSigterm();
};

void SaverProcessTest::exitCodesOfModesThatShowNothing_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("window");  // appended to the last argument: 0 none, 1 a live window, 2 a destroyed one
    QTest::newRow("no argument") << QStringList{} << 0;
    QTest::newRow("/c") << QStringList{"/c"} << 0;
    QTest::newRow("/c:owner") << QStringList{"/c:"} << 1;
    QTest::newRow("/a") << QStringList{"/a"} << 0;
    QTest::newRow("unknown letter") << QStringList{"/x"} << 0;
    QTest::newRow("digit") << QStringList{"/7"} << 0;
    QTest::newRow("/p:id reads no handle") << QStringList{"/p:"} << 1;
    QTest::newRow("/p without handle") << QStringList{"/p"} << 0;
    QTest::newRow("/p 0") << QStringList{"/p", "0"} << 0;
    QTest::newRow("/p no such window") << QStringList{"/p", ""} << 2;
    QTest::newRow("--window-id malformed") << QStringList{"--window-id", "0xzz"} << 0;
    QTest::newRow("--window-id no such window") << QStringList{"--window-id", ""} << 2;
}

void SaverProcessTest::exitCodesOfModesThatShowNothing()
{
    QFETCH(QStringList, args);
    QFETCH(int, window);
    SaverHarness h;
    if (window) {
        const unsigned long w = h.CreatePlainWindow(QRect(10, 10, 200, 100));
        if (window == 2) {
            XDestroyWindow(h.X(), w);
            XSync(h.X(), False);
        }
        args.last() += QString::number(w);
    }
    QCOMPARE(h.RunToEnd(args), kExitFailed);
}

void SaverProcessTest::fullScreenSpellings_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("/s") << QStringList{"/s"};
    QTest::newRow("-S") << QStringList{"-S"};
    QTest::newRow("s") << QStringList{"s"};
    QTest::newRow("' / s '") << QStringList{" / s "};
    QTest::newRow("/s and more text") << QStringList{"/s", "1234", "/p"};
}

// Each spelling opens a black window over the whole screen; a key press ends it with 0.
void SaverProcessTest::fullScreenSpellings()
{
    QFETCH(QStringList, args);
    SaverHarness h;
    // A white window of another client (placed by the window manager, if any); the saver
    // must cover it.
    const unsigned long other = h.CreatePlainWindow(QRect(100, 100, 300, 200));
    SaverHarness::Pause(kSettleMs);
    const QPoint inOther = h.WindowGeometry(other).center();
    QVERIFY(NearColour(h.Pixel(inOther.x(), inOther.y()), 0xFFFFFF, 8));
    h.Start(args);
    const unsigned long w = h.WaitForWindow(kFullScreenTitle, kStartTimeoutMs);
    QVERIFY(w);
    QCOMPARE(h.WindowGeometry(w), QRect(0, 0, kScreenWidth, kScreenHeight));
    QVERIFY(h.WaitForFocus(w, kStartTimeoutMs));
    SaverHarness::Pause(kSettleMs);
    QVERIFY(NearColour(h.Pixel(inOther.x(), inOther.y()), 0x000000, 8));
    QVERIFY(NearColour(h.Pixel(640, 400), 0x000000, 8));
    QVERIFY(NearColour(h.Pixel(0, 0), 0x000000, 8));
    QVERIFY(h.IsRunning());
    QVERIFY(SaverHarness::XDo({"key", "x"}));
    QCOMPARE(h.WaitForEnd(kEndTimeoutMs), 0);
}

// Without a page the window itself measures |dx| + |dy| from where the cursor was at its
// creation: 2 + 2 keeps it, 3 + 2 ends it.
void SaverProcessTest::withoutPageSmallMoveKeepsBiggerMoveEnds()
{
    SaverHarness h;
    QVERIFY(SaverHarness::XDo({"mousemove", "640", "400"}));
    h.Start({"/s"});
    const unsigned long w = h.WaitForWindow(kFullScreenTitle, kStartTimeoutMs);
    QVERIFY(w);
    QVERIFY(h.WaitForFocus(w, kStartTimeoutMs));
    SaverHarness::Pause(kSettleMs);
    QVERIFY(SaverHarness::XDo({"mousemove", "642", "402"}));
    SaverHarness::Pause(kSettleMs);
    QVERIFY2(h.IsRunning(), "a move of 2 + 2 pixels ended the saver");
    QVERIFY(SaverHarness::XDo({"mousemove", "643", "402"}));
    QCOMPARE(h.WaitForEnd(kEndTimeoutMs), 0);
}

void SaverProcessTest::withoutPageButtonEnds()
{
    SaverHarness h;
    QVERIFY(SaverHarness::XDo({"mousemove", "300", "300"}));
    h.Start({"/s"});
    const unsigned long w = h.WaitForWindow(kFullScreenTitle, kStartTimeoutMs);
    QVERIFY(w);
    QVERIFY(h.WaitForFocus(w, kStartTimeoutMs));
    SaverHarness::Pause(kSettleMs);
    QVERIFY(SaverHarness::XDo({"mousedown", "2"}));
    QCOMPARE(h.WaitForEnd(kEndTimeoutMs), 0);
    SaverHarness::XDo({"mouseup", "2"});
}

// Another window taking the keyboard focus ends a full-screen saver.
void SaverProcessTest::losingActivationEnds()
{
    SaverHarness h;
    const unsigned long other = h.CreatePlainWindow(QRect(0, 0, 100, 100));
    h.Start({"/s"});
    const unsigned long w = h.WaitForWindow(kFullScreenTitle, kStartTimeoutMs);
    QVERIFY(w);
    QVERIFY(h.WaitForFocus(w, kStartTimeoutMs));
    SaverHarness::Pause(kSettleMs);
    QVERIFY(h.IsRunning());
    XSetInputFocus(h.X(), other, RevertToParent, CurrentTime);
    XSync(h.X(), False);
    QCOMPARE(h.WaitForEnd(kEndTimeoutMs), 0);
}

// A second full-screen start finds the running saver, hands over and ends with 0.
void SaverProcessTest::secondFullScreenStartHandsOver()
{
    SaverHarness first;
    first.Start({"/s"});
    QVERIFY(first.WaitForWindow(kFullScreenTitle, kStartTimeoutMs));
    SaverHarness second;
    second.m_env = first.m_env;  // same user
    QCOMPARE(second.RunToEnd({"/s"}, kStartTimeoutMs), 0);
    SaverHarness::Pause(kSettleMs);
    QVERIFY(first.IsRunning());
    kill(static_cast<pid_t>(first.Process().processId()), SIGTERM);
    QCOMPARE(first.WaitForEnd(kEndTimeoutMs), 0);
}

// /p draws into a plain window of another client: it fills that window, follows its size,
// ignores input, and ends with 0 when the window is destroyed.
void SaverProcessTest::previewFollowsAndOutlivesNoInputEndsWithWindow()
{
    SaverHarness h;
    const QRect frame(100, 120, 320, 200);
    const unsigned long host = h.CreatePlainWindow(frame);
    h.Start({"/p", QString::number(host)});
    unsigned long child = 0;
    for (int i = 0; i < 300 && !child; ++i) {
        SaverHarness::Pause(100);
        const auto children = h.Children(host);
        if (!children.empty())
            child = children.front();
    }
    QVERIFY2(child, "the preview made no window inside the host");
    SaverHarness::Pause(kSettleMs);
    QCOMPARE(h.WindowGeometry(child), frame);

    QVERIFY(SaverHarness::XDo({"mousemove", "200", "200", "click", "1", "click", "3"}));
    QVERIFY(SaverHarness::XDo({"mousemove", "260", "240", "key", "a", "key", "Escape"}));
    SaverHarness::Pause(kSettleMs);
    QVERIFY2(h.IsRunning(), "input ended the preview");

    XResizeWindow(h.X(), host, 400, 300);
    XSync(h.X(), False);
    QTRY_COMPARE_WITH_TIMEOUT(h.WindowGeometry(child).size(), QSize(400, 300), 5000);

    XDestroyWindow(h.X(), host);
    XSync(h.X(), False);
    QCOMPARE(h.WaitForEnd(kEndTimeoutMs), 0);
}

// As an XScreenSaver hack the saver draws into the given window until SIGTERM, then ends with 0.
void SaverProcessTest::hostedWindowEndsOnSigterm()
{
    SaverHarness h;
    const QRect frame(0, 0, kScreenWidth, kScreenHeight);
    const unsigned long host = h.CreatePlainWindow(frame);
    h.m_env.insert("XSCREENSAVER_WINDOW", Hex(host));
    h.Start({"-root"});
    QTRY_VERIFY_WITH_TIMEOUT(!h.Children(host).empty(), kStartTimeoutMs);
    SaverHarness::Pause(kSettleMs);
    QCOMPARE(h.WindowGeometry(h.Children(host).front()), frame);
    QVERIFY(SaverHarness::XDo({"mousemove", "10", "10", "key", "a"}));
    SaverHarness::Pause(kSettleMs);
    QVERIFY(h.IsRunning());
    kill(static_cast<pid_t>(h.Process().processId()), SIGTERM);
    QCOMPARE(h.WaitForEnd(kEndTimeoutMs), 0);
}

QTEST_GUILESS_MAIN(SaverProcessTest)
#include "SaverProcessTest.moc"
