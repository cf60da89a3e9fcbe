// Refreshing a page in place with real WebEngine and Ruffle: what shows after the patch is, pixel
// for pixel, what a full reload of the same page shows; whatever the patch cannot follow reloads.
#include "CWebBrowser2.h"
#include "SwfMovie.h"
#include "TestPages.h"
#include "WebEngineSetup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {
constexpr int kStartTimeoutMs = 90000; // WebEngine, Ruffle and software rendering under Xvfb
// Shorter than a page start because a patch works on a page that is already running and starts
// neither renderer nor player.
constexpr int kPatchTimeoutMs = 20000;
const QSize kViewSize(640, 400);
// The tests find the movie in a screenshot by these colours. They must stay further than the
// tolerance of CountColour from the backgrounds, pictures and captions used below, and from each
// other.
const QColor kShapeGreen(0x00, 0xc0, 0x00);
const QColor kShapeOrange(0xff, 0x80, 0x00);

// A still movie: a 200 x 150 stage (yellow background, which a transparent player never shows)
// with a rounded square and a circle in one colour that leave its corners empty.
QByteArray StillMovie(const QColor& colour)
{
    // Shape coordinates are in twips, the stage size in pixels. The declared bounds must enclose
    // the drawing: the circle reaches 140 + 38 = 178 pixels to the right, inside the bound of 180.
    constexpr int T = SwfMovie::kTwipsPerPixel;
    SwfMovie movie(200, 150, 12);
    movie.FileAttributes();
    movie.SetBackgroundColor(0xff, 0xff, 0x00);
    SwfMovie::FillStyle fill;
    fill.colour = {uint8_t(colour.red()), uint8_t(colour.green()), uint8_t(colour.blue()), 0xff};
    movie.DefineShape(1, 20 * T, 180 * T, 20 * T, 130 * T, {fill},
                      {SwfMovie::RoundedSquare(1, 70 * T, 75 * T, 45 * T, 12 * T),
                       SwfMovie::Circle(1, 140 * T, 75 * T, 38 * T)});
    // The order matters in a movie file: a shape is defined under its number, then placed, and
    // ShowFrame makes the result visible. One single frame keeps later screenshots comparable
    // pixel by pixel.
    movie.Place(1, 1, SwfMovie::Transform());
    movie.ShowFrame();
    const std::vector<uint8_t> bytes = movie.Finish();
    // Makes a deep copy, so the result stays valid after the vector is gone.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A partial write counts as failure. Truncate keeps no tail of a longer earlier file when a
    // movie is replaced.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A picture of two colours split at a diagonal, so that scaling shows in its pixels.
bool WritePicture(const QString& path, const QColor& first, const QColor& second)
{
    QImage image(160, 100, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        // The split runs from corner to corner: in row 50 the limit is 50 * 160 = 8000, so x up to
        // 79 gets the first colour and x from 80 the second.
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, x * 100 < y * 160 ? first : second);
    }
    return image.save(path);
}

// Unlike TestSupport::CountChanged this has no tolerance and looks at every pixel, since patch and
// reload must give identical pictures.
int CountExactlyChanged(const QImage& a, const QImage& b)
{
    // Different sizes count as completely changed. For a null first image that product is 0, the
    // same as "no difference", so results that may be null are checked before they are compared.
    if (a.size() != b.size())
        return a.width() * a.height();
    int changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            changed += a.pixel(x, y) != b.pixel(x, y);
    }
    return changed;
}

int CountColour(const QImage& image, const QColor& colour)
{
    const QRect all = image.rect();
    // CountNotColour samples one pixel in four, so a 640 x 400 shot gives 64000 samples, and those
    // that do not differ have the colour. The division fits only even widths and heights, as used
    // here.
    return all.width() * all.height() / 4 - TestSupport::CountNotColour(image, all, colour, 24);
}

// The edit applied to the page between the two refreshes of a case.
using Edit = std::function<bool(TestPage& page, const QString& folder)>;
} // namespace

// Lets Qt Test keep the type in a data column and fetch it again. The macro has to stand at global
// scope, which is why it follows the closed namespace.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(TestPage)

class BrowserInPlaceTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void patchShowsWhatReloadShows_data();
    void patchShowsWhatReloadShows();
    void unsafeChangesReload_data();
    void unsafeChangesReload();
    void secondRefreshTakesOver();
    void refreshDuringLoadReloads();
    void otherHostsKeepReloading();

