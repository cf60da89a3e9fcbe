// CPowerSource: whether the machine runs on battery, as UPower says on the system bus.
//
// UPower's OnBattery property is read once and then followed through its PropertiesChanged
// signal. Where the system bus or UPower is absent, the machine counts as on mains and nothing
// changes.
#pragma once

#include <QObject>

class QDBusMessage;

class CPowerSource : public QObject {
    Q_OBJECT
public:
    explicit CPowerSource(QObject* parent = nullptr);

    bool IsOnBattery() const { return m_bOnBattery; }
    // Whether UPower answered.
    bool IsKnown() const { return m_bKnown; }

signals:
    void OnBatteryChanged(bool onBattery);

private slots:
    void PropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void Read();

    bool m_bOnBattery = false;
    bool m_bKnown = false;
};
