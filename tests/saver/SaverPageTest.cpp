// GlowSaver copies with a project: unpacking entry 0, the movie full screen and in a preview,
// and the close rules over the page.
#include "CSelfExe.h"
#include "SaverHarness.h"
#include "TestMovie.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <X11/Xlib.h>

namespace {
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;
constexpr int kStartTimeoutMs = 60000;
constexpr int kEndTimeoutMs = 10000;
constexpr int kSettleMs = 700;
constexpr int kExitFailed = 255;
constexpr std::uint32_t kMovieColour = 0xFF00FF;
const char kFullScreenTitle[] = "Screen Saver";

int TopLevelCount(Display* display)
{
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0, mapped = 0;
    XQueryTree(display, root, &root, &parent, &children, &count);
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable)
            ++mapped;
    }
    if (children)
        XFree(children);
    return static_cast<int>(mapped);
}
}  // namespace

class SaverPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void entryZeroNeedsTheSizeOfAProjectFile_data();
    void entryZeroNeedsTheSizeOfAProjectFile();
    void configureStillRewritesTheTemporaryFiles();
    void fullScreenShowsMovieSmallStepKeepsBiggerStepEnds();
    void fullScreenWheelKeepsRightClickEnds();
    void previewFillsHostIgnoresInputShowsNoMenu();

private:
    // A packaged copy inside the harness's home, carrying the test project.
    QString BuildSaver(SaverHarness& h, bool compress = true);
    bool WaitForMovie(SaverHarness& h, const QRect& area);

    QTemporaryDir m_dir;
    QString m_strProject;
};

void SaverPageTest::initTestCase()
{
    m_strProject = m_dir.filePath("project.glw");
    QVERIFY(SaverPackage::WriteProject(m_strProject, TestMovie::SolidStage(550, 400, kMovieColour)));
}

QString SaverPageTest::BuildSaver(SaverHarness& h, bool compress)
{
    const QString target = h.HomeFolder() + "/Glowpane.scr";
    if (!SaverPackage::BuildFromFile(h.m_strProgram, target, m_strProject, compress))
        return {};
    h.m_strProgram = target;
    return target;
}

bool SaverPageTest::WaitForMovie(SaverHarness& h, const QRect& area)
{
    // The centre and the four corners: the page covers the whole area.
    const QPoint points[] = {area.center(), area.topLeft(), area.topRight(), area.bottomLeft(),
                             area.bottomRight()};
    for (int i = 0; i < kStartTimeoutMs / 200; ++i) {
        bool all = true;
        for (const QPoint& p : points)
            all = all && NearColour(h.Pixel(p.x(), p.y()), kMovieColour);
        if (all)
            return true;
        SaverHarness::Pause(200);
    }
    return false;
}

// Entry 0 is unpacked only when it is stored in 1909 bytes or more, the smallest project file.
void SaverPageTest::entryZeroNeedsTheSizeOfAProjectFile_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("extracted");
    QTest::newRow("1908 bytes") << 1908 << false;
    QTest::newRow("1909 bytes") << 1909 << true;
}

void SaverPageTest::entryZeroNeedsTheSizeOfAProjectFile()
{
    QFETCH(int, size);
    QFETCH(bool, extracted);
    SaverHarness h;
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = static_cast<char>('A' + i % 26);
    const QString target = h.HomeFolder() + "/Sized.scr";
    QVERIFY(SaverPackage::BuildFromData(h.m_strProgram, target, data));
    h.m_strProgram = target;
    QCOMPARE(h.RunToEnd({"/c"}), kExitFailed);

    QFile project(h.SaverTempFolder() + "/GlowSS.tmp");
    QCOMPARE(project.exists(), extracted);
    if (extracted) {
        QVERIFY(project.open(QIODevice::ReadOnly));
        QCOMPARE(project.readAll(), data);
    }
    QVERIFY(!QFile::exists(h.SaverTempFolder() + "/Glowpane.htm"));  // not a project: no page
}