private:
    // Shows page with a full load and waits until it is painted (with its movie, when it has one).
    bool ShowLoaded(const TestPage& page, bool bNavigate);
    // Waits until two screenshots in a row are the same and, when movieColour is valid, show it.
    QImage WaitSettled(const QColor& movieColour);

    // Created in init and destroyed in cleanup for each case, so counters such as ReloadCount
    // start afresh with a new browser.
    QTemporaryDir* m_pDir = nullptr;
    CWebBrowser2* m_pBrowser = nullptr;
};

void BrowserInPlaceTest::init()
{
    m_pDir = new QTemporaryDir;
    QVERIFY(m_pDir->isValid());
    // The still movie replaces the default one under the default page name. ShowLoaded writes
    // pages but no movie, so this file has to be there from the start.
    QVERIFY(WriteFile(QDir(m_pDir->path()).filePath(QStringLiteral("Glowpane.swf")), StillMovie(kShapeGreen)));
    m_pBrowser = new CWebBrowser2;
    // Refreshing in place is off unless a host asks for it, which otherHostsKeepReloading relies
    // on.
    m_pBrowser->SetInPlaceAllowed(true);
    m_pBrowser->setGeometry(QRect(QPoint(0, 0), kViewSize));
    m_pBrowser->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pBrowser));
}

void BrowserInPlaceTest::cleanup()
{
    // The browser goes before the folder its page is loaded from.
    delete m_pBrowser;
    m_pBrowser = nullptr;
    delete m_pDir;
    m_pDir = nullptr;
}

// Player and page paint at their own pace, so a fixed delay would not do. Returns the settled
// shot, or a null image on timeout; an invalid movieColour means that no movie is expected.
QImage BrowserInPlaceTest::WaitSettled(const QColor& movieColour)
{
    QElapsedTimer timer;
    timer.start();
    QImage last;
    while (timer.elapsed() < kStartTimeoutMs) {
        QTest::qWait(250);
        const QImage shot = TestSupport::Grab(m_pBrowser);
        // More than 100 samples of the colour are about 400 pixels of the shape, enough to know
        // that the movie is really drawn.
        const bool bMovie = !movieColour.isValid() || CountColour(shot, movieColour) > 100;
        if (bMovie && !last.isNull() && CountExactlyChanged(shot, last) == 0)
            return shot;
        // A shot without the expected movie is forgotten. Otherwise two equal shots of the bare
        // background, taken before the player starts, would pass as settled.
        last = bMovie ? shot : QImage();
    }
    return {};
}

// Always does a full load, by navigating or by Refresh, and therefore delivers the reference
// picture as well as the starting page. A page with a movie must show the green one to succeed.
bool BrowserInPlaceTest::ShowLoaded(const TestPage& page, bool bNavigate)
{
    const QString path = page.Write(m_pDir->path());
    if (path.isEmpty())
        return false;
    // Created before the load starts so that the signal cannot be missed. Its first argument tells
    // whether the load worked.
    QSignalSpy loaded(m_pBrowser, &CWebBrowser2::loadFinished);
    if (bNavigate)
        m_pBrowser->Navigate2(path);
    else
        m_pBrowser->Refresh();
    if (!loaded.wait(kStartTimeoutMs) || !loaded.last().at(0).toBool())
        return false;
    return !WaitSettled(page.bMovie ? kShapeGreen : QColor()).isNull();
}

