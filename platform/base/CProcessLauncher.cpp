// CProcessLauncher: programs started on their own (fork, setsid, exec) or waited for (QProcess),
// and a PATH lookup made at call time.
#include "CProcessLauncher.h"

#include "CPlatformFolders.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Closes every descriptor from first on but keep: close_range where the kernel has it, else one
// by one up to the limit. Only calls that are safe between fork and exec.
void CloseDescriptorsFrom(int first, int keep)
{
    if ((keep <= first || ::close_range(unsigned(first), unsigned(keep - 1), 0) == 0)
        && ::close_range(unsigned(keep < first ? first : keep + 1), ~0U, 0) == 0)
        return;
    const long limit = ::sysconf(_SC_OPEN_MAX);
    for (int fd = first; fd < (limit > 0 && limit < 65536 ? int(limit) : 65536); ++fd)
        if (fd != keep)
            ::close(fd);
}

// The programs' log, opened for appending (and emptied first once it outgrew kMaxLogSize), or
// /dev/null when it cannot be; -1 when neither opens.
int OpenLog()
{
    const QString cache = CPlatformFolders::CacheHome();
    if (!cache.isEmpty() && CPlatformFolders::MakePath(cache + QStringLiteral("/glowpane"))) {
        const QByteArray path = QFile::encodeName(cache + QStringLiteral("/glowpane/")
                                                  + QLatin1String(CProcessLauncher::kLogName));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            if (st.st_size > CProcessLauncher::kMaxLogSize) {
                [[maybe_unused]] const int emptied = ::ftruncate(fd, 0);  // else it only grows on
            }
            return fd;
        }
        if (fd >= 0)
            ::close(fd);
    }
    return ::open("/dev/null", O_WRONLY | O_CLOEXEC);
}

// In the program's process, before exec: standard input on /dev/null, standard output and error
// on log, the signals as a new program expects them, and no descriptor but the exec report.
void PrepareChild(const char* folder, int log, int report)
{
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0)
        ::dup2(null, STDIN_FILENO);
    if (log < 0)
        log = null;
    if (log >= 0) {
        ::dup2(log, STDOUT_FILENO);
        ::dup2(log, STDERR_FILENO);
    }
    CloseDescriptorsFrom(STDERR_FILENO + 1, report);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &standard, nullptr);  // fails harmlessly for SIGKILL, SIGSTOP
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (folder && ::chdir(folder) != 0) {
        const int error = errno;
        [[maybe_unused]] const ssize_t n = ::write(report, &error, sizeof error);
        ::_exit(127);
    }
}

}  // namespace

CProcessLauncher::~CProcessLauncher() = default;

// The program runs in a session of its own, as the child of a child that ends at once (so no one
// has to wait for it), with nothing of ours: /dev/null for its input, the programs' log for its
// output, and none of our descriptors. Whoever reads our output (a pipe in $(...), tee)
// therefore sees its end when we end, not when the program does. Whether exec worked comes back
// over a close-on-exec pipe.
bool CProcessLauncher::StartDetached(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    const QString path = program.contains(QLatin1Char('/')) ? QFileInfo(program).absoluteFilePath()
                                                            : FindProgram(program);
    if (path.isEmpty())
        return false;
    const QByteArray file = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(workingFolder);
    std::vector<QByteArray> texts{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    const int log = OpenLog();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild != 0)
            ::_exit(grandchild < 0 ? 1 : 0);
        PrepareChild(folder.isEmpty() ? nullptr : folder.constData(), log, report[1]);
        ::execv(file.constData(), argv.data());
        const int error = errno;
        [[maybe_unused]] const ssize_t n = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    if (log >= 0)
        ::close(log);
    if (child < 0) {
        ::close(report[0]);
        return false;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    int error = 0;
    ssize_t got;
    do
        got = ::read(report[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    ::close(report[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
}

bool CProcessLauncher::Run(const QString& program, const QStringList& arguments, int timeoutMs, QByteArray* output)
{
    if (FindProgram(program).isEmpty())
        return false;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString CProcessLauncher::FindProgram(const QString& name) const { return QStandardPaths::findExecutable(name); }