// Configure shows nothing and ends with -1, yet the set-up has unpacked and exported the
// project; an empty command line does the same, each run in a folder of its own.
//
// The project is stored compressed in fewer than 1909 bytes: a compressed entry counts by
// the size it expands to, or a small project would never show.
void SaverPageTest::configureStillRewritesTheTemporaryFiles()
{
    SaverHarness h;
    const QString saver = BuildSaver(h);
    QVERIFY(!saver.isEmpty());
    {
        CSelfExe package;
        QVERIFY(package.Open(saver.toStdString(), false));
        QVERIFY(package.GetEntryFlag(0) == 1);
        QVERIFY(package.GetEntrySize(0) < 1909);
    }
    QCOMPARE(h.RunToEnd({"/c"}), kExitFailed);
    const QString folder = h.SaverTempFolder();
    for (const char* name : {"GlowSS.tmp", "Glowpane.htm", "Glowpane.swf"})
        QVERIFY2(QFile::exists(folder + "/" + name), name);

    QCOMPARE(h.RunToEnd({}), kExitFailed);
    QVERIFY(h.SaverTempFolder() != folder);
    QVERIFY(QFileInfo(h.SaverTempFolder() + "/Glowpane.htm").size() > 0);
}

void SaverPageTest::fullScreenShowsMovieSmallStepKeepsBiggerStepEnds()
{
    SaverHarness h;
    QVERIFY(!BuildSaver(h).isEmpty());
    QVERIFY(SaverHarness::XDo({"mousemove", "640", "400"}));
    h.Start({"/s"});
    const unsigned long w = h.WaitForWindow(kFullScreenTitle, kStartTimeoutMs);
    QVERIFY(w);
    QCOMPARE(h.WindowGeometry(w), QRect(0, 0, kScreenWidth, kScreenHeight));
    QVERIFY2(WaitForMovie(h, QRect(0, 0, kScreenWidth, kScreenHeight)), "the movie did not show");
    SaverHarness::Pause(kSettleMs);  // the hook is made within 100 ms of the page's widget

    QVERIFY(SaverHarness::XDo({"mousemove", "645", "405"}));
    SaverHarness::Pause(kSettleMs);
    QVERIFY2(h.IsRunning(), "a step of 5 + 5 pixels ended the saver");
    QVERIFY(SaverHarness::XDo({"mousemove", "645", "411"}));
    QCOMPARE(h.WaitForEnd(kEndTimeoutMs), 0);
}

void SaverPageTest::fullScreenWheelKeepsRightClickEnds()
{
    SaverHarness h;
    QVERIFY(!BuildSaver(h, false).isEmpty());  // an entry stored raw works as well
    QVERIFY(SaverHarness::XDo({"mousemove", "300", "300"}));
    h.Start({"/s"});
    QVERIFY(h.WaitForWindow(kFullScreenTitle, kStartTimeoutMs));
    QVERIFY2(WaitForMovie(h, QRect(0, 0, kScreenWidth, kScreenHeight)), "the movie did not show");
    SaverHarness::Pause(kSettleMs);
    QVERIFY(SaverHarness::XDo({"click", "4", "click", "5", "click", "6", "click", "7"}));
    SaverHarness::Pause(kSettleMs);
    QVERIFY2(h.IsRunning(), "the wheel ended the saver");
    QVERIFY(SaverHarness::XDo({"click", "3"}));
    QCOMPARE(h.WaitForEnd(kEndTimeoutMs), 0);
}

// The preview fills the host window with the page; clicks, keys and moves end nothing, a
// right click opens no menu, and destroying the host ends the saver with 0.
void SaverPageTest::previewFillsHostIgnoresInputShowsNoMenu()
{
    SaverHarness h;
    QVERIFY(!BuildSaver(h).isEmpty());
    const QRect frame(200, 150, 400, 300);
    const unsigned long host = h.CreatePlainWindow(frame);
    h.Start({"/p", QString::number(host)});
    QVERIFY2(WaitForMovie(h, frame), "the movie did not fill the preview");
    QVERIFY(!NearColour(h.Pixel(frame.left() - 3, frame.top() - 3), kMovieColour));  // not beyond it
    SaverHarness::Pause(kSettleMs);

    const int topLevels = TopLevelCount(h.X());
    QVERIFY(SaverHarness::XDo({"mousemove", "300", "250", "click", "1", "click", "3"}));
    SaverHarness::Pause(kSettleMs);
    QCOMPARE(TopLevelCount(h.X()), topLevels);  // no context menu
    QVERIFY(SaverHarness::XDo({"mousemove", "500", "400", "key", "a", "key", "Return"}));
    SaverHarness::Pause(kSettleMs);
    QVERIFY2(h.IsRunning(), "input ended the preview");

    XDestroyWindow(h.X(), host);
    XSync(h.X(), False);
    QCOMPARE(h.WaitForEnd(kEndTimeoutMs), 0);
}

QTEST_GUILESS_MAIN(SaverPageTest)
#include "SaverPageTest.moc"
