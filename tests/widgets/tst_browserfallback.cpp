// Without WebEngine's helper process the browser host shows the page's background colour,
// and the program keeps running.
#include "CBrowserInputWnd.h"
#include "CWebBrowser2.h"
#include "TestPages.h"
#include "WebEngineSetup.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

class BrowserFallbackTest : public QObject
{
    Q_OBJECT
private slots:
    void showsBackgroundColourWithoutWebEngine();
};

void BrowserFallbackTest::showsBackgroundColourWithoutWebEngine()
{
    QVERIFY(!WebEngineSetup::IsAvailable());
    QTemporaryDir dir;
    TestPage page;
    page.colour = QStringLiteral("8040c0");
    QVERIFY(TestSupport::CopyDefaultMovie(dir.path(), page.name));
    CWebBrowser2 browser;
    browser.setGeometry(0, 0, 320, 200);
    browser.Navigate2(page.Write(dir.path()));
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    QVERIFY(browser.HasFailed());
    QVERIFY(!browser.View());
    QCOMPARE(browser.InnerWindow(), &browser); // the host takes the input
    QTRY_COMPARE(TestSupport::CountNotColour(TestSupport::Grab(&browser), QRect(0, 0, 320, 200),
                                             QColor(0x80, 0x40, 0xc0)),
                 0);
    // The callers keep working: a refresh, and a host looking for the inner window.
    page.colour = QStringLiteral("00ff00");
    page.Write(dir.path());
    browser.Refresh();
    QTRY_COMPARE(TestSupport::Grab(&browser).pixelColor(10, 10), QColor(0, 255, 0));
    // A screensaver without a page still ends on input.
    QWidget owner;
    owner.setGeometry(400, 0, 50, 50);
    owner.show();
    CBrowserInputWnd input;
    input.m_bCloseOnInput = true;
    input.m_pOwner = &owner;
    input.m_ptLast = browser.mapToGlobal(QPoint(10, 10));
    QVERIFY(input.SubclassWindow(browser.InnerWindow()));
    QCOMPARE(browser.cursor().shape(), Qt::BlankCursor);
    QTest::keyPress(&browser, Qt::Key_Space);
    QVERIFY(!owner.isVisible());
}

int main(int argc, char** argv)
{
    // A WebEngine whose helper process is missing, as on a machine with a broken installation.
    qputenv("QTWEBENGINEPROCESS_PATH", "/nonexistent/QtWebEngineProcess");
    WebEngineSetup::PrepareApplication(argc, argv);
    QApplication app(argc, argv);
    BrowserFallbackTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_browserfallback.moc"
