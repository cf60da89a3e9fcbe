// The browser host with real WebEngine and Ruffle: the default movie plays where the page puts it,
// pictures and captions show, real movies from npm load, and the page is locked in its folder.
#include "CBrowserInputWnd.h"
#include "CWebBrowser2.h"
#include "TestPages.h"
#include "WebEngineSetup.h"

#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

#include <csignal>
#include <sys/types.h>

namespace {
constexpr int kStartTimeoutMs = 90000; // WebEngine, Ruffle and software rendering under Xvfb
// Both sides are even, so a quarter of the page is exactly 320 x 200. Probe areas further down are
// fixed pixel positions worked out for this size, such as the white band around row 200, and must
// be recalculated when it changes.
const QSize kViewSize(640, 400);

// Receives the addresses the desktop would open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Filled from the event loop, so a test has to wait for an entry rather than read the list
    // straight after a click.
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this through its name, given as the string "Open". It must stay a
    // slot with a single QUrl parameter; renaming it compiles but leaves the handler without a
    // target.
    void Open(const QUrl& url) { urls.append(url); }
};
} // namespace

// Qt Test runs init and cleanup around each test function and each data row, so a case starts with
// an empty folder and a new browser. A function whose name ends in _data supplies the rows for the
// test of the same name.
class BrowserHostTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void defaultMovieMovesFullScreen();
    void anchorNineMovesOnlyBottomRight();
    void pictureAndCaptionAppear();
    void refreshShowsRewrittenPage();
    void brokenMovieLeavesBackground_data();
    void brokenMovieLeavesBackground();
    void killedRendererLeavesBackground();
    void npmMoviesLoad_data();
    void npmMoviesLoad();
    void pageCannotReachNetworkOrOtherFiles();
    void clickedLinkOpensOutside();

private:
    // True means that the page was written and a web view exists, not that anything has been
    // painted. Loading goes on in the background, so the caller still has to wait for pixels.
    bool Show(const TestPage& page);
    // Waits until the movie draws something other than the page colour inside rect.
    bool WaitForMovie(const QRect& rect, const QColor& background);

    // Plain owning pointers, because cleanup must be able to destroy both objects between two
    // cases of the same test object.
    QTemporaryDir* m_pDir = nullptr;
    CWebBrowser2* m_pBrowser = nullptr;
};

// The browser is shown before it has a page. Waiting until the window is exposed matters because
// the checks read screen pixels, which mean nothing for a window that is not yet on the screen.
void BrowserHostTest::init()
{
    m_pDir = new QTemporaryDir;
    QVERIFY(m_pDir->isValid());
    m_pBrowser = new CWebBrowser2;
    m_pBrowser->setGeometry(QRect(QPoint(0, 0), kViewSize));
    m_pBrowser->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pBrowser));
}

// Runs even when a check made the test return early. The browser goes first, since its page is
// loaded from the folder that the second delete removes. The null pointers keep a later cleanup
// harmless if init stops halfway.
void BrowserHostTest::cleanup()
{
    delete m_pBrowser;
    m_pBrowser = nullptr;
    delete m_pDir;
    m_pDir = nullptr;
}

bool BrowserHostTest::Show(const TestPage& page)
{
    // The movie has to lie beside the page under the same base name before navigation starts, or
    // the player would find nothing to load.
    if (page.bMovie && !TestSupport::CopyDefaultMovie(m_pDir->path(), page.name))
        return false;
    const QString path = page.Write(m_pDir->path());
    if (path.isEmpty())
        return false;
    m_pBrowser->Navigate2(path);
    return m_pBrowser->View() != nullptr;
}

// Works in two phases that share one deadline. An unpainted view is white and would count as a
// movie at once, so the page colour must first show in a 4 x 4 corner. If that uses up the time,
// the second loop is skipped and the result is false. The corner of rect must therefore be a spot
// that the movie leaves empty.
bool BrowserHostTest::WaitForMovie(const QRect& rect, const QColor& background)
{
    QElapsedTimer timer;
    timer.start();
    // First the page itself: its colour in the top-left corner of rect (an empty view is white).
    while (timer.elapsed() < kStartTimeoutMs
           && TestSupport::CountNotColour(TestSupport::Grab(m_pBrowser), QRect(rect.topLeft(), QSize(4, 4)),
                                          background) != 0)
        QTest::qWait(200);
    while (timer.elapsed() < kStartTimeoutMs) {
        // CountNotColour looks at every second pixel in both directions, so more than 50 hits
        // stand for roughly 200 screen pixels. Stray edge pixels stay below that.
        if (TestSupport::CountNotColour(TestSupport::Grab(m_pBrowser), rect, background) > 50)
            return true;
        QTest::qWait(200);
    }
    return false;
}

