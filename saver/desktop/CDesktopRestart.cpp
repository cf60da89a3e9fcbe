// CDesktopRestart: the bridge, the exec with the channel kept open, and the state handed on.
#include "CDesktopRestart.h"

#include "CSingleInstance.h"
#include "ProgramFile.h"
#include "SaverLog.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Set by the desktop that starts over, read and removed by the start it makes.
const char kBridgeVariable[] = "GLOWPANE_DESKTOP_BRIDGE";    // the pipe the bridge says "shown" on
// Handed over only by Exec, never together with the bridge variable: TheInheritance looks at this
// one only when the bridge variable is empty.
const char kRestartVariable[] = "GLOWPANE_DESKTOP_RESTART";  // "LOCK-FD SOCKET-FD BRIDGE-PID"
const char kStateVariable[] = "GLOWPANE_DESKTOP_STATE";      // CDesktopRestart::State as JSON
const char kShownByte = 'r';
// Reap looks every 100 ms and at most 50 times, so a bridge gets about 5 seconds to end on SIGTERM
// before SIGKILL.
constexpr int kReapPollMs = 100;
constexpr int kReapTries = 50;
bool g_bOverlap = false;  // another image of the desktop shows

// What the environment told this start. state is set exactly when role is not First, and the
// descriptors and the pid stay -1 unless their role needs them.
struct Inheritance {
    CDesktopRestart::Role role = CDesktopRestart::Role::First;
    std::optional<CDesktopRestart::State> state;
    int readyFd = -1;  // the bridge's
    int lockFd = -1;   // the desktop's that started over
    qintptr serverFd = -1;
    pid_t bridge = -1;
    QProcessEnvironment environment;  // as this start found it, for the next one
};

// Descriptor numbers come as text from the environment, so each is checked before use: the
// standard streams and out-of-range numbers are refused, and F_GETFD fails with -1 on a number
// that is not open.
bool IsOpen(long long fd)
{
    return fd > STDERR_FILENO && fd < 65536 && ::fcntl(int(fd), F_GETFD) != -1;
}

