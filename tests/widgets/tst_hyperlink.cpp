// The link label: looks like a link, shows the hand, opens its address or else its own text.
#include "CHyperLink.h"

#include <QApplication>
#include <QDesktopServices>
#include <QTest>

namespace {
// Stands in for the desktop's browser and mail program. QDesktopServices calls Open by its name,
// so it has to remain a slot taking a QUrl and match the string given in init.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls.append(url); }
};
} // namespace

class HyperLinkTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void looksLikeALink();
    void clickOpens_data();
    void clickOpens();
    void onlyALeftClickInsideOpens();

private:
    // Made anew for each test, so its list starts empty.
    UrlCatcher* m_pCatcher = nullptr;
};

// Covers the schemes the tests click on, so those links land in the catcher and start no program.
// http is needed for the bare host row too.
void HyperLinkTest::init()
{
    m_pCatcher = new UrlCatcher;
    for (const char* scheme : {"http", "https", "mailto"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), m_pCatcher, "Open");
}

// The handlers are taken off before the object they call is deleted.
void HyperLinkTest::cleanup()
{
    for (const char* scheme : {"http", "https", "mailto"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    delete m_pCatcher;
}

void HyperLinkTest::looksLikeALink()
{
    CHyperLink link(QStringLiteral("www.example.org"));
    QVERIFY(link.font().underline());
    QCOMPARE(link.palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(link.cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(link.palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
    QFont bigger = link.font();
    // Underlining is switched off on purpose: the last check passes only if the label puts it back
    // whenever a new font is set.
    bigger.setUnderline(false);
    bigger.setPointSize(bigger.pointSize() + 4);
    link.setFont(bigger);
    QVERIFY(link.font().underline());
}

void HyperLinkTest::clickOpens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("opened"); // empty: nothing opens
    QTest::newRow("address wins") << "Visit us" << "https://example.org/glowpane" << "https://example.org/glowpane";
    QTest::newRow("own text") << "https://example.org/" << "" << "https://example.org/";
    QTest::newRow("bare host text") << "www.example.org" << "" << "http://www.example.org";
    QTest::newRow("mail address") << "Write" << "mailto:someone@example.org" << "mailto:someone@example.org";
    // An empty expected value makes clickOpens check that the catcher received nothing.
    QTest::newRow("both empty") << "" << "" << "";
}

void HyperLinkTest::clickOpens()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    QFETCH(QString, opened);
    CHyperLink link(text);
    link.m_strLinkAddress = address;
    link.resize(200, 30);
    link.show();
    // The click is sent only once the label is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&link));
    QTest::mouseClick(&link, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    if (opened.isEmpty()) {
        QVERIFY(m_pCatcher->urls.isEmpty());
    } else {
        // Checked before first() is called, which must not be used on an empty list; a failed
        // comparison leaves the test here.
        QCOMPARE(m_pCatcher->urls.size(), 1);
        QCOMPARE(m_pCatcher->urls.first(), QUrl(opened));
    }
}

void HyperLinkTest::onlyALeftClickInsideOpens()
{
    CHyperLink link(QStringLiteral("https://example.org/"));
    link.resize(200, 30);
    link.show();
    QVERIFY(QTest::qWaitForWindowExposed(&link));
    QTest::mouseClick(&link, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mousePress(&link, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // The label is 200 pixels wide, so a release at x 300 is outside it. The press alone must not
    // have opened anything either, as the one check below covers all three steps.
    QTest::mouseRelease(&link, Qt::LeftButton, Qt::NoModifier, QPoint(300, 10)); // dragged off the label
    QVERIFY(m_pCatcher->urls.isEmpty());
}

QTEST_MAIN(HyperLinkTest)
#include "tst_hyperlink.moc"
