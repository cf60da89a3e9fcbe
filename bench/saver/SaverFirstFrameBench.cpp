// bench_saver_first_frame [RUNS]: the full-screen saver from process start to the first movie
// frame on screen, then its CPU share and memory while playing. Run it on a display, e.g.
//   tests/xvfb-run.sh -- build/bench/bench_saver_first_frame 5
// When the browser's page viewer (glow_pageview) is in the application folder, the same page
// is measured in it as well, run for run in turn with the saver, as the baseline that the
// saver's own work adds to; then the saver again once its page's loop is in the cache, which it
// replays. Figures are printed; nothing is asserted.
#include "SaverHarness.h"
#include "TestMovie.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kSampleSeconds = 10;

// The process and all its descendants (WebEngine's helper processes).
std::vector<int> ProcessTree(int root)
{
    std::map<int, int> parentOf;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool ok = false;
        const int pid = entry.toInt(&ok);
        if (!ok)
            continue;
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const int close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (fields.size() > 1)
            parentOf[pid] = fields[1].toInt();
    }
    std::vector<int> tree{root};
    for (std::size_t i = 0; i < tree.size(); ++i)
        for (const auto& [pid, parent] : parentOf)
            if (parent == tree[i])
                tree.push_back(pid);
    return tree;
}

