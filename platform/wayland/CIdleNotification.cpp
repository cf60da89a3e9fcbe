// CIdleNotification: one idle timeout on the first seat, through ext-idle-notify-v1 or KDE's idle protocol.
#include "CIdleNotification.h"

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"

#include <wayland-client.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    static_cast<CIdleNotification*>(data)->OnGlobal(registry, name, interface, version);
}

void GlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

void Idled(void* data, ext_idle_notification_v1*)
{
    static_cast<CIdleNotification*>(data)->OnIdled();
}

void Resumed(void* data, ext_idle_notification_v1*)
{
    static_cast<CIdleNotification*>(data)->OnResumed();
}

const ext_idle_notification_v1_listener kNotificationListener = {Idled, Resumed};

void KdeIdle(void* data, org_kde_kwin_idle_timeout*)
{
    static_cast<CIdleNotification*>(data)->OnIdled();
}

void KdeResumed(void* data, org_kde_kwin_idle_timeout*)
{
    static_cast<CIdleNotification*>(data)->OnResumed();
}

const org_kde_kwin_idle_timeout_listener kKdeTimeoutListener = {KdeIdle, KdeResumed};

}  // namespace

CIdleNotification::CIdleNotification() = default;

CIdleNotification::~CIdleNotification()
{
    Close();
}

void CIdleNotification::Close()
{
    if (m_pNotification)
        ext_idle_notification_v1_destroy(m_pNotification);
    if (m_pNotifier)
        ext_idle_notifier_v1_destroy(m_pNotifier);
    if (m_pKdeTimeout)
        org_kde_kwin_idle_timeout_release(m_pKdeTimeout);
    if (m_pKdeIdle)
        org_kde_kwin_idle_destroy(m_pKdeIdle);
    if (m_pSeat)
        wl_seat_destroy(m_pSeat);
    if (m_pRegistry)
        wl_registry_destroy(m_pRegistry);
    if (m_pDisplay)
        wl_display_disconnect(m_pDisplay);
    m_pNotification = nullptr;
    m_pNotifier = nullptr;
    m_pKdeTimeout = nullptr;
    m_pKdeIdle = nullptr;
    m_pSeat = nullptr;
    m_pRegistry = nullptr;
    m_pDisplay = nullptr;
    m_protocol = Protocol::None;
    m_idle = false;
}

void CIdleNotification::OnGlobal(wl_registry* registry, unsigned name, const char* interface, unsigned)
{
    if (!m_pSeat && std::strcmp(interface, wl_seat_interface.name) == 0)
        m_pSeat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (!m_pNotifier && std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0)
        m_pNotifier =
            static_cast<ext_idle_notifier_v1*>(wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
    else if (!m_pKdeIdle && std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0)
        m_pKdeIdle = static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
}

bool CIdleNotification::Open(qint64 timeoutMs)
{
    Close();
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    m_pDisplay = wl_display_connect(nullptr);
    if (!m_pDisplay)
        return false;
    m_pRegistry = wl_display_get_registry(m_pDisplay);
    wl_registry_add_listener(m_pRegistry, &kRegistryListener, this);
    if (wl_display_roundtrip(m_pDisplay) < 0 || !m_pSeat) {
        Close();
        return false;
    }
    const uint32_t timeout = static_cast<uint32_t>(qBound<qint64>(1, timeoutMs, UINT32_MAX));
    if (m_pNotifier) {
        m_pNotification = ext_idle_notifier_v1_get_idle_notification(m_pNotifier, timeout, m_pSeat);
        ext_idle_notification_v1_add_listener(m_pNotification, &kNotificationListener, this);
        m_protocol = Protocol::ExtIdleNotify;
    } else if (m_pKdeIdle) {
        m_pKdeTimeout = org_kde_kwin_idle_get_idle_timeout(m_pKdeIdle, m_pSeat, timeout);
        org_kde_kwin_idle_timeout_add_listener(m_pKdeTimeout, &kKdeTimeoutListener, this);
        m_protocol = Protocol::KdeIdle;
    } else {
        Close();
        return false;
    }
    if (wl_display_roundtrip(m_pDisplay) < 0) {
        Close();
        return false;
    }
    return true;
}

QString CIdleNotification::ProtocolName() const
{
    switch (m_protocol) {
    case Protocol::ExtIdleNotify: return QStringLiteral("the compositor's ext-idle-notify-v1");
    case Protocol::KdeIdle: return QStringLiteral("the compositor's org_kde_kwin_idle");
    case Protocol::None: break;
    }
    return QStringLiteral("nothing");
}

int CIdleNotification::Fd() const
{
    return m_pDisplay ? wl_display_get_fd(m_pDisplay) : -1;
}

bool CIdleNotification::Dispatch()
{
    if (!m_pDisplay)
        return false;
    // The notifier says the socket is readable: reading does not block.
    if (wl_display_dispatch(m_pDisplay) < 0)
        return false;
    return wl_display_flush(m_pDisplay) >= 0 || errno == EAGAIN;
}

void CIdleNotification::OnIdled()
{
    m_idle = true;
    m_idleSince.start();
}

void CIdleNotification::OnResumed()
{
    m_idle = false;
}
