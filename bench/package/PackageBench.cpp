// Package benchmark: append and read back a 50 MB entry, raw and compressed, beside Info-ZIP
// `zip -j` and `unzip -p` on the same file in the same run; prints times, throughput and ratios.
//
// usage: bench_package [DATA_FILE] [--repeat N]
// Without DATA_FILE the data are the first 50 MiB of the system's shared libraries (machine code
// and tables, like the programs a package carries). Each figure is the best of N runs (default 3),
// the runs of ours and Info-ZIP's interleaved so that a busy machine slows both alike. Both the
// elapsed time and the processor time (user + system) are given; on a machine shared with other
// work the processor time is the steadier figure, and the ratios are given for both.
#include "CSelfExe.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t kDataSize = 50u << 20;

extern "C" char** environ;

// Elapsed and processor seconds of one operation.
struct Time {
    double wall = 0, cpu = 0;
};

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

double ProcessorSeconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

void MakeData(const fs::path& target)
{
    std::vector<fs::path> libraries;
    for (const auto& item : fs::directory_iterator("/usr/lib/x86_64-linux-gnu"))
        if (item.is_regular_file() && item.path().filename().string().find(".so.") != std::string::npos)
            libraries.push_back(item.path());
    std::sort(libraries.begin(), libraries.end());
    std::ofstream out(target, std::ios::binary);
    size_t written = 0;
    std::vector<char> chunk(1 << 20);
    for (const fs::path& library : libraries) {
        std::ifstream in(library, std::ios::binary);
        while (written < kDataSize && in.read(chunk.data(), std::streamsize(chunk.size())).gcount() > 0) {
            const size_t n = std::min(size_t(in.gcount()), kDataSize - written);
            out.write(chunk.data(), std::streamsize(n));
            written += n;
        }
        if (written == kDataSize)
            break;
    }
}

struct Figure {
    const char* name;
    Time best{std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    void Add(const Time& t)
    {
        best.wall = std::min(best.wall, t.wall);
        best.cpu = std::min(best.cpu, t.cpu);
    }
};

// Makes a fresh package host and appends the data; returns the seconds taken.
Time Append(const fs::path& package, const fs::path& data, bool compress, unsigned& stored)
{
    fs::copy_file("/proc/self/exe", package, fs::copy_options::overwrite_existing);
    const double wall = Now(), cpu = ProcessorSeconds();
    CSelfExe writer;
    writer.Open(package, true);
    stored = writer.AppendFile(data, compress);
    writer.Close();
    return {Now() - wall, ProcessorSeconds() - cpu};
}

Time Read(const fs::path& package, size_t expected)
{
    const double wall = Now(), cpu = ProcessorSeconds();
    CSelfExe reader;
    std::vector<uint8_t> content;
    reader.Open(package, false);
    if (reader.ReadEntry(0, content) != expected) {
        std::cerr << "bench_package: reading back " << package << " failed\n";
        std::exit(1);
    }
    return {Now() - wall, ProcessorSeconds() - cpu};
}

// Runs a shell command; its time is the shell's and the command's together.
Time Shell(const std::string& command)
{
    const double wall = Now();
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t child;
    int status = 0;
    rusage usage{};
    if (posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0 ||
        wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "bench_package: failed: " << command << '\n';
        std::exit(1);
    }
    return {Now() - wall, Seconds(usage.ru_utime) + Seconds(usage.ru_stime)};
}

}  // namespace

int main(int argc, char** argv)
{
    int repeat = 3;
    std::string given;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--repeat" && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else
            given = arg;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/glow-bench-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return 1;
    const fs::path dir = pattern;
    const fs::path data = dir / "selfexe.se";  // the member name zip -j gives it
    if (given.empty())
        MakeData(data);
    else
        fs::copy_file(given, data);
    const size_t size = fs::file_size(data);
    const std::string zipArchive = (dir / "infozip.zip").string();
    const std::string q = "'";

    Figure appendRaw{"append raw"}, appendCompressed{"append compressed"}, zip{"zip -j -6"};
    Figure readRaw{"read raw"}, readCompressed{"read compressed"}, unzip{"unzip -p"};
    unsigned storedRaw = 0, storedCompressed = 0;
    for (int run = 0; run < repeat; ++run) {
        fs::remove(zipArchive);
        zip.Add(Shell("zip -q -j -6 " + q + zipArchive + q + " " + q + data.string() + q));
        appendCompressed.Add(Append(dir / "compressed", data, true, storedCompressed));
        appendRaw.Add(Append(dir / "raw", data, false, storedRaw));
        unzip.Add(Shell("unzip -p " + q + zipArchive + q + " selfexe.se > /dev/null"));
        readCompressed.Add(Read(dir / "compressed", size));
        readRaw.Add(Read(dir / "raw", size));
    }

    const double mb = double(size) / 1e6;
    std::printf("data: %s, %zu bytes; best of %d runs\n", given.empty() ? "system libraries" : given.c_str(), size, repeat);
    std::printf("  %-18s %9s %10s %9s %10s\n", "", "elapsed", "", "processor", "");
    for (const Figure* f : {&appendRaw, &appendCompressed, &zip, &readRaw, &readCompressed, &unzip})
        std::printf("  %-18s %7.3f s %6.1f MB/s %7.3f s %6.1f MB/s\n", f->name, f->best.wall, mb / f->best.wall,
                    f->best.cpu, mb / f->best.cpu);
    const uintmax_t zipSize = fs::file_size(zipArchive);
    std::printf("  sizes: compressed entry %u bytes, zip -6 archive %ju bytes (%.4f)\n", storedCompressed, zipSize,
                double(storedCompressed) / double(zipSize));
    std::printf("ratio build, Info-ZIP time / ours:     elapsed %.2f, processor %.2f\n",
                zip.best.wall / appendCompressed.best.wall, zip.best.cpu / appendCompressed.best.cpu);
    std::printf("ratio read back, Info-ZIP time / ours: elapsed %.2f, processor %.2f\n",
                unzip.best.wall / readCompressed.best.wall, unzip.best.cpu / readCompressed.best.cpu);
    fs::remove_all(dir);
    return 0;
}
