// CSessionLock: whether the session is locked or its screensaver is showing, and when that changes.
//
// Three sources, any of which counts:
//   - org.freedesktop.ScreenSaver on the session bus (KDE and others): GetActive, ActiveChanged;
//   - GNOME Shell's lock screen on the session bus: the same interface (org.gnome.ScreenSaver) under
//     the shell's own name org.gnome.Shell.ScreenShield and under org.gnome.ScreenSaver, a small
//     service that relays it and may be missing;
//   - logind's LockedHint of this session on the system bus, the session named by XDG_SESSION_ID
//     or else found from this process (GetSessionByPID), followed through PropertiesChanged.
// A bus or service that is absent does not count as locked.
#pragma once

#include <QObject>
#include <QString>

class CSessionLock : public QObject {
    Q_OBJECT
public:
    explicit CSessionLock(QObject* parent = nullptr);

    bool IsLocked() const { return m_bScreenSaver || m_bGnome || m_bShield || m_bLogind; }
    // The logind session followed, empty when there is none.
    QString SessionPath() const { return m_strSession; }

signals:
    void LockedChanged(bool locked);

private slots:
    void ScreenSaverChanged(bool active);
    void GnomeChanged(bool active);
    void ShieldChanged(bool active);
    void SessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                  const QStringList& invalidated);

private:
    void WatchSessionBus();
    void WatchLogind();
    void ReadLockedHint();
    void Update(bool& source, bool value);

    bool m_bScreenSaver = false;
    bool m_bGnome = false;
    bool m_bShield = false;
    bool m_bLogind = false;
    QString m_strSession;
};
