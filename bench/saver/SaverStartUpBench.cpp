// The screensaver's own start-up: unpacking entry 0, loading the project, exporting the page,
// for a project with a 10 MB movie, beside the same set-up on the bare template (no package).
//
// Each start is timed on a calm system: dirty pages of the previous iteration are written
// back first (untimed), as one start of the saver meets them. The temporary folder lies on
// the disk ("Disk") or, as $XDG_RUNTIME_DIR does in a desktop session, on tmpfs ("Tmpfs",
// when /dev/shm exists).
#include "CSaverStartUp.h"
#include "CSelfExe.h"
#include "Environment.h"
#include "SaverHarness.h"
#include "TestMovie.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {
constexpr int kMovieBytes = 10 * 1000 * 1000;

// Points the private temporary folder at a folder of the benchmark.
class BenchEnvironment : public CEnvironment {
public:
    std::string m_strTemp;
    std::string GetTempFolder() const override { return m_strTemp; }
};

struct Fixture {
    QTemporaryDir dir;
    QTemporaryDir tmpfs{QStringLiteral("/dev/shm/glowsaver-bench-XXXXXX")};
    BenchEnvironment env;
    std::string diskTemp, tmpfsTemp;
    QString bare, compressed, raw;

    Fixture()
    {
        diskTemp = dir.filePath("tmp").toStdString();
        QDir().mkpath(dir.filePath("tmp"));
        if (tmpfs.isValid())
            tmpfsTemp = tmpfs.path().toStdString();
        env.m_strTemp = diskTemp;
        SetEnvironment(&env);
        bare = QString::fromLocal8Bit(qgetenv("GLOW_APP_DIR"));
        if (bare.isEmpty())
            bare = QStringLiteral(GLOW_APP_DIR);
        bare += QStringLiteral("/GlowSaver.dat");
        const QString project = dir.filePath("project.glw");
        const QByteArray movie =
            TestMovie::PaddedTo(TestMovie::SolidStage(550, 400, 0xFF00FF), kMovieBytes, true);
        if (!SaverPackage::WriteProject(project, movie))
            throw std::runtime_error("cannot write the project");
        compressed = dir.filePath("compressed.scr");
        raw = dir.filePath("raw.scr");
        if (!SaverPackage::BuildFromFile(bare, compressed, project, true) ||
            !SaverPackage::BuildFromFile(bare, raw, project, false))
            throw std::runtime_error("cannot build the screensavers (is GlowSaver.dat built?)");
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void Run(benchmark::State& state, const QString& program, bool expectLoaded, bool onTmpfs = false)
{
    Fixture& f = Shared();
    if (onTmpfs && f.tmpfsTemp.empty()) {
        state.SkipWithError("no /dev/shm");
        return;
    }
    f.env.m_strTemp = onTmpfs ? f.tmpfsTemp : f.diskTemp;
    const std::string path = program.toStdString();
    for (auto _ : state) {
        state.PauseTiming();
        sync();
        state.ResumeTiming();
        CSaverStartUp startUp;
        startUp.Run(path);
        if (startUp.m_bLoaded != expectLoaded)
            state.SkipWithError("unexpected result of the set-up");
        benchmark::DoNotOptimize(startUp.m_bLoaded);
    }
    f.env.m_strTemp = f.diskTemp;
}

void BM_StartUpBareTemplateDisk(benchmark::State& state) { Run(state, Shared().bare, false); }
void BM_StartUp10MBMovieCompressedDisk(benchmark::State& state) { Run(state, Shared().compressed, true); }
void BM_StartUp10MBMovieRawDisk(benchmark::State& state) { Run(state, Shared().raw, true); }
void BM_StartUpBareTemplateTmpfs(benchmark::State& state) { Run(state, Shared().bare, false, true); }
void BM_StartUp10MBMovieCompressedTmpfs(benchmark::State& state)
{
    Run(state, Shared().compressed, true, true);
}

// The three steps on their own, for the compressed copy.
void BM_Step1ExtractEntry(benchmark::State& state)
{
    const std::string target = Shared().env.m_strTemp + "/GlowSS.tmp";
    for (auto _ : state) {
        CSelfExe package;
        package.Open(Shared().compressed.toStdString(), false);
        benchmark::DoNotOptimize(package.ExtractEntry(0, target));
    }
}

void BM_Step2Load(benchmark::State& state)
{
    const std::string source = Shared().env.m_strTemp + "/GlowSS.tmp";
    {
        CSelfExe package;
        package.Open(Shared().compressed.toStdString(), false);
        package.ExtractEntry(0, source);
    }
    for (auto _ : state) {
        CProject project;
        benchmark::DoNotOptimize(project.Load(source));
    }
}

void BM_Step3Export(benchmark::State& state)
{
    const std::string source = Shared().env.m_strTemp + "/GlowSS.tmp";
    {
        CSelfExe package;
        package.Open(Shared().compressed.toStdString(), false);
        package.ExtractEntry(0, source);
    }
    CProject project;
    project.Load(source);
    const std::string folder = Shared().env.m_strTemp + "/Glowpane";
    QDir().mkpath(QString::fromStdString(folder));
    for (auto _ : state)
        benchmark::DoNotOptimize(project.Export(folder, "Glowpane"));
}
}  // namespace

BENCHMARK(BM_StartUpBareTemplateDisk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUp10MBMovieCompressedDisk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUp10MBMovieRawDisk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpBareTemplateTmpfs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUp10MBMovieCompressedTmpfs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step1ExtractEntry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step2Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step3Export)->Unit(benchmark::kMillisecond);
