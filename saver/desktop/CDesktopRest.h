// CDesktopRest: why the desktop rests whatever is on screen: the user paused it, the session is
// locked or its screensaver shows, or the machine runs on battery (the setting
// Desktop/PauseOnBattery, read again at every Reason() since the editor and the tool change it
// while the desktop runs). Changed() follows the lock and the power source.
#pragma once

#include "CPowerSource.h"
#include "CSessionLock.h"

#include <QObject>
#include <QString>

class CDesktopRest : public QObject {
    Q_OBJECT
public:
    CDesktopRest();

    void SetUserPaused(bool paused) { m_bUserPaused = paused; }
    bool IsUserPaused() const { return m_bUserPaused; }
    // "user", "locked", "on battery", or empty while nothing but the screen decides.
    QString Reason() const;

signals:
    void Changed();

private:
    bool m_bUserPaused = false;
    CPowerSource m_power;
    CSessionLock m_lock;
};
