// CLoopRenderer: stepping the page's player, grabbing each frame, storing the loop.
#include "CLoopRenderer.h"

#include "CDesktopFramePacing.h"
#include "CFrameCache.h"
#include "CLoopWriter.h"
#include "CPageLoop.h"
#include "CPlatformFolders.h"
#include "CWebBrowser2.h"
#include "SaverLog.h"
#include "WebEngineSetup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <sched.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Turns a repeating page into a stored loop: Run checks that the page repeats, loads it in a
// browser window beside the screens, advances its movie by script one frame at a time, and grabs
// the view after each step. The helpers here make the browser's asynchronous script calls blocking
// by running nested event loops, which lets Run read as one straight sequence. Frames collect in
// the writer's memory, and the cache receives them only after the closing frame has matched the
// first frame of the loop.
constexpr int kPollMs = 5;

// Runs script in the page and waits for its value.
QVariant Evaluate(QWebEnginePage* page, const QString& script)
{
    QEventLoop loop;
    QVariant result;
    page->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        loop.quit();
    });
    // Ends the wait when the page does not answer; result is then an invalid QVariant, which
    // WaitFor reads as false.
    QTimer::singleShot(CLoopRenderer::kStepTimeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return result;
}

// Polls script until it is true, at most timeoutMs.
bool WaitFor(QWebEnginePage* page, const QString& script, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The limit is tested between polls, so a script that gets no answer can stretch the wait past
    // timeoutMs by up to kStepTimeoutMs.
    while (clock.elapsed() < timeoutMs) {
        if (Evaluate(page, script).toBool())
            return true;
        // Pausing in an event loop instead of sleeping keeps Qt handling events, which the view
        // needs in order to load and paint.
        QEventLoop pause;
        QTimer::singleShot(kPollMs, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return false;
}

int Fail(const QString& why)
{
    SaverLog(QStringLiteral("no loop rendered: %1").arg(why));
    return 1;
}

// Rendered while the movie plays live on screen, the loop takes only the time the screen leaves
// over. The browser processes started below inherit this.
void LowerPriority()
{
    // SCHED_IDLE accepts only priority 0, hence the zeroed parameter. If the policy is refused,
    // the lowest ordinary niceness is used instead.
    const sched_param param{};
    if (sched_setscheduler(0, SCHED_IDLE, &param) != 0)
        setpriority(PRIO_PROCESS, 0, 19);
}

}  // namespace

bool CLoopRenderer::Wants(const std::vector<std::string>& args)
{
    return !args.empty() && args[0] == kOption;
}

CFrameCache CLoopRenderer::Cache()
{
    const QString home = CPlatformFolders::CacheHome();
    return CFrameCache(home.isEmpty() ? std::string() : (home + QStringLiteral("/glowpane/loops")).toStdString());
}

QString CLoopRenderer::SizeArgument(const QSize& size, double scale)
{
    const QString dims = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    // In 120ths, as Wayland's fractional scales are: 1.5, 1.25 and 2 are written exactly.
    const long scale120 = std::lround(scale * 120);
    // A scale of 1.5 becomes 180 and is written "@1.5"; 1.003 rounds to 120 and gets no suffix,
    // the same as scale 1.
    return scale120 == 120 ? dims : dims + QLatin1Char('@') + QString::number(scale120 / 120.0, 'g', 6);
}

bool CLoopRenderer::ParseSize(const std::string& text, unsigned& width, unsigned& height, double& scale)
{
    char tail = 0;
    scale = 1;
    // "1280x800" fills two fields and "2560x1600@2" four. The last %c catches trailing text:
    // "2560x1600@2x" fills five and is rejected, as is "1280x800@" with three.
    const int read = std::sscanf(text.c_str(), "%ux%u%c%lf%c", &width, &height, &tail, &scale, &tail);
    const bool scaled = read == 4 && tail == '@';
    if (read != 2 && !scaled)
        return false;
    return width > 0 && height > 0 && width <= unsigned(kMaxSide) && height <= unsigned(kMaxSide)
           && scale >= kMinScale && scale <= kMaxScale;
}

double CLoopRenderer::MeanDifference(const QImage& a, const QImage& b)
{
    // Pictures that cannot be compared count as entirely different, so they fail any tolerance
    // below 255.
    if (a.size() != b.size() || a.isNull())
        return 255;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double sum = 0;
    qint64 n = 0;
    for (int row = 0; row < x.height(); row += 2) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        // Row 0 starts at column 0, row 2 at column 1, row 4 at column 0 again: the samples are
        // staggered, so a thin vertical line is not missed in every row.
        for (int col = row % 4 / 2; col < x.width(); col += 2) {
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
            n += 3;
        }
    }
    return n ? sum / double(n) : 0;
}

