// CDesktopInstance: the hand-over socket of the live desktop.
#include "CDesktopInstance.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace {
// Lets a later start reach the desktop that already runs, through a local socket both sides name
// from folder and display. Send is the later start's side: one line out, one "ok" back. Listen is
// the running side, which answers each line and turns it into a LoadPage or Stop signal.
constexpr int kConnectTimeoutMs = 1000;
constexpr int kAnswerTimeoutMs = 5000;
constexpr qint64 kMaxRequest = 16384;  // a page path and its prefix
const char kAnswer[] = "ok\n";

QString SocketName(const QString& folder, QString display)
{
    // ":0" becomes "_0" and "host:10.0" becomes "host_10.0"; a slash is replaced too, so the
    // socket stays directly in folder.
    for (QChar& c : display)
        if (!c.isLetterOrNumber() && c != QLatin1Char('.'))
            c = QLatin1Char('_');
    return folder + QStringLiteral("/GlowDesk-") + display;
}
}  // namespace

CDesktopInstance::CDesktopInstance(const QString& folder, const QString& display, QObject* parent)
    : QObject(parent), m_strName(SocketName(folder, display))
{
}

bool CDesktopInstance::Send(const QString& request)
{
    QLocalSocket socket;
    socket.connectToServer(m_strName);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    socket.write(request.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(kConnectTimeoutMs))
        return false;
    QByteArray answer;
    // The answer may come in pieces; the time limit applies to each wait, not to the sum.
    while (!answer.contains('\n') && socket.waitForReadyRead(kAnswerTimeoutMs))
        answer += socket.readAll();
    return answer.startsWith("ok");
}

// To be called after Send has failed, because a name that is taken is removed and claimed anew.
bool CDesktopInstance::Listen()
{
    m_pServer = new QLocalServer(this);
    // Limits connections to the same user; it has to be set before listen to take effect.
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_pServer->listen(m_strName)) {
        QLocalServer::removeServer(m_strName);
        if (!m_pServer->listen(m_strName))
            return false;
    }
    connect(m_pServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_pServer->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // Part of a line stays buffered until the rest arrives, but a sender that passes
                // kMaxRequest without a line end is cut off.
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > kMaxRequest)
                        socket->abort();
                    return;
                }
                const QString request = QString::fromUtf8(socket->readLine(kMaxRequest)).trimmed();
                // The answer goes out before the request is handled, since a stop may end the
                // program. It confirms receipt, whatever the request says.
                socket->write(kAnswer);
                socket->flush();
                OnRequest(request);
            });
        }
    });
    return true;
}

void CDesktopInstance::OnRequest(const QString& request)
{
    // An empty page gives the bare prefix "page ", so "page /a/b.html" yields "/a/b.html".
    const QString prefix = PageRequest(QString());
    if (request.startsWith(prefix) && request.size() > prefix.size())
        emit LoadPage(request.mid(prefix.size()));
    else if (request == QLatin1String(kStopRequest))
        emit Stop();
}
