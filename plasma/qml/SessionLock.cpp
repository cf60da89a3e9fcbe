// QML type SessionLock: org.freedesktop.ScreenSaver's ActiveChanged on the session bus (Plasma's
// screen locker sends it when the lock starts and ends); asked once at the start.
#include "SessionLock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
const char kService[] = "org.freedesktop.ScreenSaver";
const char kPath[] = "/ScreenSaver";
const char kInterface[] = "org.freedesktop.ScreenSaver";
}  // namespace

SessionLock::SessionLock(QObject* parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Any sender and path: the locker answers on /ScreenSaver and /org/freedesktop/ScreenSaver.
    bus.connect(QString(), QString(), QLatin1String(kInterface), QStringLiteral("ActiveChanged"), this,
                SLOT(OnActiveChanged(bool)));
    const QDBusMessage ask = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                            QLatin1String(kInterface), QStringLiteral("GetActive"));
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &SessionLock::OnAnswer);
}

void SessionLock::OnActiveChanged(bool active)
{
    m_heard = true;
    if (active == m_locked)
        return;
    m_locked = active;
    emit lockedChanged();
}

void SessionLock::OnAnswer(QDBusPendingCallWatcher* call)
{
    call->deleteLater();
    const QDBusPendingReply<bool> reply = *call;
    if (reply.isError() || m_heard)
        return;  // no locker on the bus: never locked
    OnActiveChanged(reply.value());
    m_heard = false;
}
