// EditorBench: the time from a committed edit to the refreshed preview on screen.
//
// Each repetition commits one edit (modified flag, export of the movie, the page and the pictures
// into the preview folder, browser refresh) and then watches the screen until the new layout
// shows: the movie (a 10 MB movie whose stage is one green rectangle) at its new anchor and gone
// from the old one, or the new background colour. Both refresh paths are measured: in place (the
// running player is kept) and a full reload (page, Ruffle and the movie start again).
// "signal_ms" is when the browser reported the refresh (in-place callback, or load finished).
// Run it on a display (Xvfb will do): tests/xvfb-run.sh -- build/bench/bench_editor
#include "CGlowpaneApp.h"
#include "CGlowpaneDoc.h"
#include "CGlowpaneView.h"
#include "CMainFrame.h"
#include "CWebBrowser2.h"
#include "EditorCommands.h"
#include "EditorStartup.h"
#include "TestMovie.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {
constexpr int kMovieBytes = 10 * 1024 * 1024;
constexpr std::uint32_t kMovieColour = 0x00c000;
constexpr int kTimeoutMs = 60000;

// A valid SWF of about 10 MB whose stage is one green rectangle: a DefineBinaryData tag in its
// first frame carries the bulk, which the player reads like a real movie's pictures and sounds.
QByteArray BigMovie()
{
    QByteArray movie = TestMovie::SolidStage(550, 400, kMovieColour);
    const QByteArray tail = movie.right(4);  // ShowFrame, End
    movie.chop(4);
    const quint16 longTag = (87 << 6) | 0x3f;  // DefineBinaryData with a long length
    movie += char(longTag & 0xff);
    movie += char(longTag >> 8);
    const quint32 length = kMovieBytes + 6;
    for (int i = 0; i < 4; ++i) movie += char((length >> (8 * i)) & 0xff);
    movie += QByteArray::fromHex("0200" "00000000");  // character id 2, reserved
    movie += QByteArray(kMovieBytes, '\x5a');
    movie += tail;
    const quint32 total = quint32(movie.size());
    for (int i = 0; i < 4; ++i) movie[4 + i] = char((total >> (8 * i)) & 0xff);
    return movie;
}

struct Editor {
    QTemporaryDir home;
    int prepared = -1;
    std::unique_ptr<EditorEnvironment> env;
    std::unique_ptr<CGlowpaneApp> app;
    QString movie;

    Editor()
    {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(name, home.path().toLocal8Bit());
        env = std::make_unique<EditorEnvironment>();
        app = std::make_unique<CGlowpaneApp>(QStringLiteral(GLOW_APP_DIR));
        app->InitInstance({QStringLiteral("GlowEd")});
        movie = home.path() + QStringLiteral("/big.swf");
        QFile file(movie);
        file.open(QIODevice::WriteOnly);
        file.write(BigMovie());
        file.close();
    }
    CGlowpaneView* view() const { return app->MainWindow()->View(); }
    CGlowpaneDoc* doc() const { return app->Document(); }
    bool WaitShown() const
    {
        CGlowpaneView* v = view();
        return WaitFor([v] { return !v->IsLoadPending(); });
    }
    // Once per benchmark: sets the movie (or none) and the refresh path, and waits for the page.
    void Prepare(int benchmark, bool bMovie, bool bInPlace)
    {
        if (prepared == benchmark) return;
        prepared = benchmark;
        CProject& project = doc()->Project();
        if (bMovie && project.GetMovie().size() != size_t(QFileInfo(movie).size()))
            project.LoadMovie(QFile::encodeName(movie).toStdString());
        else if (!bMovie && project.HasMovie())
            project.RemoveMovie();
        project.Record().position = kPositionBottomRight;
        view()->Browser()->SetInPlaceAllowed(bInPlace);
        Commit();
        WaitShown();
        WaitFor([this] { return !doc()->Project().HasMovie() || MovieAt(kPositionBottomRight); });
        QTest::qWait(500);
    }
    // The screen pixel at a fraction of the preview.
    QColor PixelAt(double fx, double fy) const
    {
        CWebBrowser2* browser = view()->Browser();
        const QPoint at = browser->mapToGlobal(QPoint(int(browser->width() * fx), int(browser->height() * fy)));
        return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
    }
    static bool IsColour(const QColor& c, std::uint32_t rgb)
    {
        return qAbs(c.red() - int(rgb >> 16)) + qAbs(c.green() - int((rgb >> 8) & 0xff)) + qAbs(c.blue() - int(rgb & 0xff))
            < 24;
    }
    // The movie shows in the quarter of code and not in the other bottom quarter.
    bool MovieAt(int code) const
    {
        const double here = code == kPositionBottomLeft ? 0.25 : 0.75;
        return IsColour(PixelAt(here, 0.75), kMovieColour) && !IsColour(PixelAt(1.0 - here, 0.75), kMovieColour);
    }
    // Checks shown every millisecond or two while the event loop runs; false after the timeout.
    static bool WaitFor(const std::function<bool()>& shown)
    {
        if (shown()) return true;
        QEventLoop loop;
        QElapsedTimer timer;
        timer.start();
        bool bShown = false;
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (shown()) bShown = true;
            if (bShown || timer.elapsed() > kTimeoutMs) loop.quit();
        });
        poll.start();
        loop.exec();
        return bShown;
    }
    // BENCH_TRACE=1 prints every repetition: signal and on-screen times in milliseconds.
    static void Trace(double signalMs, qint64 shownNs)
    {
        static const bool bTrace = qEnvironmentVariableIntValue("BENCH_TRACE") != 0;
        if (bTrace) std::fprintf(stderr, "signal %.1f ms, on screen %.1f ms\n", signalMs, double(shownNs) / 1e6);
    }
    void Commit()
    {
        doc()->SetModifiedFlag();
        doc()->UpdateAllViews(nullptr);
    }
};

