// CSaverInstance: hand-over from a second full-screen start to the running saver.
#include "CSaverInstance.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace {
constexpr int kConnectTimeoutMs = 500;
const char kToFrontRequest[] = "front\n";

// Any character but a letter, digit or dot becomes '_', so a slash in the display name cannot lead
// into another folder: "host:0.0" gives "GlowSaver-host_0.0".
QString SocketName(const QString& folder, QString display)
{
    for (QChar& c : display)
        if (!c.isLetterOrNumber() && c != QLatin1Char('.'))
            c = QLatin1Char('_');
    return folder + QStringLiteral("/GlowSaver-") + display;
}
}  // namespace

CSaverInstance::CSaverInstance(const QString& folder, const QString& display, QObject* parent)
    : QObject(parent), m_strName(SocketName(folder, display))
{
}

bool CSaverInstance::HandOverToRunning()
{
    QLocalSocket socket;
    socket.connectToServer(m_strName);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    socket.write(kToFrontRequest);
    // The socket is a local that dies on return, so the request is pushed out here instead of
    // waiting for an event loop.
    socket.waitForBytesWritten(kConnectTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

void CSaverInstance::Listen()
{
    m_pServer = new QLocalServer(this);
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_pServer->listen(m_strName)) {
        // A socket file left by a dead saver makes the first attempt fail. Removing it would cut
        // off a live listener too, so HandOverToRunning must have returned false before this runs.
        QLocalServer::removeServer(m_strName);
        m_pServer->listen(m_strName);
    }
    connect(m_pServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_pServer->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // The line break alone triggers the signal; the word before it is not checked.
                if (socket->readAll().contains('\n'))
                    emit ToFront();
            });
        }
    });
}
