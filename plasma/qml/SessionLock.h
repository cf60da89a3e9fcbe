// QML type SessionLock: whether the session is locked, as the screen locker tells the session bus.
#pragma once

#include <QObject>

class QDBusPendingCallWatcher;

class SessionLock : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool locked READ locked NOTIFY lockedChanged)
public:
    explicit SessionLock(QObject* parent = nullptr);

    bool locked() const { return m_locked; }

signals:
    void lockedChanged();

private slots:
    void OnActiveChanged(bool active);
    void OnAnswer(QDBusPendingCallWatcher* call);

private:
    bool m_locked = false;
    bool m_heard = false;  // a signal came before the first answer: the answer is older
};
