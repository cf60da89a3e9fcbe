// Fuzz target: any bytes as a project file — Load must stay inside the file, and whatever
// loads must give a page inside its buffer.
#include "CProject.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// One temporary file for the whole run, removed at exit.
const std::string& InputPath()
{
    static const std::string path = [] {
        std::string pattern = "/tmp/glow-fuzz-load.XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            std::abort();
        ::close(fd);
        std::atexit([] { ::unlink(InputPath().c_str()); });
        return pattern;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = InputPath();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);

    CProject project;
    const int loaded = project.Load(path);
    if (loaded) {
        const ProjectRecord& r = project.Record();
        // The blobs read are exactly as large as the record says.
        if (project.HasMovie() && project.GetMovie().size() != static_cast<std::size_t>(r.movieSize))
            std::abort();
        if (project.HasBackgroundPicture() && project.GetBackgroundPicture().size() != static_cast<std::size_t>(r.backgroundSize))
            std::abort();
    }
    if (project.BuildPage() != 1)
        std::abort();
    const std::string page = project.GetPage();
    if (page.size() != static_cast<std::size_t>(project.Record().pageLength) || page.size() > 65534)
        std::abort();
    return 0;
}
