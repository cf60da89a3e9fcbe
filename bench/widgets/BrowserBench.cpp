// glow_bench_browser VIEWER PAGE [RUNS]: starts VIEWER PAGE --fullscreen RUNS times and prints the time
// from process start to the first painted movie frame (a pixel near the screen centre leaving the
// page's background colour), then, on the last run, the CPU share of one core while the movie plays
// and the memory of the process tree (RSS and PSS). The CPU time spent until the first frame is printed
// too: on a shared, busy machine it is steadier than the wall-clock time.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <dirent.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kProbeSize = 160;          // square around the screen centre that the logo covers
constexpr int kColourDistance = 60;      // summed channel difference that counts as a movie pixel
constexpr double kFirstFrameTimeout = 30.0;
constexpr double kSettleSeconds = 3.0;
constexpr double kCpuSeconds = 10.0;

std::vector<pid_t> ProcessTree(pid_t root)
{
    // Children are listed per thread: a helper process may be started by any thread of its parent.
    std::vector<pid_t> tree{root};
    for (size_t i = 0; i < tree.size(); ++i) {
        const std::string tasks = "/proc/" + std::to_string(tree[i]) + "/task";
        DIR* dir = opendir(tasks.c_str());
        if (!dir)
            continue;
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream children(tasks + "/" + entry->d_name + "/children");
            pid_t child;
            while (children >> child)
                tree.push_back(child);
        }
        closedir(dir);
    }
    return tree;
}

long long CpuTicks(const std::vector<pid_t>& tree)
{
    long long total = 0;
    for (pid_t pid : tree) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(line.substr(close + 2));
        std::string field;
        long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14) utime = std::atoll(field.c_str());
            if (i == 15) stime = std::atoll(field.c_str());
        }
        total += utime + stime;
    }
    return total;
}

void Memory(const std::vector<pid_t>& tree, long long& rssKb, long long& pssKb)
{
    rssKb = pssKb = 0;
    for (pid_t pid : tree) {
        std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
        std::string key;
        long long value;
        std::string unit;
        while (rollup >> key) {
            if (key == "Rss:" && rollup >> value >> unit) rssKb += value;
            else if (key == "Pss:" && rollup >> value >> unit) pssKb += value;
        }
    }
}

bool MoviePixelSeen(Display* display, unsigned long background)
{
    const int screen = DefaultScreen(display);
    const int x = DisplayWidth(display, screen) / 2 - kProbeSize / 2;
    const int y = DisplayHeight(display, screen) / 2 - kProbeSize / 2;
    XImage* image = XGetImage(display, RootWindow(display, screen), x, y, kProbeSize, kProbeSize, AllPlanes, ZPixmap);
    if (!image)
        return false;
    bool seen = false;
    const int br = int((background >> 16) & 0xFF), bg = int((background >> 8) & 0xFF), bb = int(background & 0xFF);
    for (int j = 0; j < kProbeSize && !seen; j += 4) {
        for (int i = 0; i < kProbeSize && !seen; i += 4) {
            const unsigned long p = XGetPixel(image, i, j);
            const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            // The page's own colour, the black of the bare screen and the white of an empty view do not count.
            const bool bBackground = std::abs(r - br) + std::abs(g - bg) + std::abs(b - bb) < kColourDistance;
            const bool bWhite = r > 250 && g > 250 && b > 250;
            const bool bBlack = r + g + b < kColourDistance;
            seen = !bBackground && !bWhite && !bBlack;
        }
    }
    XDestroyImage(image);
    return seen;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: glow_bench_browser VIEWER PAGE [RUNS] [BGCOLOR-HEX]\n");
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const unsigned long background = argc > 4 ? std::strtoul(argv[4], nullptr, 16) : 0x000077;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "glow_bench_browser: no X display\n");
        return 1;
    }
    std::vector<double> firstFrames;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            setpgid(0, 0);
            execl(argv[1], argv[1], argv[2], "--fullscreen", static_cast<char*>(nullptr));
            _exit(127);
        }
        double seconds = -1;
        while (true) {
            const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            if (MoviePixelSeen(display, background)) {
                seconds = elapsed;
                // CPU time is what a busy machine cannot inflate: it bounds the start on an idle one.
                const double cpu = double(CpuTicks(ProcessTree(pid))) / double(sysconf(_SC_CLK_TCK));
                std::printf("run %d: cpu time of the process tree until then %.2f s\n", run + 1, cpu);
                break;
            }
            if (elapsed > kFirstFrameTimeout || waitpid(pid, nullptr, WNOHANG) == pid)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        firstFrames.push_back(seconds);
        std::printf("run %d: first movie frame %.3f s\n", run + 1, seconds);
        std::fflush(stdout);
        if (run == runs - 1 && seconds > 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds));
            const std::vector<pid_t> tree = ProcessTree(pid);
            std::vector<long long> each;
            for (pid_t p : tree)
                each.push_back(CpuTicks({p}));
            const long long before = CpuTicks(tree);
            std::this_thread::sleep_for(std::chrono::duration<double>(kCpuSeconds));
            const long long after = CpuTicks(ProcessTree(pid));
            for (size_t i = 0; i < tree.size(); ++i) {
                std::ifstream cmdline("/proc/" + std::to_string(tree[i]) + "/cmdline");
                std::string name;
                std::getline(cmdline, name, '\0');
                std::string type;
                std::string arg;
                while (std::getline(cmdline, arg, '\0'))
                    if (arg.rfind("--type=", 0) == 0)
                        type = arg;
                long long r = 0, ps = 0;
                Memory({tree[i]}, r, ps);
                std::printf("  process %d %s %s: cpu %.1f %%, PSS %.0f MiB\n", tree[i], name.substr(name.rfind('/') + 1).c_str(),
                            type.c_str(), 100.0 * double(CpuTicks({tree[i]}) - each[i]) / double(sysconf(_SC_CLK_TCK)) / kCpuSeconds,
                            ps / 1024.0);
            }
            long long rss = 0, pss = 0;
            Memory(ProcessTree(pid), rss, pss);
            const double cpu = 100.0 * double(after - before) / double(sysconf(_SC_CLK_TCK)) / kCpuSeconds;
            std::printf("processes: %zu\n", ProcessTree(pid).size());
            std::printf("cpu while playing: %.1f %% of one core\n", cpu);
            std::printf("memory of the process tree: RSS %.0f MiB, PSS %.0f MiB\n", rss / 1024.0, pss / 1024.0);
        }
        kill(-pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    std::vector<double> sorted = firstFrames;
    std::sort(sorted.begin(), sorted.end());
    std::printf("first movie frame: min %.3f s, median %.3f s, max %.3f s\n", sorted.front(),
                sorted[sorted.size() / 2], sorted.back());
    XCloseDisplay(display);
    return 0;
}