int CLoopRenderer::Run(const std::vector<std::string>& args, int argc, char** argv)
{
    unsigned width = 0, height = 0;
    double scale = 1;
    const bool idle = args.size() == 4 && args[3] == kIdleOption;
    if ((args.size() != 3 && !idle) || !ParseSize(args[2], width, height, scale)) {
        std::fputs("usage: GlowSaver.dat --render-loop PAGE WIDTHxHEIGHT[@SCALE] [--idle]\n", stderr);
        return 2;
    }
    const QString page = QFileInfo(QString::fromLocal8Bit(args[1].c_str())).absoluteFilePath();
    CPageLoop loop;
    loop.Check(page.toStdString());
    if (!loop.Repeats())
        return Fail(QString::fromStdString(loop.Reason()));
    const CFrameCache cache = Cache();
    const std::string key = CFrameCache::Key(loop, width, height, scale);
    if (key.empty())
        return Fail(QStringLiteral("a file of the page cannot be read"));
    // A loop already stored under this key ends the run before any browser is started.
    if (QFileInfo::exists(QString::fromStdString(cache.EntryPath(key))))
        return 0;
    // Done before QApplication exists, because the policy applies to the calling thread and is
    // inherited by threads and processes created later.
    if (idle)
        LowerPriority();

    // Placing a window beside the screens and bypassing the window manager need X11; a Wayland
    // client cannot choose its own position. Qt reads this variable and the scaling ones below
    // when the application is constructed, so they must be set first.
    qputenv("QT_QPA_PLATFORM", "xcb");
    // One window pixel is one device pixel here, whatever scale the screens have (QT_SCALE_FACTOR
    // or Xft.dpi): the scale is the view's zoom alone.
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    WebEngineSetup::PrepareApplication(argc, argv);
    QApplication app(argc, argv);
    CDesktopFramePacing::Install(true);

    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                                Qt::WindowDoesNotAcceptFocus);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    // Beside the screens, not over them: a window over the desktop would count as covering it.
    window.setGeometry(-int(width) - kOffScreenGap, 0, int(width), int(height));
    auto* browser = new CWebBrowser2(&window);
    browser->setGeometry(0, 0, int(width), int(height));
    window.show();
    window.lower();

    QElapsedTimer clock;
    clock.start();
    QEventLoop loading;
    bool loaded = false;
    // Zoomed before the load and again after it (a load may set the zoom back).
    auto zoom = [&] {
        if (QWebEngineView* view = browser->View(); view && view->zoomFactor() != scale)
            view->setZoomFactor(scale);
    };
    zoom();
    QObject::connect(browser, &CWebBrowser2::loadFinished, &loading, [&](bool ok) {
        loaded = ok;
        zoom();
        loading.quit();
    });
    QTimer::singleShot(kLoadTimeoutMs, &loading, &QEventLoop::quit);
    browser->Navigate2(page);
    loading.exec();
    QWebEngineView* view = browser->View();
    if (!loaded || !view)
        return Fail(QStringLiteral("the page did not load"));
    QWebEnginePage* webPage = view->page();
    // With Qt's own scaling off, the page's devicePixelRatio follows the view's zoom, so this
    // waits until the zoom has reached the page. At scale 1.5, values between 1.49 and 1.51 pass.
    if (!WaitFor(webPage, QStringLiteral("Math.abs(window.devicePixelRatio - %1) < 0.01").arg(scale), kLoadTimeoutMs))
        return Fail(QStringLiteral("the page is not drawn at scale %1").arg(scale));
    const bool hasMovie = loop.MovieLoop().Repeats();
    if (hasMovie && !WaitFor(webPage, QStringLiteral("!!(window.glowpaneStepper && glowpaneStepper.ready())"),
                             kLoadTimeoutMs))
        return Fail(QStringLiteral("the movie did not start"));

    auto step = [&]() {
        // A page can repeat without having a movie. There is then no stepper to drive, and a
        // trivial script only confirms that the page still answers.
        if (!hasMovie)
            return WaitFor(webPage, QStringLiteral("true"), kStepTimeoutMs);
        Evaluate(webPage, QStringLiteral("glowpaneStepper.step()"));
        // Waiting for ready() as well as drawn() leaves the player in the state the next step()
        // call needs, the same one awaited before the first step.
        return WaitFor(webPage, QStringLiteral("glowpaneStepper.drawn() && glowpaneStepper.ready()"), kStepTimeoutMs);
    };
    for (int i = 0; i < kSettleSteps; ++i)
        if (!step())
            return Fail(QStringLiteral("the movie stopped asking for frames"));

    // The intro, then the loop. The first grab is a few ticks into the movie, so the intro
    // stored is at most the movie's: from frame `intro` on the grabs are in the loop.
    const uint32_t intro = loop.Intro();
    // With an intro of 10 and a loop of 50, frames is 60: grabs 0 to 59 are stored, and grab 60 is
    // compared with grab 10, where the loop begins.
    const uint32_t frames = intro + loop.Frames();
    // The rate is passed in 256ths of a frame per second, so 24 becomes 6144 and 23.976 becomes
    // 6138.
    CLoopWriter writer(width, height, frames, uint32_t(std::lround(loop.FrameRate() * 256)), intro);
    QImage first;
    for (uint32_t i = 0; i <= frames; ++i) {
        if (i > 0 && !step())
            return Fail(QStringLiteral("the movie stopped asking for frames"));
        // The view may show the frame a screen refresh late: grab until two grabs agree.
        QImage grab = view->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // settle() is called instead of step(), so the movie is meant to stay on this frame while
        // the view catches up. If no two grabs agree within the tries, the latest one is used.
        for (int tries = 0; hasMovie && tries < kStableGrabTries; ++tries) {
            Evaluate(webPage, QStringLiteral("glowpaneStepper.settle()"));
            if (!WaitFor(webPage, QStringLiteral("glowpaneStepper.drawn()"), kStepTimeoutMs))
                break;
            QImage again = view->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const bool same = again == grab;
            grab = std::move(again);
            if (same)
                break;
        }
        // AddFrame gets only a pointer and a row stride, so a grab of another size has to be
        // stopped here.
        if (grab.width() != int(width) || grab.height() != int(height))
            return Fail(QStringLiteral("the view is %1x%2").arg(grab.width()).arg(grab.height()));
        if (i == intro)
            first = grab;
        if (i == frames) {
            const double difference = MeanDifference(first, grab);
            // The tolerance is on a mean: one channel value in a hundred being off by 200 gives
            // exactly 2 and still passes.
            if (difference > kLoopTolerance)
                return Fail(
                    QStringLiteral("frame %1 differs from frame %2 by %3").arg(frames).arg(intro).arg(difference));
            break;
        }
        if (!writer.AddFrame(reinterpret_cast<const uint32_t*>(grab.constBits()), size_t(grab.bytesPerLine() / 4)))
            return Fail(QStringLiteral("cannot compress frame %1").arg(i));
        // Tested after each frame, so an oversized loop stops early instead of being rendered to
        // its end and then refused.
        if (writer.Size() > cache.EntryLimit())
            return Fail(QStringLiteral("the loop is larger than one page may keep"));
    }
    std::vector<uint8_t> file;
    if (!writer.Finish(file) || !cache.Store(key, file))
        return Fail(QStringLiteral("cannot store %1").arg(QString::fromStdString(cache.EntryPath(key))));
    SaverLog(QStringLiteral("loop of %1 frames after an intro of %2 at %3 rendered in %4 ms (%5 bytes): %6")
                 .arg(loop.Frames())
                 .arg(intro)
                 .arg(SizeArgument(QSize(int(width), int(height)), scale))
                 .arg(clock.elapsed())
                 .arg(file.size())
                 .arg(QString::fromStdString(cache.EntryPath(key))));
    return 0;
}
