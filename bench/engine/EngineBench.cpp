// Benchmarks: BuildPage for a typical and a full record; Load and Save of a 50 MB project.
#include "CProject.h"
#include "RecordText.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Must stay a whole multiple of the 1 MiB chunk that MovieProjectPath writes, or the file comes
// out smaller than the byte counts reported below.
constexpr std::size_t kMovieBytes = 50 * 1024 * 1024;

// A folder for the benchmark's files, removed at the end.
struct BenchFolder {
    std::string path;
    BenchFolder()
    {
        // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string;
        // path is set only when the folder was made.
        std::string pattern = "/tmp/glow-engine-bench.XXXXXX";
        if (::mkdtemp(pattern.data()))
            path = pattern;
    }
    ~BenchFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
};

BenchFolder& Folder()
{
    // Built on the first call and destroyed at normal program exit, so the benchmarks share one
    // folder.
    static BenchFolder folder;
    return folder;
}

// A project whose page has every layer: pictures, a custom movie rectangle and a caption.
void FullProject(CProject& p)
{
    SetNewProjectDefaults(p, "", 96);
    ProjectRecord& r = p.Record();
    // No movie or picture is loaded here: sizes of 1 in the record stand in for them.
    r.movieSize = 1;
    r.backgroundSize = 1;
    r.previewSize = 1;
    SetFieldText(r.backgroundExtension, ".jpg");
    SetFieldText(r.previewExtension, ".gif");
    r.position = 10;
    SetFieldText(r.customLeft, "10%");
    SetFieldText(r.customTop, "5px");
    SetFieldText(r.customWidth, "80%");
    SetFieldText(r.customHeight, "300px");
    r.textPosition = 1;
    r.font.weight = 700;
    r.font.italic = 1;
    SetFieldText(r.caption, std::string(400, 'c'));
}

// The movie file and a saved project holding it, made once.
const std::string& MovieProjectPath()
{
    // The lambda runs on the first call only; benchmarks call this function before their timing
    // loop to keep the set-up out of the figures.
    static const std::string path = [] {
        const std::string movie = Folder().path + "/big.swf";
        std::FILE* f = std::fopen(movie.c_str(), "wb");
        std::string chunk(1024 * 1024, 'm');
        // 52,428,800 / 1,048,576 gives 50 rounds; integer division would drop a remainder.
        for (std::size_t i = 0; i < kMovieBytes / chunk.size(); ++i)
            std::fwrite(chunk.data(), 1, chunk.size(), f);
        // Closing flushes the buffered tail, which LoadMovie needs to find on disk.
        std::fclose(f);
        CProject p;
        SetNewProjectDefaults(p, "", 96);
        p.LoadMovie(movie);
        const std::string project = Folder().path + "/Big.glw";
        p.Save(project);
        return project;
    }();
    return path;
}

void BM_BuildPageNewProject(benchmark::State& state)
{
    CProject p;
    SetNewProjectDefaults(p, "", 96);
    p.Record().movieSize = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(p.BuildPage());
    state.counters["page_bytes"] = p.Record().pageLength;
}
BENCHMARK(BM_BuildPageNewProject);

void BM_BuildPageAllLayers(benchmark::State& state)
{
    CProject p;
    FullProject(p);
    for (auto _ : state)
        benchmark::DoNotOptimize(p.BuildPage());
    state.counters["page_bytes"] = p.Record().pageLength;
}
BENCHMARK(BM_BuildPageAllLayers);

void BM_Load50MB(benchmark::State& state)
{
    const std::string& path = MovieProjectPath();
    for (auto _ : state) {
        // A fresh project for each round, so no load meets data left by the one before; its
        // construction and destruction are timed too.
        CProject p;
        benchmark::DoNotOptimize(p.Load(path));
    }
    // Counts the movie's bytes alone, not the rest of the project file: 10 iterations give
    // 524,288,000.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kMovieBytes);
}
BENCHMARK(BM_Load50MB)->Unit(benchmark::kMillisecond);

void BM_Save50MB(benchmark::State& state)
{
    CProject p;
    p.Load(MovieProjectPath());
    // A separate name keeps the shared Big.glw, which BM_Load50MB reads, from being overwritten.
    const std::string target = Folder().path + "/Saved.glw";
    for (auto _ : state)
        benchmark::DoNotOptimize(p.Save(target));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kMovieBytes);
}
BENCHMARK(BM_Save50MB)->Unit(benchmark::kMillisecond);

void BM_LoadMovie50MB(benchmark::State& state)
{
    // Called for its side effect of writing big.swf, which would be missing if this benchmark ran
    // alone.
    MovieProjectPath();
    const std::string movie = Folder().path + "/big.swf";
    // One project serves all rounds, so from the second on LoadMovie meets a project that has
    // already been through a load.
    CProject p;
    for (auto _ : state)
        benchmark::DoNotOptimize(p.LoadMovie(movie));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kMovieBytes);
}
BENCHMARK(BM_LoadMovie50MB)->Unit(benchmark::kMillisecond);

}  // namespace
