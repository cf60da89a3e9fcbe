// CIdleNotification: one idle timeout on the first seat, through ext-idle-notify-v1 or KDE's idle protocol.
#include "CIdleNotification.h"

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"

#include <wayland-client.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

// Turns the compositor's idle and resumed events into a flag and a timer that the owner polls.
// Open connects, lets OnGlobal bind the seat and the idle protocols, and asks for one timeout. The
// listener functions get the object back through their data pointer and call OnIdled or OnResumed.
// After that the owner waits on Fd() and calls Dispatch, which is where later events arrive.
void Idled(void* data, ext_idle_notification_v1*)
{
    static_cast<CIdleNotification*>(data)->OnIdled();
}

void Resumed(void* data, ext_idle_notification_v1*)
{
    static_cast<CIdleNotification*>(data)->OnResumed();
}

// libwayland keeps the pointer to this table rather than a copy, so it must live as long as the
// notification. The order of the functions is that of the protocol's events.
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

// Works from any state, half-opened included, and resets every member so that Open can start
// again. The objects go before Disconnect because their destroy calls still need the display.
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
    // The release request came with version 5 of wl_seat; a seat bound at version 1 is only
    // dropped on the client side.
    if (m_pSeat)
        wl_seat_destroy(m_pSeat);
    m_connection.Disconnect();
    m_pNotification = nullptr;
    m_pNotifier = nullptr;
    m_pKdeTimeout = nullptr;
    m_pKdeIdle = nullptr;
    m_pSeat = nullptr;
    m_protocol = Protocol::None;
    m_idle = false;
}

// Version 1 of each is all the watcher uses.
void CIdleNotification::OnGlobal(uint32_t name, const char* interface, uint32_t version)
{
    if (!m_pSeat && std::strcmp(interface, wl_seat_interface.name) == 0)
        m_pSeat = static_cast<wl_seat*>(m_connection.Bind(name, &wl_seat_interface, version, 1));
    else if (!m_pNotifier && std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0)
        m_pNotifier = static_cast<ext_idle_notifier_v1*>(
            m_connection.Bind(name, &ext_idle_notifier_v1_interface, version, 1));
    else if (!m_pKdeIdle && std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0)
        m_pKdeIdle = static_cast<org_kde_kwin_idle*>(m_connection.Bind(name, &org_kde_kwin_idle_interface, version, 1));
}

bool CIdleNotification::Open(qint64 timeoutMs)
{
    Close();
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    if (!m_connection.Connect(
            [this](uint32_t name, const char* interface, uint32_t version) { OnGlobal(name, interface, version); })
        || !m_pSeat) {
        Close();
        return false;
    }
    // Clamping comes before the cast: 4294967296 would otherwise wrap to 0. Zero and negative
    // delays become 1 ms.
    const uint32_t timeout = static_cast<uint32_t>(qBound<qint64>(1, timeoutMs, UINT32_MAX));
    // ext-idle-notify wins when both are offered. The two requests take seat and timeout in
    // opposite order.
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
    // Sends the request and waits for the compositor's answer. The listener is already attached,
    // so an early event is not lost.
    if (!m_connection.Roundtrip()) {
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
    return m_connection.Fd();
}

bool CIdleNotification::Dispatch()
{
    wl_display* display = m_connection.Display();
    if (!display)
        return false;
    // The notifier says the socket is readable: reading does not block.
    if (wl_display_dispatch(display) < 0)
        return false;
    // EAGAIN means the socket's buffer is full, not that the compositor has gone; unsent requests
    // wait for a later flush.
    return wl_display_flush(display) >= 0 || errno == EAGAIN;
}

// The timer starts at the event, not at the last input: with a timeout of 600000 ms, IdleForMs()
// of 5000 means at least about 605000 ms without input.
void CIdleNotification::OnIdled()
{
    m_idle = true;
    m_idleSince.start();
}

void CIdleNotification::OnResumed()
{
    m_idle = false;
}