void BrowserInPlaceTest::patchShowsWhatReloadShows_data()
{
    QTest::addColumn<TestPage>("before");
    QTest::addColumn<Edit>("edit");

    // The rows store copies, so changing this object later alters the rows that follow but not
    // those already added.
    TestPage page;
    page.colour = QStringLiteral("204060");
    // An edit changes the page description, the files in the folder, or both, and returns false
    // when a file could not be written. The test writes the page itself afterwards.
    QTest::newRow("full screen to an anchor") << page << Edit([](TestPage& p, const QString&) {
        p.position = 9;
        return true;
    });
    page.position = 1;
    QTest::newRow("anchor to anchor") << page << Edit([](TestPage& p, const QString&) {
        p.position = 5;
        return true;
    });
    // Mixes units and uneven numbers on purpose: 10% of 640 is 64 and 45% of 400 is 180, beside
    // 37px and 333px. Rounding that differs between patch and reload would show as changed pixels.
    QTest::newRow("anchor to custom rectangle") << page << Edit([](TestPage& p, const QString&) {
        p.position = 10;
        p.custom[0] = QStringLiteral("10%");
        p.custom[1] = QStringLiteral("37px");
        p.custom[2] = QStringLiteral("333px");
        p.custom[3] = QStringLiteral("45%");
        return true;
    });
    QTest::newRow("background colour under the movie") << page << Edit([](TestPage& p, const QString&) {
        p.colour = QStringLiteral("a03070");
        return true;
    });
    QTest::newRow("caption added") << page << Edit([](TestPage& p, const QString&) {
        p.caption = QStringLiteral("Good <i>morning</i><br>world");
        p.captionPoints = 20;
        return true;
    });
    TestPage captioned = page;
    captioned.caption = QStringLiteral("Good morning");
    QTest::newRow("caption text, colour and place") << captioned << Edit([](TestPage& p, const QString&) {
        p.caption = QStringLiteral("Good evening, a longer line");
        p.captionColour = QStringLiteral("00ffff");
        p.captionPoints = 28;
        p.textPosition = 1;
        return true;
    });
    TestPage pictured = page;
    pictured.backgroundExt = QStringLiteral(".png");
    // The page text stays the same and only the picture's bytes change, so a patch that kept the
    // picture already loaded under this name would be caught.
    QTest::newRow("background picture rewritten") << pictured << Edit([](TestPage&, const QString& folder) {
        return WritePicture(QDir(folder).filePath(QStringLiteral("Glowpane.png")), Qt::magenta, Qt::darkCyan);
    });
    QTest::newRow("background picture added") << page << Edit([](TestPage& p, const QString& folder) {
        p.backgroundExt = QStringLiteral(".png");
        return WritePicture(QDir(folder).filePath(QStringLiteral("Glowpane.png")), Qt::magenta, Qt::darkCyan);
    });
    // Without a player the layers must still be patched, and WaitSettled gets no colour to look
    // for.
    TestPage still = page;
    still.bMovie = false;
    still.caption = QStringLiteral("No movie");
    QTest::newRow("no movie, colour and caption") << still << Edit([](TestPage& p, const QString&) {
        p.colour = QStringLiteral("102010");
        p.caption = QStringLiteral("Still no movie");
        return true;
    });
}

void BrowserInPlaceTest::patchShowsWhatReloadShows()
{
    QFETCH(TestPage, before);
    QFETCH(Edit, edit);
    // Written for every row, so those with a picture layer start from known colours that differ
    // from the ones the edits write.
    QVERIFY(WritePicture(QDir(m_pDir->path()).filePath(QStringLiteral("Glowpane.png")), Qt::white, Qt::darkBlue));
    QVERIFY2(ShowLoaded(before, true), "the first page never showed");
    const QImage original = TestSupport::Grab(m_pBrowser);

    TestPage after = before;
    QVERIFY(edit(after, m_pDir->path()));
    QVERIFY(!after.Write(m_pDir->path()).isEmpty());
    // The first load has already been counted, so the check below compares against this value
    // rather than against zero.
    const int reloads = m_pBrowser->ReloadCount();
    QSignalSpy patched(m_pBrowser, &CWebBrowser2::refreshedInPlace);
    m_pBrowser->RefreshInPlace();
    QVERIFY2(patched.wait(kPatchTimeoutMs), "the refresh in place never finished");
    // Both counters are needed: the same picture could also come from a hidden reload, which would
    // make the comparison below worthless.
    QCOMPARE(m_pBrowser->ReloadCount(), reloads);
    QCOMPARE(m_pBrowser->InPlaceCount(), 1);
    const QImage inPlace = WaitSettled(after.bMovie ? kShapeGreen : QColor());
    QVERIFY(!inPlace.isNull());
    // Guards against an empty success. If the patch did nothing and the edit had no visible
    // effect, patch and reload would agree as well.
    QVERIFY2(CountExactlyChanged(original, inPlace) > 100, "the edit did not show");

    // Loads the same page from scratch to get the picture the patch has to match.
    QVERIFY2(ShowLoaded(after, false), "the reloaded page never showed");
    const QImage reloaded = TestSupport::Grab(m_pBrowser);
    const int changed = CountExactlyChanged(inPlace, reloaded);
    if (changed != 0) {
        inPlace.save(QDir(m_pDir->path()).filePath(QStringLiteral("in-place.png")));
        reloaded.save(QDir(m_pDir->path()).filePath(QStringLiteral("reloaded.png")));
        // The folder would be deleted in cleanup together with the two screenshots, so it is kept
        // when they differ.
        m_pDir->setAutoRemove(false);
        qWarning("screenshots kept in %s", qPrintable(m_pDir->path()));
    }
    QCOMPARE(changed, 0);
}

