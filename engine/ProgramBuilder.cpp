// ProgramBuilder: a template copied to the target, the project and further files appended as a package.
#include "ProgramBuilder.h"

#include "CProject.h"
#include "CSelfExe.h"
#include "Environment.h"
#include "FileOutput.h"
#include "SafeFileName.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <stdexcept>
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

// Reads exactly size bytes from fd into a zero-filled buffer; false on allocation or read failure.
bool ReadWhole(int fd, std::size_t size, std::vector<std::uint8_t>& bytes)
{
    try {
        bytes.assign(size, 0);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, bytes.data() + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string TemporaryProjectFile()
{
    const std::string temp = GetEnvironment().GetTempFolder();
    if (temp.empty())
        return {};
    const std::string folder = JoinPath(temp, kTempSubfolder);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return {};
    return JoinPath(folder, kTempProjectName);
}

int Build(CProject& project, const std::string& target, const std::string& templatePath,
          const std::vector<std::string>& extraEntries)
{
    if (target.empty() || templatePath.empty())
        return 0;
    FdCloser source{::open(templatePath.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat templateStat {};
    if (source.fd < 0 || ::fstat(source.fd, &templateStat) != 0 || !S_ISREG(templateStat.st_mode))
        return 0;
    // Truncating the target would destroy a template that is the same file.
    struct stat targetStat {};
    if (::stat(target.c_str(), &targetStat) == 0 && targetStat.st_dev == templateStat.st_dev &&
        targetStat.st_ino == templateStat.st_ino)
        return 0;

    FdCloser out{::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kProgramMode)};
    if (out.fd < 0 && errno == ETXTBSY && ::unlink(target.c_str()) == 0) {
        // The target is running (a screensaver shown in a preview): it keeps its old file and
        // the new program gets a new one under the same name.
        out.fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kProgramMode);
    }
    if (out.fd < 0)
        return 0;
    // The umask must not keep the copy from starting as a program.
    if (::fchmod(out.fd, kProgramMode) != 0)
        return 0;

    if (templateStat.st_size <= 0)
        return 0;
    std::vector<std::uint8_t> bytes;
    if (!ReadWhole(source.fd, static_cast<std::size_t>(templateStat.st_size), bytes))
        return 0;

    const std::string projectFile = TemporaryProjectFile();
    if (projectFile.empty() || !project.Save(projectFile))
        return 0;

    const bool copied = FileOutput::WriteAll(out.fd, bytes.data(), bytes.size());
    const int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0 || !copied) {
        ::unlink(projectFile.c_str());
        return 0;
    }
    bytes = {};

    int result = 0;
    CSelfExe package;
    if (package.Open(target, true)) {
        // A source that cannot be read still adds an (empty) entry; only a write error adds none.
        const unsigned before = package.GetEntryCount();
        package.AppendFile(projectFile, true);
        for (const std::string& entry : extraEntries)
            package.AppendFile(entry, true);
        result = package.GetEntryCount() == before + 1 + extraEntries.size() ? 1 : 0;
    }
    ::unlink(projectFile.c_str());
    package.Close();
    return result;
}

}  // namespace ProgramBuilder