QByteArray Encode(const CDesktopRestart::State& state)
{
    QJsonObject screens;
    for (auto it = state.ownPages.begin(); it != state.ownPages.end(); ++it)
        screens.insert(it.key(), it.value());
    QJsonArray paused;
    for (const QString& name : state.pausedScreens)
        paused.append(name);
    // Frames go in as qint64, since QJsonValue has no constructor that takes uint32_t
    // unambiguously.
    QJsonObject frames;
    for (auto it = state.frames.begin(); it != state.frames.end(); ++it)
        frames.insert(it.key(), qint64(it.value()));
    const QJsonObject object{{QStringLiteral("page"), state.pageForAll},
                             {QStringLiteral("frames"), frames},
                             {QStringLiteral("framesAt"), state.framesAtMs},
                             {QStringLiteral("screens"), screens},
                             {QStringLiteral("paused"), state.paused},
                             {QStringLiteral("pausedScreens"), paused}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Empty or malformed text, or JSON that is not an object, gives nullopt, which makes this a first
// start. Inside an object a missing key is no error: it reads as an empty string, 0, false or an
// empty set.
std::optional<CDesktopRestart::State> Decode(const QByteArray& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    CDesktopRestart::State state;
    state.pageForAll = object.value(QStringLiteral("page")).toString();
    const QJsonObject screens = object.value(QStringLiteral("screens")).toObject();
    for (auto it = screens.begin(); it != screens.end(); ++it)
        state.ownPages.insert(it.key(), it.value().toString());
    const QJsonObject frames = object.value(QStringLiteral("frames")).toObject();
    // The clamp comes before the narrowing, so -5 becomes 0 instead of wrapping round to a huge
    // frame number.
    for (auto it = frames.begin(); it != frames.end(); ++it)
        state.frames.insert(it.key(), uint32_t(std::clamp<qint64>(it.value().toInteger(), 0, UINT32_MAX)));
    state.framesAtMs = object.value(QStringLiteral("framesAt")).toInteger();
    state.paused = object.value(QStringLiteral("paused")).toBool();
    for (const QJsonValue& name : object.value(QStringLiteral("pausedScreens")).toArray())
        state.pausedScreens.insert(name.toString());
    return state;
}

// The first call does the reading and every later one returns the same object. It has to come
// before another program is started, or that program would inherit the three variables.
const Inheritance& TheInheritance()
{
    static const Inheritance inheritance = [] {
        Inheritance found;
        const QByteArray bridge = qgetenv(kBridgeVariable);
        const QByteArray restart = qgetenv(kRestartVariable);
        const QByteArray state = qgetenv(kStateVariable);
        for (const char* name : {kBridgeVariable, kRestartVariable, kStateVariable})
            qunsetenv(name);
        // Taken after the variables are removed: Begin and Exec build on this copy, so each adds
        // only its own and no stale value reaches the next image.
        found.environment = QProcessEnvironment::systemEnvironment();
        found.state = Decode(state);
        if (!found.state)
            return found;
        bool ok = false;
        const QList<QByteArray> fields = restart.split(' ');
        if (!bridge.isEmpty()) {
            const long long fd = bridge.toLongLong(&ok);
            // A bridge whose pipe is not open falls back to First. With a valid one, close-on-exec
            // is set again, because the descriptor had to be inheritable to get here and should go
            // no further.
            if (ok && IsOpen(fd)) {
                found.role = CDesktopRestart::Role::Bridge;
                found.readyFd = int(fd);
                ::fcntl(found.readyFd, F_SETFD, FD_CLOEXEC);
            }
        } else if (fields.size() == 3) {
            bool ok1 = false, ok2 = false, ok3 = false;
            const long long lock = fields[0].toLongLong(&ok1);
            const long long server = fields[1].toLongLong(&ok2);
            const long long pid = fields[2].toLongLong(&ok3);
            // All three fields have to hold or none is used. A pid of 1 or less is refused because
            // it is later passed to kill, where 0 and negative values address whole process
            // groups.
            if (ok1 && ok2 && ok3 && IsOpen(lock) && IsOpen(server) && pid > 1) {
                found.role = CDesktopRestart::Role::StartedOver;
                found.lockFd = int(lock);
                found.serverFd = qintptr(server);
                found.bridge = pid_t(pid);
            }
        }
        // Keeps Inherited() null for a first start, even when a state could be read but the
        // descriptors with it were unusable.
        if (found.role == CDesktopRestart::Role::First)
            found.state.reset();
        return found;
    }();
    return inheritance;
}

// This program again as "--desktop [PAGE]", with environment: a new process (bridge set) or
// this one (exec). Returns only when it could not.
int Start(const QString& page, const QProcessEnvironment& environment, pid_t* bridge)
{
    const std::string program = ProgramFile();
    if (program.empty())
        return ENOENT;
    std::vector<std::string> arguments{QCoreApplication::arguments().value(0, QString::fromStdString(program)).toStdString(),
                                       "--desktop"};
    if (!page.isEmpty())
        arguments.push_back(page.toLocal8Bit().toStdString());
    std::vector<std::string> variables;
    for (const QString& variable : environment.toStringList())
        variables.push_back(variable.toLocal8Bit().toStdString());
    // The pointers are collected only once both string vectors are complete; a later push_back
    // could move the strings and leave pointers dangling. execve and posix_spawn need the closing
    // nullptr in each array.
    std::vector<char*> argv, envp;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    // A successful exec discards whatever stdio still buffers, so it is written out first.
    std::fflush(nullptr);
    if (!bridge) {
        ::execve(program.c_str(), argv.data(), envp.data());
        return errno;
    }
    // The bridge starts with no signal blocked or caught, as from a shell.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // posix_spawn returns its error number instead of setting errno, so both ways through Start
    // give the caller a plain error code, 0 for a started bridge.
    const int error = ::posix_spawn(bridge, program.c_str(), nullptr, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    return error;
}

// Reaps the ended bridge without holding up the event loop; a bridge that does not end is killed.
void Reap(pid_t bridge, int triesLeft)
{
    // WNOHANG gives 0 only while the child still runs; its pid means it has been reaped, and -1
    // that there is nothing to wait for. A desktop that started over can reap the bridge too,
    // since exec keeps the process id and with it the children.
    if (::waitpid(bridge, nullptr, WNOHANG) != 0)
        return;  // ended, or not our child
    if (triesLeft <= 0) {
        ::kill(bridge, SIGKILL);
        ::waitpid(bridge, nullptr, 0);
        return;
    }
    QTimer::singleShot(kReapPollMs, qApp, [bridge, triesLeft] { Reap(bridge, triesLeft - 1); });
}

}  // namespace

CDesktopRestart::CDesktopRestart()
{
    g_bOverlap = ThisRole() != Role::First;
    m_wait.setSingleShot(true);
    connect(&m_wait, &QTimer::timeout, this, [this] { Fail(QStringLiteral("the bridge did not show in time")); });
    if (ThisRole() == Role::Bridge) {
        // The bridge ends with the desktop that started it, whatever happens to it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The death signal only covers a parent that ends after prctl. If the parent was gone
        // before, the bridge already belongs to process 1 and ends itself here.
        if (::getppid() == 1)
            ::raise(SIGTERM);
        QTimer::singleShot(kBridgeLifeMs, qApp, [] { QCoreApplication::exit(0); });
    } else if (ThisRole() == Role::StartedOver) {
        // Panes that never show all (a loop that no longer reads) end the bridge all the same.
        QTimer::singleShot(kBridgeWaitMs, this, [this] { Shown(); });
    }
}

CDesktopRestart::~CDesktopRestart()
{
    // A desktop that started over never sets m_bridge for the bridge it was handed, so the pid is
    // fetched here if Shown has not ended that bridge yet.
    if (ThisRole() == Role::StartedOver && !m_bBridgeEnded)
        m_bridge = TheInheritance().bridge;  // ended before it showed
    if (m_bridge > 0) {
        ::kill(m_bridge, SIGTERM);
        ::waitpid(m_bridge, nullptr, 0);
    }
    if (m_nReadyFd >= 0)
        ::close(m_nReadyFd);
}

qint64 CDesktopRestart::NowMs()
{
    // Whole milliseconds, the rest cut off: 12 s and 345678901 ns give 12345.
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The result may lie past the end of the loop, as the loop's length is not known here. Example:
// frame 120 recorded 2000 ms ago at 30 frames a second gives 120 + 60 = 180, and a paused screen
// stays at 120.
uint32_t CDesktopRestart::ReplayStart(const QString& screen, double frameRate)
{
    static QSet<QString> taken;
    const State* state = Inherited();
    if (!state || !state->frames.contains(screen) || taken.contains(screen))
        return 0;
    taken.insert(screen);
    const bool paused = state->paused || state->pausedScreens.contains(screen);
    // The clamp keeps a wrong or very old time stamp from moving the replay by more than
    // kBridgeLifeMs, or backwards.
    const qint64 elapsedMs = paused ? 0 : std::clamp<qint64>(NowMs() - state->framesAtMs, 0, kBridgeLifeMs);
    return state->frames.value(screen) + uint32_t(std::lround(elapsedMs * frameRate / 1000.0));
}

bool CDesktopRestart::Overlaps()
{
    return g_bOverlap;
}

CDesktopRestart::Role CDesktopRestart::ThisRole()
{
    return TheInheritance().role;
}

const CDesktopRestart::State* CDesktopRestart::Inherited()
{
    const Inheritance& inheritance = TheInheritance();
    return inheritance.state ? &*inheritance.state : nullptr;
}

bool CDesktopRestart::AdoptChannel(CSingleInstance& instance)
{
    const Inheritance& inheritance = TheInheritance();
    // The role is tested first, so Adopt is never called with the -1 descriptors of the other
    // roles.
    return inheritance.role == Role::StartedOver && instance.Adopt(inheritance.lockFd, inheritance.serverFd);
}

// Returns as soon as the bridge is spawned; the rest follows from the event loop, in BridgeSpoke
// or the timeout. instance and whatever state refers to must live until the exec or Failed.
bool CDesktopRestart::Begin(CSingleInstance& instance, std::function<State()> state)
{
    if (ThisRole() == Role::Bridge || m_bridge > 0 || !instance.KeepOverExec(false))
        return false;
    int pipe[2];
    // Both ends start as close-on-exec, then the write end alone is opened up for the bridge. This
    // process closes its own copy after the spawn, so that a bridge that dies leaves no writer and
    // the read sees end of file.
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return false;
    ::fcntl(pipe[1], F_SETFD, 0);
    QProcessEnvironment environment = TheInheritance().environment;
    const State now = state();
    environment.insert(QLatin1String(kBridgeVariable), QString::number(pipe[1]));
    environment.insert(QLatin1String(kStateVariable), QString::fromUtf8(Encode(now)));
    pid_t bridge = -1;
    const int error = Start(now.pageForAll, environment, &bridge);
    ::close(pipe[1]);
    if (error != 0) {
        ::close(pipe[0]);
        SaverLog(QStringLiteral("cannot start over in replay form: %1").arg(QString::fromLocal8Bit(std::strerror(error))));
        return false;
    }
    SaverLog(QStringLiteral("starting over in replay form; a bridge shows the screens meanwhile"));
    m_pInstance = &instance;
    m_state = std::move(state);
    m_bridge = bridge;
    m_nReadyFd = pipe[0];
    m_pReady = new QSocketNotifier(m_nReadyFd, QSocketNotifier::Read, this);
    connect(m_pReady, &QSocketNotifier::activated, this, &CDesktopRestart::BridgeSpoke);
    m_wait.start(kBridgeWaitMs);
    g_bOverlap = true;
    return true;
}

void CDesktopRestart::BridgeSpoke()
{
    // End of file (n is 0), another byte or a real read error all count as a bridge that failed.
    // After EINTR or EAGAIN the notifier simply fires again.
    char byte = 0;
    const ssize_t n = ::read(m_nReadyFd, &byte, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (n == 1 && byte == kShownByte)
        Exec();
    else
        Fail(QStringLiteral("the bridge ended before it showed"));
}

void CDesktopRestart::Exec()
{
    int lockFd = -1;
    qintptr serverFd = -1;
    if (!m_pInstance->KeepOverExec(true, &lockFd, &serverFd)) {
        Fail(QStringLiteral("the control channel no longer listens"));
        return;
    }
    // Asked afresh, since pages, pauses and frames may have changed while the bridge was coming
    // up.
    const State now = m_state();
    QProcessEnvironment environment = TheInheritance().environment;
    // For example "7 9 4242", the three fields TheInheritance splits at the spaces.
    environment.insert(QLatin1String(kRestartVariable), QStringLiteral("%1 %2 %3").arg(lockFd).arg(serverFd).arg(m_bridge));
    environment.insert(QLatin1String(kStateVariable), QString::fromUtf8(Encode(now)));
    const int error = Start(now.pageForAll, environment, nullptr);
    // Reached only when the exec failed: this image goes on running, so KeepOverExec(true) is
    // taken back before Fail ends the bridge.
    m_pInstance->KeepOverExec(false);
    Fail(QStringLiteral("cannot start over: %1").arg(QString::fromLocal8Bit(std::strerror(error))));
}

void CDesktopRestart::Fail(const QString& why)
{
    m_wait.stop();
    delete m_pReady;
    m_pReady = nullptr;
    if (m_nReadyFd >= 0)
        ::close(m_nReadyFd);
    m_nReadyFd = -1;
    if (m_bridge > 0)
        EndBridge(m_bridge);
    // Cleared before Failed is emitted, so a handler already finds IsUnderWay() false; the
    // destructor then leaves the pid alone, as Reap sees to it.
    m_bridge = -1;
    g_bOverlap = false;
    emit Failed(why);
}

void CDesktopRestart::EndBridge(pid_t bridge)
{
    ::kill(bridge, SIGTERM);
    Reap(bridge, kReapTries);
}

void CDesktopRestart::Shown()
{
    // Only the first call counts. A desktop that started over may get here from its panes and
    // again from the kBridgeWaitMs timer.
    if (m_bShown || ThisRole() == Role::First)
        return;
    m_bShown = true;
    QTimer::singleShot(kShowSettleMs, this, [this] {
        const Inheritance& inheritance = TheInheritance();
        if (inheritance.role == Role::Bridge) {
            // This byte wakes BridgeSpoke in the desktop that waits, which then execs.
            [[maybe_unused]] const ssize_t n = ::write(inheritance.readyFd, &kShownByte, 1);
            ::close(inheritance.readyFd);
        } else {
            EndBridge(inheritance.bridge);
            m_bBridgeEnded = true;
            g_bOverlap = false;
            SaverLog(QStringLiteral("started over in replay form"));
        }
    });
}