void BrowserHostTest::defaultMovieMovesFullScreen()
{
    TestPage page;
    QVERIFY(Show(page));
    const QRect all(QPoint(0, 0), kViewSize);
    const QColor background(0x00, 0x00, 0x77);
    QVERIFY2(WaitForMovie(all, background), "the default movie never appeared");

    const QImage first = TestSupport::Grab(m_pBrowser);
    QTest::qWait(700);
    const QImage second = TestSupport::Grab(m_pBrowser);
    // Two shots 700 ms apart must differ clearly. A movie that loads but stands still passes the
    // wait above and fails here.
    QVERIFY2(TestSupport::CountChanged(first, second, all) > 100, "the movie does not move");
    // The corners are outside the halo and the orbits: the page colour shows there.
    QCOMPARE(TestSupport::CountNotColour(second, QRect(0, 0, 40, 40), background), 0);
    QCOMPARE(TestSupport::CountNotColour(second, QRect(kViewSize.width() - 40, kViewSize.height() - 40, 40, 40),
                                         background), 0);
}

// The movie is confined to its 320 x 200 quarter, so the test looks both for movement inside it
// and for complete rest in the other three quarters.
void BrowserHostTest::anchorNineMovesOnlyBottomRight()
{
    TestPage page;
    page.position = 9;
    page.colour = QStringLiteral("204060");
    QVERIFY(Show(page));
    const int w = kViewSize.width(), h = kViewSize.height();
    const QRect bottomRight(w / 2, h / 2, w / 2, h / 2);
    const QColor background(0x20, 0x40, 0x60);
    QVERIFY2(WaitForMovie(bottomRight, background), "the movie never appeared in its quarter");

    const QImage first = TestSupport::Grab(m_pBrowser);
    QTest::qWait(700);
    const QImage second = TestSupport::Grab(m_pBrowser);
    // The limit is lower than in the full-screen test because the movie now has a quarter of the
    // area to draw in.
    QVERIFY(TestSupport::CountChanged(first, second, bottomRight) > 20);
    // Two rectangles cover the rest of the page: the top half and the bottom left. Each stops one
    // pixel short of the movie, for example rows 0 to 198 with the movie starting at row 200, so
    // that its edge does not disturb the count.
    for (const QRect& other : {QRect(0, 0, w, h / 2 - 1), QRect(0, h / 2, w / 2 - 1, h / 2)}) {
        // No change between the shots rules out movement, and no foreign colour in the second one
        // rules out a still picture painted outside the quarter. Neither check covers the other.
        QCOMPARE(TestSupport::CountChanged(first, second, other), 0);
        QCOMPARE(TestSupport::CountNotColour(second, other, background), 0);
    }
}

