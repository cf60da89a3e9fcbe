// ProgramBuilder: a template copied beside the target, the project and further files appended, renamed into place.
#include "ProgramBuilder.h"

#include "CFileReplacement.h"
#include "CProject.h"
#include "CSelfExe.h"
#include "SafeFileName.h"
#include "ScratchFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ProgramBuilder {

namespace {

// Closes a descriptor when it goes out of scope.
struct FdCloser {
    int fd;
    ~FdCloser()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Copies the open template into the replacement; false with the reason in error.
bool CopyTemplate(int source, CFileReplacement& out, CGlowError& error)
{
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(source, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error.Set(GlowErr::kTemplate, errno);
            return false;
        }
        if (n == 0)
            return true;
        if (!out.Write(buffer.data(), static_cast<std::size_t>(n))) {
            error.Set(GlowErr::kWrite, out.Error());
            return false;
        }
    }
}

}  // namespace

std::string TemporaryProjectFile()
{
    const std::string folder = ScratchFolder::Path();
    return folder.empty() ? std::string() : JoinPath(folder, kTempProjectName);
}

int Build(CProject& project, const std::string& target, const std::string& templatePath,
          const std::vector<std::string>& extraEntries, CGlowError& error)
{
    if (target.empty() || templatePath.empty()) {
        error.Set(target.empty() ? GlowErr::kWrite : GlowErr::kTemplate, ENOENT);
        return 0;
    }
    FdCloser source{::open(templatePath.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat templateStat {};
    if (source.fd < 0 || ::fstat(source.fd, &templateStat) != 0) {
        error.Set(GlowErr::kTemplate, errno);
        return 0;
    }
    if (!S_ISREG(templateStat.st_mode) || templateStat.st_size <= 0) {
        error.Set(GlowErr::kTemplate, S_ISREG(templateStat.st_mode) ? 0 : EISDIR);
        return 0;
    }
    // Replacing the template with a program built from it would lose the template.
    struct stat targetStat {};
    if (::stat(target.c_str(), &targetStat) == 0 && targetStat.st_dev == templateStat.st_dev &&
        targetStat.st_ino == templateStat.st_ino) {
        error.Set(GlowErr::kTemplateIsTarget);
        return 0;
    }

    const std::string projectFile = TemporaryProjectFile();
    if (projectFile.empty()) {
        error.Set(GlowErr::kNoTempFolder, errno);
        return 0;
    }
    if (!project.Save(projectFile)) {
        error = project.GetError();
        return 0;
    }
    struct Unlinker {
        const std::string& path;
        ~Unlinker() { ::unlink(path.c_str()); }
    } removeProject{projectFile};

    CFileReplacement program(target);
    if (!program.Begin(kProgramMode)) {
        error.Set(GlowErr::kWrite, program.Error());
        return 0;
    }
    if (!CopyTemplate(source.fd, program, error))
        return 0;

    {
        CSelfExe package;
        if (!package.Open(program.TemporaryPath(), true)) {
            error.Set(GlowErr::kWrite, package.GetError().SystemError());
            return 0;
        }
        if (package.AppendFile(projectFile, true) == 0) {
            error = package.GetError();
            return 0;
        }
        // An extra file that cannot be read still adds an (empty) entry, which keeps the
        // indexes the program reads; only a write error adds none.
        for (const std::string& entry : extraEntries) {
            const unsigned count = package.GetEntryCount();
            if (package.AppendFile(entry, true) == 0 && package.GetEntryCount() != count + 1) {
                error = package.GetError();
                return 0;
            }
        }
    }
    if (!program.Commit()) {
        error.Set(GlowErr::kWrite, program.Error());
        return 0;
    }
    return 1;
}

}  // namespace ProgramBuilder