// utime + stime of the tree, in clock ticks.
long long CpuTicks(const std::vector<int>& tree)
{
    long long ticks = 0;
    for (int pid : tree) {
        QFile stat(QString("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            ticks += fields[11].toLongLong() + fields[12].toLongLong();
    }
    return ticks;
}

// Sum of a field ("Rss:", "Pss:") of smaps_rollup over the tree, in KiB.
long long MemoryKiB(const std::vector<int>& tree, const QByteArray& field)
{
    long long kib = 0;
    for (int pid : tree) {
        QFile rollup(QString("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : rollup.readAll().split('\n'))
            if (line.startsWith(field))
                kib += line.mid(field.size()).trimmed().split(' ').first().toLongLong();
    }
    return kib;
}

struct Figures {
    double firstFrameMs = -1;
    double cpuPercent = 0;
    double rssMiB = 0;
    double pssMiB = 0;
};

// cache: the loop cache home the saver uses (XDG_CACHE_HOME), empty for a fresh one.
Figures Measure(const QString& program, const QStringList& args, const QString& cache = QString())
{
    Figures f;
    SaverHarness h;
    h.m_strProgram = program;
    if (!cache.isEmpty())
        h.m_env.insert("XDG_CACHE_HOME", cache);
    SaverHarness::XDo({"mousemove", "640", "400"});
    QElapsedTimer clock;
    clock.start();
    h.Start(args);
    while (clock.elapsed() < 60000 && h.IsRunning()) {
        if (NearColour(h.Pixel(640, 400), 0xFF00FF)) {
            f.firstFrameMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            break;
        }
        usleep(5000);
    }
    if (f.firstFrameMs < 0)
        return f;
    SaverHarness::Pause(3000);  // past the start-up work
    const int pid = static_cast<int>(h.Process().processId());
    const long long before = CpuTicks(ProcessTree(pid));
    QElapsedTimer sample;
    sample.start();
    SaverHarness::Pause(kSampleSeconds * 1000);
    const std::vector<int> tree = ProcessTree(pid);
    const long long after = CpuTicks(tree);
    f.cpuPercent = 100.0 * static_cast<double>(after - before) / sysconf(_SC_CLK_TCK) /
                   (static_cast<double>(sample.elapsed()) / 1000.0);
    f.rssMiB = static_cast<double>(MemoryKiB(tree, "Rss:")) / 1024.0;
    f.pssMiB = static_cast<double>(MemoryKiB(tree, "Pss:")) / 1024.0;
    kill(pid, SIGTERM);
    h.WaitForEnd(10000);
    return f;
}

// Runs the saver full screen until it has left its page's loop in cache (a helper renders it
// while the page plays live); false when none came within a minute.
bool LeaveLoop(const QString& saver, const QString& cache)
{
    SaverHarness h;
    h.m_strProgram = saver;
    h.m_env.insert("XDG_CACHE_HOME", cache);
    h.Start({"/s"});
    QElapsedTimer clock;
    clock.start();
    bool stored = false;
    while (!stored && clock.elapsed() < 60000) {
        SaverHarness::Pause(500);
        stored = !QDir(cache + "/glowpane/loops").entryList({"*.glwloop"}, QDir::Files).isEmpty();
    }
    kill(static_cast<int>(h.Process().processId()), SIGTERM);
    h.WaitForEnd(10000);
    return stored;
}

// Runs the saver's set-up (/c) and copies the exported page and movie into folder.
bool ExportPage(const QString& saver, const QString& folder)
{
    SaverHarness h;
    h.m_strProgram = saver;
    h.RunToEnd({"/c"});
    for (const char* name : {"Glowpane.htm", "Glowpane.swf"}) {
        QFile::remove(folder + "/" + name);
        if (!QFile::copy(h.SaverTempFolder() + "/" + name, folder + "/" + name))
            return false;
    }
    return true;
}

void Report(const char* label, std::vector<Figures> runs)
{
    std::sort(runs.begin(), runs.end(),
              [](const Figures& a, const Figures& b) { return a.firstFrameMs < b.firstFrameMs; });
    std::printf("%s\n", label);
    for (const Figures& f : runs)
        std::printf("  first frame %7.0f ms   cpu %5.1f %% of a core   rss %6.1f MiB   pss %6.1f MiB\n",
                    f.firstFrameMs, f.cpuPercent, f.rssMiB, f.pssMiB);
    if (!runs.empty())
        std::printf("  median first frame %.0f ms\n", runs[runs.size() / 2].firstFrameMs);
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir dir;
    QString bare = QString::fromLocal8Bit(qgetenv("GLOW_APP_DIR"));
    if (bare.isEmpty())
        bare = QStringLiteral(GLOW_APP_DIR);
    bare += "/GlowSaver.dat";

    const struct {
        const char* label;
        int movieBytes;
    } kProjects[] = {
        {"full screen 1280x800, small movie", 0},
        {"full screen 1280x800, 10 MB movie", 10 * 1000 * 1000},
    };
    for (const auto& p : kProjects) {
        QByteArray movie = TestMovie::SolidStage(550, 400, 0xFF00FF);
        if (p.movieBytes)
            movie = TestMovie::PaddedTo(movie, p.movieBytes, true);
        const QString project = dir.filePath("project.glw");
        const QString saver = dir.filePath("Glowpane.scr");
        if (!SaverPackage::WriteProject(project, movie) ||
            !SaverPackage::BuildFromFile(bare, saver, project, true)) {
            std::fprintf(stderr, "bench_saver_first_frame: cannot build the screensaver\n");
            return 1;
        }
        // The baseline page: what the saver exports, kept beside it.
        const QString page = dir.filePath("baseline/Glowpane.htm");
        QDir().mkpath(dir.filePath("baseline"));
        const QString viewer = QFileInfo(bare).absolutePath() + "/glow_pageview";
        const bool withBaseline = QFile::exists(viewer) && ExportPage(saver, dir.filePath("baseline"));

        std::vector<Figures> figures, baseline;
        for (int i = 0; i < runs; ++i) {
            figures.push_back(Measure(saver, {"/s"}));
            if (withBaseline)
                baseline.push_back(Measure(viewer, {page, "--fullscreen"}));
        }
        Report(p.label, figures);
        if (withBaseline)
            Report("  baseline: the same page in glow_pageview", baseline);

        // The same saver once its page's loop is stored: the replay, with no browser.
        const QString cache = dir.filePath("cache");
        QDir(cache).removeRecursively();
        if (!LeaveLoop(saver, cache)) {
            std::printf("  (no loop was stored: no warm-cache figures)\n");
            continue;
        }
        std::vector<Figures> warm;
        for (int i = 0; i < runs; ++i)
            warm.push_back(Measure(saver, {"/s"}, cache));
        Report("  from a warm loop cache (replayed)", warm);
    }
    return 0;
}