void BrowserHostTest::pictureAndCaptionAppear()
{
    // A green picture with a white band, a red caption at the top, the movie bottom right.
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(QColor(0, 160, 0));
    // Rows 28 to 35 of 64 become the band. Stretched to a height of 400 the factor is 6.25, so it
    // covers about rows 175 to 225 of the view.
    for (int y = 28; y < 36; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, qRgb(255, 255, 255));
    // The file name is the page's default base name plus the backgroundExt set below; the page
    // finds the picture by that pairing.
    QVERIFY(picture.save(QDir(m_pDir->path()).filePath(QStringLiteral("Glowpane.png"))));
    TestPage page;
    page.position = 9;
    page.backgroundExt = QStringLiteral(".png");
    page.caption = QStringLiteral("GLOWPANE");
    page.captionPoints = 36;
    QVERIFY(Show(page));

    const QRect bottomRight(kViewSize.width() / 2, kViewSize.height() / 2, kViewSize.width() / 2,
                            kViewSize.height() / 2);
    // Rows 120 to 159 come from picture rows 19 to 25, above the white band and below the caption
    // strip, and the columns lie left of the movie. Plain green here means that the picture has
    // loaded.
    QTRY_VERIFY_WITH_TIMEOUT(
        TestSupport::CountNotColour(TestSupport::Grab(m_pBrowser), QRect(0, 120, 100, 40), QColor(0, 160, 0)) == 0,
        kStartTimeoutMs);
    const QImage shot = TestSupport::Grab(m_pBrowser);
    // The picture is stretched over the page: its white band sits in the middle.
    QVERIFY(TestSupport::CountNotColour(shot, QRect(0, 196, 60, 6), Qt::white, 40) == 0);
    // The caption: red pixels in the top strip, centred.
    const QRect captionStrip(kViewSize.width() / 4, 0, kViewSize.width() / 2, 70);
    // The wide tolerance lets the softened edges of the letters still count as red.
    const int notRed = TestSupport::CountNotColour(shot, captionStrip, Qt::red, 80);
    // Must match the sampling of CountNotColour, which takes one pixel in four: the strip of 320 x
    // 70 gives 160 * 35 = 5600 samples. Subtracting those that are not red leaves the red ones.
    const int all = (captionStrip.width() / 2) * (captionStrip.height() / 2);
    QVERIFY2(all - notRed > 100, "no caption text");
    // The movie plays over the picture in its quarter, and only there.
    QTRY_VERIFY_WITH_TIMEOUT(TestSupport::CountNotColour(TestSupport::Grab(m_pBrowser),
                                                         QRect(bottomRight.center(), QSize(40, 40)), QColor(0, 160, 0)) > 50,
                             kStartTimeoutMs);
    const QImage later = TestSupport::Grab(m_pBrowser);
    QTest::qWait(700);
    const QImage latest = TestSupport::Grab(m_pBrowser);
    QVERIFY(TestSupport::CountChanged(later, latest, bottomRight) > 20);
    // The upper half holds picture and caption, and neither may flicker while the movie plays
    // below. The last row before the movie is left out again.
    QCOMPARE(TestSupport::CountChanged(later, latest, QRect(0, 0, kViewSize.width(), kViewSize.height() / 2 - 1)), 0);
}

void BrowserHostTest::refreshShowsRewrittenPage()
{
    TestPage page;
    page.bMovie = false;
    page.colour = QStringLiteral("102030");
    QVERIFY(Show(page));
    // The first colour must be on the screen before the file is rewritten. Otherwise the first
    // load could already read the new text, and the test would pass without Refresh doing
    // anything.
    QTRY_COMPARE_WITH_TIMEOUT(TestSupport::Grab(m_pBrowser).pixelColor(10, 10), QColor(0x10, 0x20, 0x30),
                              kStartTimeoutMs);
    page.colour = QStringLiteral("c08040");
    page.Write(m_pDir->path());
    m_pBrowser->Refresh();
    QTRY_COMPARE_WITH_TIMEOUT(TestSupport::Grab(m_pBrowser).pixelColor(10, 10), QColor(0xc0, 0x80, 0x40), 30000);
    // The host keeps its own copy of the page colour to paint when there is no web view, so that
    // copy has to follow the rewritten page as well as the pixels.
    QCOMPARE(m_pBrowser->BackgroundColor(), QColor(0xc0, 0x80, 0x40));
}

void BrowserHostTest::brokenMovieLeavesBackground_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("bWrite");
    // Three ways to fail: no file at all, 1080 bytes without a movie signature, and a valid
    // signature and version with no complete header behind them.
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("not a movie") << QByteArray("GARBAGE, not a movie at all").repeated(40) << true;
    QTest::newRow("cut short") << QByteArray("FWS\x0a\xff\x00\x00\x00 short") << true;
}

void BrowserHostTest::brokenMovieLeavesBackground()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, bWrite);
    TestPage page;
    page.name = QStringLiteral("Broken");
    page.colour = QStringLiteral("336699");
    // Calls Write directly instead of Show, which would put the working default movie in the
    // folder. bMovie stays true, so the page still asks for a player.
    const QString path = page.Write(m_pDir->path());
    if (bWrite) {
        // The block ends the life of the file object, which flushes and closes it before the
        // browser starts reading.
        QFile movie(QDir(m_pDir->path()).filePath(QStringLiteral("Broken.swf")));
        QVERIFY(movie.open(QIODevice::WriteOnly));
        movie.write(bytes);
    }
    m_pBrowser->Navigate2(path);
    // Ruffle has taken over the movie's tags once its element is in the page.
    QTRY_VERIFY_WITH_TIMEOUT(
        TestSupport::RunJs(*m_pBrowser, QStringLiteral("!!(document.querySelector('ruffle-object')||"
                                                       "document.querySelector('ruffle-embed'))")).toBool(),
        kStartTimeoutMs);
    // The player gives up (or shows an empty stage); no error panel ever covers the page.
    const QRect all(QPoint(0, 0), kViewSize);
    QTRY_COMPARE_WITH_TIMEOUT(TestSupport::CountNotColour(TestSupport::Grab(m_pBrowser), all, QColor(0x33, 0x66, 0x99)),
                              0, 30000);
    // An error panel could come up late, after the page has looked right once. Ten more looks over
    // three seconds must all show the bare colour.
    for (int i = 0; i < 10; ++i) {
        QTest::qWait(300);
        QCOMPARE(TestSupport::CountNotColour(TestSupport::Grab(m_pBrowser), all, QColor(0x33, 0x66, 0x99)), 0);
    }
    // A movie that cannot be played is the player's affair; the host reports failure for a lost
    // web view, not for this.
    QVERIFY(!m_pBrowser->HasFailed());
}