Editor* g_editor = nullptr;

// Commits an edit, waits until shown() sees it on screen and the browser reported it, and
// records the time to the screen as the iteration's time.
template <typename Edit, typename Shown>
void Measure(benchmark::State& state, Edit edit, Shown shown)
{
    double signalMs = 0;
    const int inPlaceBefore = g_editor->view()->Browser()->InPlaceCount();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        edit();
        // Both times are taken by the same poll, each when it first sees its condition.
        qint64 shownNs = -1, signalNs = -1;
        CGlowpaneView* view = g_editor->view();
        const bool bBoth = Editor::WaitFor([&] {
            if (signalNs < 0 && !view->IsLoadPending()) signalNs = timer.nsecsElapsed();
            if (shownNs < 0 && shown()) shownNs = timer.nsecsElapsed();
            return shownNs >= 0 && signalNs >= 0;
        });
        if (!bBoth) state.SkipWithError(shownNs < 0 ? "the edit did not show" : "the preview did not load");
        signalMs = double(signalNs) / 1e6;
        state.SetIterationTime(double(shownNs) / 1e9);
        Editor::Trace(signalMs, shownNs);
        QTest::qWait(100);  // the player settles before the next edit
    }
    state.counters["signal_ms"] = signalMs;
    state.counters["in_place"] = g_editor->view()->Browser()->InPlaceCount() - inPlaceBefore;
}

// Moves the 10 MB movie between the two bottom anchors.
void MoveMovie(benchmark::State& state, bool bInPlace)
{
    g_editor->Prepare(bInPlace ? 1 : 2, true, bInPlace);
    int code = g_editor->doc()->Project().Record().position;
    Measure(
        state,
        [&code] {
            code = code == kPositionBottomRight ? kPositionBottomLeft : kPositionBottomRight;
            g_editor->app->MainWindow()->OnCommand(cmd::kPositionFull + code);
        },
        [&code] { return g_editor->MovieAt(code); });
    state.counters["movie_MB"] = double(g_editor->doc()->Project().Record().movieSize) / (1024 * 1024);
}

// Changes the background colour of a project without a movie.
void ChangeColour(benchmark::State& state, bool bInPlace)
{
    g_editor->Prepare(bInPlace ? 3 : 4, false, bInPlace);
    static std::uint32_t rgb = 0x993366;  // kept from one repetition to the next
    Measure(
        state,
        [] {
            rgb = rgb == 0x336699 ? 0x993366 : 0x336699;
            // COLORREF is 0x00BBGGRR.
            g_editor->doc()->Project().Record().backgroundColour =
                ((rgb & 0xff) << 16) | (rgb & 0xff00) | ((rgb >> 16) & 0xff);
            g_editor->Commit();
        },
        [] { return Editor::IsColour(g_editor->PixelAt(0.5, 0.5), rgb); });
}

void BM_MoveMovieInPlace(benchmark::State& state) { MoveMovie(state, true); }
void BM_MoveMovieFullReload(benchmark::State& state) { MoveMovie(state, false); }
void BM_ColourNoMovieInPlace(benchmark::State& state) { ChangeColour(state, true); }
void BM_ColourNoMovieFullReload(benchmark::State& state) { ChangeColour(state, false); }

BENCHMARK(BM_MoveMovieInPlace)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_MoveMovieFullReload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ColourNoMovieInPlace)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ColourNoMovieFullReload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)
    ->Repetitions(9)->ReportAggregatesOnly(true);

// The synchronous part alone: export of the 10 MB movie and the page into the preview folder.
void BM_ExportOnly(benchmark::State& state)
{
    CProject& project = g_editor->doc()->Project();
    if (!project.HasMovie()) project.LoadMovie(QFile::encodeName(g_editor->movie).toStdString());
    const std::string folder = QFile::encodeName(CGlowpaneApp::PreviewFolder()).toStdString();
    for (auto _ : state) benchmark::DoNotOptimize(project.Export(folder, "Glowpane"));
}
BENCHMARK(BM_ExportOnly)->Unit(benchmark::kMillisecond)->Iterations(30);
}  // namespace

int main(int argc, char* argv[])
{
    PrepareEditorProcess(argc, argv);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    Editor editor;
    g_editor = &editor;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_editor = nullptr;
    return 0;
}