void BrowserInPlaceTest::unsafeChangesReload_data()
{
    QTest::addColumn<TestPage>("before");
    QTest::addColumn<Edit>("edit");
    // The colour that the movie must have after the reload; an invalid colour stands for a page
    // without a movie.
    QTest::addColumn<QColor>("movieAfter");

    TestPage page;
    page.position = 5;
    page.colour = QStringLiteral("204060");
    // The page text is identical before and after; only the movie file differs. Comparing the text
    // alone would find nothing to do and leave the green movie running.
    QTest::newRow("movie rewritten") << page << Edit([](TestPage&, const QString& folder) {
        return WriteFile(QDir(folder).filePath(QStringLiteral("Glowpane.swf")), StillMovie(kShapeOrange));
    }) << kShapeOrange;
    TestPage still = page;
    still.bMovie = false;
    QTest::newRow("movie added") << still << Edit([](TestPage& p, const QString&) {
        p.bMovie = true;
        return true;
    }) << kShapeGreen;
    QTest::newRow("movie removed") << page << Edit([](TestPage& p, const QString&) {
        p.bMovie = false;
        return true;
    }) << QColor();
    // A caption is inserted as markup, so it can carry code. This row and the next cover the two
    // forms, a script element and an event attribute.
    QTest::newRow("script in the caption") << page << Edit([](TestPage& p, const QString&) {
        p.caption = QStringLiteral("Hi<script>document.title='x'</script>");
        return true;
    }) << kShapeGreen;
    QTest::newRow("handler in the caption") << page << Edit([](TestPage& p, const QString&) {
        p.caption = QStringLiteral("<span onmouseover=\"alert(1)\">Hi</span>");
        return true;
    }) << kShapeGreen;
    QTest::newRow("text beyond ASCII") << page << Edit([](TestPage& p, const QString&) {
        p.caption = QStringLiteral("Gr\u00fc\u00dfe");
        return true;
    }) << kShapeGreen;
    // Nothing visible changes here, but the addresses inside the player's own tags do, and those
    // belong to the running movie.
    QTest::newRow("player tags changed") << page << Edit([](TestPage& p, const QString&) {
        p.playerHost = QStringLiteral("http://example.invalid");
        return true;
    }) << kShapeGreen;
}

void BrowserInPlaceTest::unsafeChangesReload()
{
    QFETCH(TestPage, before);
    QFETCH(Edit, edit);
    QFETCH(QColor, movieAfter);
    QVERIFY2(ShowLoaded(before, true), "the first page never showed");

    TestPage after = before;
    QVERIFY(edit(after, m_pDir->path()));
    QVERIFY(!after.Write(m_pDir->path()).isEmpty());
    const int reloads = m_pBrowser->ReloadCount();
    // Watches loadFinished instead of refreshedInPlace: the request is the same as for a patch,
    // but it must end in an ordinary load.
    QSignalSpy loaded(m_pBrowser, &CWebBrowser2::loadFinished);
    m_pBrowser->RefreshInPlace();
    QVERIFY2(loaded.wait(kStartTimeoutMs), "the page was not reloaded");
    // Exactly one more load, so the fallback neither skips the reload nor repeats it.
    QCOMPARE(m_pBrowser->ReloadCount(), reloads + 1);
    QCOMPARE(m_pBrowser->InPlaceCount(), 0);
    const QImage shot = WaitSettled(movieAfter);
    QVERIFY2(!shot.isNull(), "the reloaded page never settled");
    // With a movie, its colour proves that the right file is playing, for instance orange after
    // the rewrite. Without one, not a single green sample may remain from the old page.
    if (movieAfter.isValid())
        QVERIFY(CountColour(shot, movieAfter) > 100);
    else
        QCOMPARE(CountColour(shot, kShapeGreen), 0);
}

