// CSessionLock: the screensaver services on the session bus and logind's locked hint, read and followed.
#include "CSessionLock.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

namespace {

// Keeps one flag per D-Bus source and reports whether at least one of them is set. The constructor
// subscribes to a bus's signals before it asks for the current state, so a change in between is
// not lost. Later each signal reaches its own slot, and the slots hand the value to Update, which
// emits only when the combined state flips. For logind the session's object path has to be found
// first, as both the subscription and the reading need it.
constexpr int kCallTimeoutMs = 1000;

struct ScreenSaverService {
    const char* service;
    const char* path;
    const char* interface;
    const char* slot;
};
// The order matters: WatchSessionBus stores the answers by index, 0 in m_bScreenSaver, 1 in
// m_bGnome and 2 in m_bShield. The last two share path and interface, so separate slots are what
// tells their signals apart.
const ScreenSaverService kServices[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
     SLOT(ScreenSaverChanged(bool))},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", SLOT(GnomeChanged(bool))},
    {"org.gnome.Shell.ScreenShield", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", SLOT(ShieldChanged(bool))},
};

const char kLogind[] = "org.freedesktop.login1";
const char kLogindPath[] = "/org/freedesktop/login1";
const char kManager[] = "org.freedesktop.login1.Manager";
const char kSession[] = "org.freedesktop.login1.Session";
const char kProperties[] = "org.freedesktop.DBus.Properties";
const char kLockedHint[] = "LockedHint";

// Calls a method and returns its reply; an error reply when the bus or the service is missing.
QDBusMessage Call(QDBusConnection bus, const QString& service, const QString& path, const QString& interface,
                  const QString& method, const QVariantList& arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    // Blocks the calling thread without running its event loop. Construction makes up to five such
    // calls in turn, three here on the session bus and two to logind, so services that hang can
    // hold it for about five seconds.
    return bus.call(call, QDBus::Block, kCallTimeoutMs);
}

bool GetActive(const ScreenSaverService& s)
{
    const QDBusReply<bool> reply = Call(QDBusConnection::sessionBus(), QLatin1String(s.service), QLatin1String(s.path),
                                        QLatin1String(s.interface), QStringLiteral("GetActive"));
    return reply.isValid() && reply.value();
}

}  // namespace

CSessionLock::CSessionLock(QObject* parent) : QObject(parent)
{
    WatchSessionBus();
    WatchLogind();
}

void CSessionLock::WatchSessionBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribing by well-known name follows the service when it starts after us.
    for (const ScreenSaverService& s : kServices)
        bus.connect(QLatin1String(s.service), QLatin1String(s.path), QLatin1String(s.interface),
                    QStringLiteral("ActiveChanged"), this, s.slot);
    // Written directly instead of through Update: during construction nobody can be connected to
    // LockedChanged yet. An owner has to ask IsLocked once for the starting state.
    m_bScreenSaver = GetActive(kServices[0]);
    m_bGnome = GetActive(kServices[1]);
    m_bShield = GetActive(kServices[2]);
}

void CSessionLock::WatchLogind()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    // GetSessionByPID takes an unsigned 32-bit number, hence the cast: applicationPid is a 64-bit
    // integer and would go out with another D-Bus type.
    const QDBusMessage answer =
        id.isEmpty() ? Call(bus, QLatin1String(kLogind), QLatin1String(kLogindPath), QLatin1String(kManager),
                            QStringLiteral("GetSessionByPID"),
                            {QVariant::fromValue(uint(QCoreApplication::applicationPid()))})
                     : Call(bus, QLatin1String(kLogind), QLatin1String(kLogindPath), QLatin1String(kManager),
                            QStringLiteral("GetSession"), {id});
    const QDBusReply<QDBusObjectPath> session = answer;
    // Without a session the path stays empty and m_bLogind stays false, so only the session bus
    // sources count.
    if (!session.isValid())
        return;
    m_strSession = session.value().path();
    bus.connect(QLatin1String(kLogind), m_strSession, QLatin1String(kProperties), QStringLiteral("PropertiesChanged"),
                this, SLOT(SessionPropertiesChanged(QString, QVariantMap, QStringList)));
    ReadLockedHint();
}

void CSessionLock::ReadLockedHint()
{
    const QDBusReply<QDBusVariant> reply =
        Call(QDBusConnection::systemBus(), QLatin1String(kLogind), m_strSession, QLatin1String(kProperties),
             QStringLiteral("Get"), {QLatin1String(kSession), QLatin1String(kLockedHint)});
    // A failed reading leaves the flag as it was.
    if (reply.isValid())
        Update(m_bLogind, reply.value().variant().toBool());
}

// The source must be one of the four flags that IsLocked combines, since the state is compared
// before and after the write. Example: with m_bGnome already true, m_bShield turning true emits
// nothing; m_bGnome going false emits nothing either, and only m_bShield going false as well emits
// LockedChanged(false).
void CSessionLock::Update(bool& source, bool value)
{
    const bool before = IsLocked();
    source = value;
    if (IsLocked() != before)
        emit LockedChanged(IsLocked());
}

void CSessionLock::ScreenSaverChanged(bool active)
{
    Update(m_bScreenSaver, active);
}

void CSessionLock::GnomeChanged(bool active)
{
    Update(m_bGnome, active);
}

void CSessionLock::ShieldChanged(bool active)
{
    Update(m_bShield, active);
}

void CSessionLock::SessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                            const QStringList& invalidated)
{
    // The signal carries the name of the interface whose properties changed, and one object can
    // have several.
    if (interface != QLatin1String(kSession))
        return;
    const auto it = changed.find(QLatin1String(kLockedHint));
    if (it != changed.end())
        Update(m_bLogind, it->toBool());
    else if (invalidated.contains(QLatin1String(kLockedHint)))
        ReadLockedHint();
}
