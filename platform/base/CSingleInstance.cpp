// CSingleInstance: the hand-over socket, its one-line requests and the answer "ok" [text].
#include "CSingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace {
const char kAnswer[] = "ok";

QString SocketName(const QString& folder, const QString& name, QString display)
{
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
    while (!answer.contains('\n') && socket.waitForReadyRead(kAnswerTimeoutMs))
        answer += socket.readAll();
    if (!answer.startsWith(kAnswer))
        return false;
    if (text)
        *text = QString::fromUtf8(answer.left(answer.indexOf('\n')).mid(int(sizeof kAnswer) - 1)).trimmed();
    return true;
}

bool CSingleInstance::Listen()
{
    m_pServer = new QLocalServer(this);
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
                socket->write(answer + '\n');
                socket->flush();
                emit Request(request);
            });
        }
    });
    return true;
}