void BrowserInPlaceTest::secondRefreshTakesOver()
{
    // Two edits in quick succession: the second patch replaces the first one, whose answer is dropped.
    TestPage page;
    page.position = 1;
    page.backgroundExt = QStringLiteral(".png");
    QVERIFY(WritePicture(QDir(m_pDir->path()).filePath(QStringLiteral("Glowpane.png")), Qt::white, Qt::darkBlue));
    QVERIFY2(ShowLoaded(page, true), "the first page never showed");
    QSignalSpy patched(m_pBrowser, &CWebBrowser2::refreshedInPlace);
    page.position = 5;
    QVERIFY(!page.Write(m_pDir->path()).isEmpty());
    // Nothing waits between this call and the second one, so the event loop gets no chance to
    // deliver the first answer before it is replaced.
    m_pBrowser->RefreshInPlace();
    page.position = 9;
    page.caption = QStringLiteral("Second");
    QVERIFY(WritePicture(QDir(m_pDir->path()).filePath(QStringLiteral("Glowpane.png")), Qt::magenta, Qt::darkCyan));
    QVERIFY(!page.Write(m_pDir->path()).isEmpty());
    m_pBrowser->RefreshInPlace();
    QVERIFY2(patched.wait(kPatchTimeoutMs), "the refresh in place never finished");
    // A late answer to the first patch would emit the signal again. The pause gives it time to
    // arrive before the count is checked.
    QTest::qWait(500);
    QCOMPARE(patched.size(), 1);
    // The one load is the navigation at the start; neither refresh may have fallen back to a
    // reload.
    QCOMPARE(m_pBrowser->ReloadCount(), 1);
    const QImage inPlace = WaitSettled(kShapeGreen);
    QVERIFY(!inPlace.isNull());
    QVERIFY2(ShowLoaded(page, false), "the reloaded page never showed");
    // The comparison with a full load shows that nothing of the first edit is left: position 9,
    // the new picture and the caption must all be in place.
    QCOMPARE(CountExactlyChanged(inPlace, TestSupport::Grab(m_pBrowser)), 0);
}

void BrowserInPlaceTest::refreshDuringLoadReloads()
{
    TestPage page;
    const QString path = page.Write(m_pDir->path());
    QSignalSpy loaded(m_pBrowser, &CWebBrowser2::loadFinished);
    m_pBrowser->Navigate2(path);
    // The first page is still loading: nothing to patch yet.
    page.position = 3;
    page.Write(m_pDir->path());
    m_pBrowser->RefreshInPlace();
    // Checked without waiting, since the decision to reload is made inside the call: one load for
    // Navigate2 and one for the refresh.
    QCOMPARE(m_pBrowser->ReloadCount(), 2);
    QVERIFY(loaded.wait(kStartTimeoutMs));
    QCOMPARE(m_pBrowser->InPlaceCount(), 0);
    const QImage shot = WaitSettled(kShapeGreen);
    QVERIFY(!shot.isNull());
    // The movie sits in the top-right quarter only.
    const int w = kViewSize.width(), h = kViewSize.height();
    QVERIFY(CountColour(shot.copy(w / 2, 0, w / 2, h / 2), kShapeGreen) > 100);
    // Covers the full height of the left half, so a movie still at the full-screen position of the
    // first page would be found here.
    QCOMPARE(CountColour(shot.copy(0, 0, w / 2, h), kShapeGreen), 0);
}

void BrowserInPlaceTest::otherHostsKeepReloading()
{
    // Without SetInPlaceAllowed (the saver, the installer, the desktop) every refresh reloads.
    CWebBrowser2 browser;
    browser.setGeometry(QRect(QPoint(0, 0), QSize(320, 200)));
    browser.show();
    TestPage page;
    const QString path = page.Write(m_pDir->path());
    QSignalSpy loaded(&browser, &CWebBrowser2::loadFinished);
    browser.Navigate2(path);
    QVERIFY(loaded.wait(kStartTimeoutMs));
    page.position = 2;
    page.Write(m_pDir->path());
    browser.RefreshInPlace();
    // The spy waits for a further signal after the one above, so this is the end of the second
    // load.
    QVERIFY(loaded.wait(kStartTimeoutMs));
    // The navigation and the refresh are counted as two loads, although the edit is a mere change
    // of anchor that an allowed host would patch.
    QCOMPARE(browser.ReloadCount(), 2);
    QCOMPARE(browser.InPlaceCount(), 0);
}

int main(int argc, char** argv)
{
    // Has to run before QApplication is constructed, since Qt WebEngine needs its settings in
    // place by then.
    WebEngineSetup::PrepareApplication(argc, argv);
    QApplication app(argc, argv);
    BrowserInPlaceTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_browserinplace.moc"
