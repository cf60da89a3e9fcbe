// CDesktopRest: the user's pause, the session lock and the battery, in that order.
#include "CDesktopRest.h"

#include "CSettingsStore.h"

CDesktopRest::CDesktopRest()
{
    connect(&m_power, &CPowerSource::OnBatteryChanged, this, &CDesktopRest::Changed);
    connect(&m_lock, &CSessionLock::LockedChanged, this, &CDesktopRest::Changed);
}

QString CDesktopRest::Reason() const
{
    if (m_bUserPaused)
        return QStringLiteral("user");
    if (m_lock.IsLocked())
        return QStringLiteral("locked");
    if (m_power.IsOnBattery() && CSettingsStore().PauseOnBattery())
        return QStringLiteral("on battery");
    return {};
}
