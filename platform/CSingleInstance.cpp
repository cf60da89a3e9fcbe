// CSingleInstance: the hand-over socket, its one-line requests and the answer "ok".
#include "CSingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace {
// Lets a running process take one-line text requests from other processes through a local socket.
// Both sides derive the same socket path from folder, name and display. Send blocks until a reply
// or a timeout, whereas Listen returns at once and its handlers need a running event loop.
const char kAnswer[] = "ok\n";

QString SocketName(const QString& folder, const QString& name, QString display)
{
    // Works on a copy of the display name: ":0.0" becomes "_0.0", and a slash cannot add a folder
    // level to the path.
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

bool CSingleInstance::Send(const QString& request)
{
    QLocalSocket socket;
    socket.connectToServer(m_strName);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    socket.write(request.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(kConnectTimeoutMs))
        return false;
    QByteArray answer;
    // The timeout applies to each wait, and a reply may come in pieces; silence leaves the answer
    // empty, which returns false.
    while (!answer.contains('\n') && socket.waitForReadyRead(kAnswerTimeoutMs))
        answer += socket.readAll();
    return answer.startsWith("ok");
}

bool CSingleInstance::Listen()
{
    m_pServer = new QLocalServer(this);
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_pServer->listen(m_strName)) {
        // A socket file left by a process that died blocks the first listen. Removing it would
        // also cut off a live listener, so callers should find out with Send first that nobody
        // answers.
        QLocalServer::removeServer(m_strName);
        if (!m_pServer->listen(m_strName))
            return false;
    }
    connect(m_pServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_pServer->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // A partial line waits for more data; a peer that exceeds kMaxRequest without a
                // line end is dropped.
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > kMaxRequest)
                        socket->abort();
                    return;
                }
                const QString request = QString::fromUtf8(socket->readLine(kMaxRequest)).trimmed();
                // The reply is sent before the signal, so the sender does not wait for what the
                // slots do, even if they end the program.
                socket->write(kAnswer);
                socket->flush();
                emit Request(request);
            });
        }
    });
    return true;
}
