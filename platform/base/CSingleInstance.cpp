// CSingleInstance: the hand-over socket, its one-line requests and the answer "ok" [text].
#include "CSingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A lock file decides which process is the instance for a name and display, and a local socket
// beside it takes requests from the others. Listen takes the lock before it touches the socket
// path, then Answer connects incoming lines to m_answerer and the Request signal. Send is the
// other end: it writes one line and waits for one line back. KeepOverExec and Adopt carry the lock
// and the listening socket through an exec; Adopt has to come before Listen, which then uses the
// adopted descriptor instead of making a new socket.
const char kAnswer[] = "ok";
const char kLockSuffix[] = ".lock";
constexpr int kLockPollMs = 50;

QString SocketName(const QString& folder, const QString& name, QString display)
{
    // The display becomes part of a file name, so ":0" turns into "_0" and a slash cannot add a
    // folder. Cleaning a cleaned name changes nothing, which SendToAll relies on.
    for (QChar& c : display)
        if (!c.isLetterOrNumber() && c != QLatin1Char('.'))
            c = QLatin1Char('_');
    return folder + QLatin1Char('/') + name + QLatin1Char('-') + display;
}
}  // namespace

CSingleInstance::CSingleInstance(const QString& folder, const QString& name, const QString& display, QObject* parent)
    : QObject(parent), m_strName(SocketName(folder, name, display))
{
}

CSingleInstance::~CSingleInstance()
{
    if (m_pServer)
        m_pServer->close();  // the socket goes while the lock is still held
    // Closing the descriptor gives up our hold on the lock; the lock file itself stays for the
    // next instance to open.
    if (m_nLockFd >= 0)
        ::close(m_nLockFd);
}

bool CSingleInstance::Lock(int waitMs)
{
    // A second open would be a separate open file, and its flock would conflict with our own.
    if (m_nLockFd >= 0)
        return true;
    const QByteArray path = QFile::encodeName(m_strName + QLatin1String(kLockSuffix));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // At least one try is made, even with waitMs 0. With 120 the tries come at about 0, 50, 100
    // and 150 ms.
    for (int waited = 0;; waited += kLockPollMs) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_nLockFd = fd;
            return true;
        }
        // Only a lock held elsewhere is worth waiting for; other errors end the loop at once.
        if (errno != EWOULDBLOCK || waited >= waitMs)
            break;
        QThread::msleep(kLockPollMs);
    }
    ::close(fd);
    return false;
}

int CSingleInstance::SendToAll(const QString& folder, const QString& name, const QString& request)
{
    int answered = 0;
    const QString prefix = name + QLatin1Char('-');
    // Sockets are listed only with the System filter.
    const QStringList entries = QDir(folder).entryList({prefix + QLatin1Char('*')}, QDir::System | QDir::Hidden);
    for (const QString& entry : entries) {
        struct stat st {};
        const QString path = folder + QLatin1Char('/') + entry;
        // The lock files share the prefix and can match the pattern too; being regular files, they
        // are skipped here.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISSOCK(st.st_mode))
            continue;
        // This object only sends. It takes no lock and makes no server, so its destructor leaves
        // the running instance alone.
        CSingleInstance instance(folder, name, entry.mid(prefix.size()));
        answered += instance.Send(request) ? 1 : 0;
    }
    return answered;
}

bool CSingleInstance::Send(const QString& request, QString* text)
{
    QLocalSocket socket;
    socket.connectToServer(m_strName);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    socket.write(request.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(kConnectTimeoutMs))
        return false;
    QByteArray answer;
    // The answer may arrive in pieces. The timeout applies to each wait anew, not to the whole
    // answer.
    while (!answer.contains('\n') && socket.waitForReadyRead(kAnswerTimeoutMs))
        answer += socket.readAll();
    if (!answer.startsWith(kAnswer))
        return false;
    // sizeof counts the closing zero, so mid skips 3 - 1 = 2 characters: "ok 12" gives "12", and a
    // bare "ok" gives an empty text.
    if (text)
        *text = QString::fromUtf8(answer.left(answer.indexOf('\n')).mid(int(sizeof kAnswer) - 1)).trimmed();
    return true;
}

bool CSingleInstance::Listen(int lockWaitMs)
{
    // A repeated call reports the state of the existing server and does not try to listen again.
    if (m_pServer)
        return m_pServer->isListening();
    // The adopted socket is already bound to its path, so neither the lock nor the removal of an
    // old socket is needed here.
    if (m_nAdoptedServerFd >= 0) {
        m_pServer = new QLocalServer(this);
        if (!m_pServer->listen(m_nAdoptedServerFd))
            return false;
        Answer();
        return true;
    }
    if (!Lock(lockWaitMs))
        return false;
    // Holding the lock, no instance lives: a socket there was left by one that died.
    QLocalServer::removeServer(m_strName);
    m_pServer = new QLocalServer(this);
    // The option takes effect only when set before listen.
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_pServer->listen(m_strName))
        return false;
    Answer();
    return true;
}

void CSingleInstance::Answer()
{
    connect(m_pServer, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so all of them are taken.
        while (QLocalSocket* socket = m_pServer->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // A request counts only once its line break is there. A part of one stays buffered
                // until more arrives, and one that outgrows kMaxRequest without a break drops the
                // connection.
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > kMaxRequest)
                        socket->abort();
                    return;
                }
                const QString request = QString::fromUtf8(socket->readLine(kMaxRequest)).trimmed();
                QByteArray answer = kAnswer;
                const QString text = m_answerer ? m_answerer(request) : QString();
                if (!text.isEmpty())  // one line: a line break in the text would end the answer
                    answer += ' ' + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' ')).toUtf8();
                // Written and flushed before Request is emitted, because a receiver may end the
                // program on it and the sender would get no answer.
                socket->write(answer + '\n');
                socket->flush();
                emit Request(request);
            });
        }
    });
}

bool CSingleInstance::KeepOverExec(bool keep, int* lockFd, qintptr* serverFd)
{
    if (!m_pServer || !m_pServer->isListening() || m_nLockFd < 0)
        return false;
    const int server = int(m_pServer->socketDescriptor());
    // Clearing FD_CLOEXEC lets both descriptors survive exec; keep false sets it again, for
    // instance after an exec that failed. They still belong to this object.
    for (const int fd : {m_nLockFd, server})
        ::fcntl(fd, F_SETFD, keep ? 0 : FD_CLOEXEC);
    if (lockFd)
        *lockFd = m_nLockFd;
    if (serverFd)
        *serverFd = server;
    return true;
}

bool CSingleInstance::Adopt(int lockFd, qintptr serverFd)
{
    // Only an object with neither server nor lock can adopt. On false nothing is taken over, and
    // the descriptors stay the caller's.
    if (m_pServer || m_nLockFd >= 0 || lockFd < 0 || serverFd < 0)
        return false;
    // Still ours: the lock is held through its open file, which the exec kept.
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0)
        return false;
    ::fcntl(lockFd, F_SETFD, FD_CLOEXEC);
    ::fcntl(int(serverFd), F_SETFD, FD_CLOEXEC);
    // From here on the destructor closes the lock descriptor.
    m_nLockFd = lockFd;
    m_nAdoptedServerFd = serverFd;
    return true;
}