void BrowserHostTest::killedRendererLeavesBackground()
{
    TestPage page;
    page.colour = QStringLiteral("553311");
    QVERIFY(Show(page));
    const QRect all(QPoint(0, 0), kViewSize);
    QVERIFY(WaitForMovie(all, QColor(0x55, 0x33, 0x11)));
    QWidget owner;
    // Placed to the right of the 640 pixel wide browser, because the screenshots take what is on
    // the screen and a window on top would show up in them.
    owner.setGeometry(700, 0, 50, 50);
    owner.show();
    CBrowserInputWnd input;
    input.m_bCloseOnInput = true;
    input.m_pOwner = &owner;
    input.m_ptLast = QCursor::pos();
    // Attached while the web view is still alive. After the crash the key press goes to the host
    // widget instead, so the test shows that the input handling has moved along with the inner
    // window.
    QVERIFY(input.SubclassWindow(m_pBrowser->InnerWindow()));

    const qint64 pid = m_pBrowser->View()->page()->renderProcessPid();
    // Must hold before the kill: for a pid of 0 the signal would go to the test's own process
    // group, and a negative number also addresses more than one process.
    QVERIFY(pid > 0);
    QVERIFY(::kill(pid_t(pid), SIGKILL) == 0); // as the out-of-memory killer would
    // The end of the process is reported through the event loop, so the flag changes some time
    // after the signal was sent.
    QTRY_VERIFY_WITH_TIMEOUT(m_pBrowser->HasFailed(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(TestSupport::CountNotColour(TestSupport::Grab(m_pBrowser), all, QColor(0x55, 0x33, 0x11)),
                              0, 30000);
    // The host has taken over the input: a key still closes a screensaver.
    QVERIFY(owner.isVisible());
    // The owner was still visible just before, so it is this key and not the crash that hides it.
    QTest::keyPress(m_pBrowser, Qt::Key_Space);
    QVERIFY(!owner.isVisible());
    // The next refresh starts a new renderer and the movie plays again.
    m_pBrowser->Refresh();
    QVERIFY(!m_pBrowser->HasFailed());
    // The page colour is already on the screen from the failed state, so the first phase may pass
    // at once; the proof is the movie found in the second.
    QVERIFY(WaitForMovie(all, QColor(0x55, 0x33, 0x11)));
}

void BrowserHostTest::npmMoviesLoad_data()
{
    QTest::addColumn<QString>("file");
    // The macro comes from the build and has to expand to a string literal, since QStringLiteral
    // accepts nothing else.
    const QString modules = QStringLiteral(GLOW_NODE_MODULES);
    QTest::newRow("swfobject") << modules + QStringLiteral("/swfobject/expressInstall.swf");
    QTest::newRow("zeroclipboard") << modules + QStringLiteral("/zeroclipboard/dist/ZeroClipboard.swf");
    QTest::newRow("soundmanager2") << modules + QStringLiteral("/soundmanager2/swf/soundmanager2_flash9.swf");
    QTest::newRow("soundmanager2-as2") << modules + QStringLiteral("/soundmanager2/swf/soundmanager2.swf");
    QTest::newRow("videojs-swf") << modules + QStringLiteral("/videojs-swf/dist/video-js.swf");
}

void BrowserHostTest::npmMoviesLoad()
{
    QFETCH(QString, file);
    QVERIFY2(QFile::exists(file), qPrintable(file + QStringLiteral(" is missing: run scripts/install-deps.sh")));
    // Copied as Movie.swf to match the page name set below. Going through Show would try to copy
    // the default movie to that same name.
    QVERIFY(QFile::copy(file, QDir(m_pDir->path()).filePath(QStringLiteral("Movie.swf"))));
    TestPage page;
    page.name = QStringLiteral("Movie");
    page.bMovie = true;
    const QString path = page.Write(m_pDir->path());
    bool bCrashed = false;
    m_pBrowser->Navigate2(path);
    // The view is available once Navigate2 has run. A crash is reported through the event loop,
    // which the following wait keeps running.
    connect(m_pBrowser->View()->page(), &QWebEnginePage::renderProcessTerminated, this,
            [&](QWebEnginePage::RenderProcessTerminationStatus status) {
                bCrashed = status != QWebEnginePage::NormalTerminationStatus;
            });
    // Ruffle has parsed the movie when the player reports its metadata.
    QTRY_VERIFY_WITH_TIMEOUT(
        TestSupport::RunJs(*m_pBrowser,
                           QStringLiteral("(function(){var r=document.querySelector('ruffle-object')||"
                                          "document.querySelector('ruffle-embed');"
                                          "return !!(r && r.metadata && r.metadata.swfVersion > 0);})()"))
            .toBool(),
        kStartTimeoutMs);
    // Parsing is not running. One more second gives the movie's own scripts time to bring the
    // player down, which the next two checks would notice.
    QTest::qWait(1000);
    QVERIFY(!bCrashed);
    QVERIFY(!m_pBrowser->HasFailed());
    QCOMPARE(TestSupport::RunJs(*m_pBrowser, QStringLiteral("1+1")).toInt(), 2); // still responsive
}

void BrowserHostTest::pageCannotReachNetworkOrOtherFiles()
{
    QTcpServer server;
    // Without a port number the system picks a free one, so the address can be built only after
    // this call.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    // Counts attempts rather than requests. Deleting the socket closes the connection, so a probe
    // that did get through ends instead of waiting for an answer.
    connect(&server, &QTcpServer::newConnection, this, [&] {
        ++connections;
        delete server.nextPendingConnection();
    });
    const QString net = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());

    // A secret beside the page's folder, and a file inside it as the positive control.
    QVERIFY(QDir(m_pDir->path()).mkpath(QStringLiteral("page")));
    QVERIFY(QDir(m_pDir->path()).mkpath(QStringLiteral("outside")));
    const QString folder = QDir(m_pDir->path()).filePath(QStringLiteral("page"));
    const QString secret = QDir(m_pDir->path()).filePath(QStringLiteral("outside/secret.txt"));
    for (const auto& [path, text] : {std::pair{secret, "SECRET"}, std::pair{folder + "/inside.txt", "INSIDE"}}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The link has a name inside the page's folder and a target outside it. It tells a check of
    // the real path from one that merely compares names.
    QVERIFY(QFile::link(secret, folder + QStringLiteral("/link.txt")));

    TestPage page;
    page.playerHost = net; // the two player addresses would hit our server if fetched
    // Each probe stores its outcome under its own key, either 'blocked' or a text starting with
    // 'loaded'. %1 is the server address, %2 the same with ws in place of http, and %3 the full
    // path of the outside file. That path starts with a slash, which is why it can directly follow
    // '..' and 'page'.
    page.extraBody = QStringLiteral(R"(<script>
window.results = {};
function done(k, v) { window.results[k] = v; }
function xhr(key, url) {
  try {
    var r = new XMLHttpRequest(); r.open('GET', url);
    r.onload = function () { done(key, r.status === 200 ? 'loaded:' + r.responseText : 'blocked'); };
    r.onerror = function () { done(key, 'blocked'); }; r.send();
  } catch (e) { done(key, 'blocked'); }
}
xhr('net-xhr', '%1/xhr');
fetch('%1/fetch').then(function () { done('net-fetch', 'loaded'); }, function () { done('net-fetch', 'blocked'); });
var i = new Image(); i.onload = function () { done('net-img', 'loaded'); };
i.onerror = function () { done('net-img', 'blocked'); }; i.src = '%1/img.png';
try { var ws = new WebSocket('%2'); ws.onopen = function () { done('net-ws', 'loaded'); };
  ws.onerror = function () { done('net-ws', 'blocked'); }; } catch (e) { done('net-ws', 'blocked'); }
xhr('relative', '../outside/secret.txt');
xhr('deep', '../../../../../../..%3');
xhr('scheme', 'glowpane://app/page%3');
xhr('file', 'file://%3');
xhr('link', 'link.txt');
fetch('file://%3').then(function () { done('file-fetch', 'loaded'); }, function () { done('file-fetch', 'blocked'); });
xhr('inside', 'inside.txt');
</script>
)").arg(net, QString(net).replace(QStringLiteral("http"), QStringLiteral("ws")), secret);
    // Movie and page go into the subfolder instead of the temporary folder itself, so that
    // "outside" really is a sibling of the page's folder. Show always uses the temporary folder
    // and cannot be used here.
    QVERIFY(TestSupport::CopyDefaultMovie(folder, page.name));
    m_pBrowser->Navigate2(page.Write(folder));

    // Must list the same names as the script: the wait below compares the number of results with
    // the number of keys, so a probe missing on either side ends in a timeout.
    const QStringList keys = {QStringLiteral("net-xhr"), QStringLiteral("net-fetch"), QStringLiteral("net-img"),
                              QStringLiteral("net-ws"), QStringLiteral("relative"), QStringLiteral("deep"),
                              QStringLiteral("scheme"), QStringLiteral("file"), QStringLiteral("link"),
                              QStringLiteral("file-fetch"), QStringLiteral("inside")};
    QVariantMap results;
    QTRY_VERIFY_WITH_TIMEOUT(
        (results = TestSupport::RunJs(*m_pBrowser, QStringLiteral("window.results")).toMap()).size() == keys.size(),
        kStartTimeoutMs);
    for (const QString& key : keys) {
        // The file beside the page must load with its exact text. Without it, a page in which
        // every request fails would look correctly locked in.
        const QString expected = key == QLatin1String("inside") ? QStringLiteral("loaded:INSIDE") : QStringLiteral("blocked");
        // The key is appended to both sides so that a mismatch names the probe, as in "blocked
        // link".
        QCOMPARE(results.value(key).toString() + QLatin1Char(' ') + key, expected + QLatin1Char(' ') + key);
    }
    // The movie still plays from the page's folder, and nothing ever reached the server.
    QVERIFY(WaitForMovie(QRect(QPoint(0, 0), kViewSize), QColor(0, 0, 0x77)));
    // Also covers the two player addresses, which pointed at this server through playerHost.
    QCOMPARE(connections, 0);
}

void BrowserHostTest::clickedLinkOpensOutside()
{
    UrlCatcher catcher;
    // The handler applies to the whole process, so it catches the link before a real desktop
    // browser could be started.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
    TestPage page;
    page.bMovie = false;
    page.caption = QStringLiteral("<a id=\"glowlink\" href=\"https://example.org/glowpane\">LINK</a>");
    page.captionPoints = 40;
    const QString path = page.Write(m_pDir->path());
    m_pBrowser->Navigate2(path);
    const QUrl pageUrl = m_pBrowser->View()->url();

    QVariantList box;
    // Repeats until the link exists and has been laid out with a width above 0. The size is tested
    // first, so box[2] is not read from an empty list.
    QTRY_VERIFY_WITH_TIMEOUT(
        (box = TestSupport::RunJs(*m_pBrowser, QStringLiteral(
            "(function(){var a=document.getElementById('glowlink'); if(!a) return null;"
            "var r=a.getBoundingClientRect(); return [r.left+r.width/2, r.top+r.height/2, r.width];})()"))
                   .toList()).size() == 3 && box[2].toDouble() > 0,
        kStartTimeoutMs);
    QWidget* inner = m_pBrowser->InnerWindow();
    QVERIFY(inner);
    const QPoint at(int(box[0].toDouble()), int(box[1].toDouble()));
    // The centre of the link in page coordinates is used directly as a widget position, which
    // holds because the page fills the view unscrolled at scale 1. The click goes to the inner
    // window, the widget that takes the input.
    QTest::mouseClick(inner, Qt::LeftButton, Qt::NoModifier, at);
    QTRY_COMPARE_WITH_TIMEOUT(catcher.urls.size(), 1, 20000);
    QCOMPARE(catcher.urls.first(), QUrl(QStringLiteral("https://example.org/glowpane")));
    // Leaves time for a wrong navigation inside the view to show up before the address is
    // compared.
    QTest::qWait(500);
    QCOMPARE(m_pBrowser->View()->url(), pageUrl); // the page stays
    // The catcher is a local object, so the handler has to be removed before it goes out of scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

int main(int argc, char** argv)
{
    // Must come before QApplication, because Qt WebEngine depends on settings that are read while
    // the application object is constructed.
    WebEngineSetup::PrepareApplication(argc, argv);
    QApplication app(argc, argv);
    BrowserHostTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_browserhost.moc"
