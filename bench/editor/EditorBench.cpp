// EditorBench: the time from a committed edit to the refreshed preview, with a 10 MB movie.
//
// Each iteration moves the movie to another anchor (a commit: modified flag, export of the
// movie, the page and the picture into the preview folder, browser refresh) and waits until
// the browser reports the rewritten page loaded. Run it on a display (Xvfb will do).
#include "CGlowpaneApp.h"
#include "CGlowpaneDoc.h"
#include "CGlowpaneView.h"
#include "CMainFrame.h"
#include "EditorCommands.h"
#include "EditorStartup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
constexpr int kMovieBytes = 10 * 1024 * 1024;

// A valid SWF of about 10 MB: one frame whose DefineBinaryData tag carries the bulk.
QByteArray BigMovie()
{
    QByteArray body = QByteArray::fromHex("7800055f00000fa00000" "0c0100");  // frame rect, 12 fps, 1 frame
    const quint32 payload = kMovieBytes;
    const quint16 longTag = (87 << 6) | 0x3f;  // DefineBinaryData with a long length
    body += char(longTag & 0xff);
    body += char(longTag >> 8);
    const quint32 length = payload + 6;
    for (int i = 0; i < 4; ++i) body += char((length >> (8 * i)) & 0xff);
    body += QByteArray::fromHex("0100" "00000000");  // character id 1, reserved
    body += QByteArray(int(payload), '\x5a');
    body += QByteArray::fromHex("4000" "0000");  // ShowFrame, End
    QByteArray swf("FWS\x06", 4);
    const quint32 total = quint32(8 + body.size());
    for (int i = 0; i < 4; ++i) swf += char((total >> (8 * i)) & 0xff);
    return swf + body;
}

struct Editor {
    QTemporaryDir home;
    std::unique_ptr<EditorEnvironment> env;
    std::unique_ptr<CGlowpaneApp> app;

    Editor()
    {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(name, home.path().toLocal8Bit());
        env = std::make_unique<EditorEnvironment>();
        app = std::make_unique<CGlowpaneApp>(QStringLiteral(GLOW_APP_DIR));
        app->InitInstance({QStringLiteral("GlowEd")});
        const QString movie = home.path() + QStringLiteral("/big.swf");
        QFile file(movie);
        file.open(QIODevice::WriteOnly);
        file.write(BigMovie());
        file.close();
        // BENCH_NO_MOVIE=1 measures the same without the movie, for comparison.
        if (qEnvironmentVariableIsEmpty("BENCH_NO_MOVIE")) app->Document()->Project().LoadMovie(QFile::encodeName(movie).toStdString());
        else app->Document()->Project().RemoveMovie();
        app->Document()->UpdateAllViews(nullptr);
        WaitLoaded();
    }
    CGlowpaneView* view() const { return app->MainWindow()->View(); }
    bool WaitLoaded() const
    {
        CGlowpaneView* v = view();
        return QTest::qWaitFor([v] { return !v->IsLoadPending(); }, 30000);
    }
};

Editor* g_editor = nullptr;

// A commit to the refreshed page.
void BM_EditToRefreshedPreview(benchmark::State& state)
{
    int code = kPositionBottomRight;
    for (auto _ : state) {
        code = code == kPositionBottomRight ? kPositionBottomLeft : kPositionBottomRight;
        QElapsedTimer timer;
        timer.start();
        g_editor->app->MainWindow()->OnCommand(cmd::kPositionFull + code);
        if (!g_editor->WaitLoaded()) state.SkipWithError("the preview did not load");
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["movie_MB"] = double(g_editor->app->Document()->Project().Record().movieSize) / (1024 * 1024);
}
BENCHMARK(BM_EditToRefreshedPreview)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// The synchronous part alone: export of movie and page into the preview folder.
void BM_ExportOnly(benchmark::State& state)
{
    CProject& project = g_editor->app->Document()->Project();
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
