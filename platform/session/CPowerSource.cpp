// CPowerSource: UPower's OnBattery property on the system bus, read and followed.
#include "CPowerSource.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>

namespace {

// Takes one blocking reading of UPower's state when constructed and lets its change signals update
// the two cached flags from then on. Read and PropertiesChanged both store the new value before
// they emit, and emit only when it differs from the cached one, so a listener that asks
// IsOnBattery sees the state it was told.
const char kService[] = "org.freedesktop.UPower";
const char kPath[] = "/org/freedesktop/UPower";
const char kInterface[] = "org.freedesktop.UPower";
const char kProperties[] = "org.freedesktop.DBus.Properties";
const char kOnBattery[] = "OnBattery";

}  // namespace

CPowerSource::CPowerSource(QObject* parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the first reading, so a change between the two still arrives as a signal.
    bus.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kProperties),
                QStringLiteral("PropertiesChanged"), this,
                SLOT(PropertiesChanged(QString, QVariantMap, QStringList)));
    Read();
}

void CPowerSource::Read()
{
    QDBusInterface properties(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kProperties),
                              QDBusConnection::systemBus());
    const QDBusReply<QDBusVariant> reply =
        properties.call(QStringLiteral("Get"), QLatin1String(kInterface), QLatin1String(kOnBattery));
    // On an error reply both flags keep their last values.
    if (!reply.isValid())
        return;
    // Set even when the value equals the default: on mains the first answer makes the state known
    // without a signal.
    m_bKnown = true;
    const bool onBattery = reply.value().variant().toBool();
    if (onBattery != m_bOnBattery) {
        m_bOnBattery = onBattery;
        emit OnBatteryChanged(onBattery);
    }
}

void CPowerSource::PropertiesChanged(const QString& interface, const QVariantMap& changed,
                                     const QStringList& invalidated)
{
    if (interface != QLatin1String(kInterface))
        return;
    const auto it = changed.find(QLatin1String(kOnBattery));
    if (it != changed.end()) {
        m_bKnown = true;
        if (it->toBool() != m_bOnBattery) {
            m_bOnBattery = it->toBool();
            emit OnBatteryChanged(m_bOnBattery);
        }
    } else if (invalidated.contains(QLatin1String(kOnBattery))) {
        // An invalidated property is announced without its value, so it has to be fetched.
        Read();
    }
}
