// CIdleNotification: the compositor tells when the user has been idle, on Wayland.
//
// A Wayland client cannot ask how long the user has been idle; it asks the compositor to say so
// once nobody has touched the seat for a timeout. ext-idle-notify-v1 is the common protocol for
// that (ext_idle_notifier_v1.get_idle_notification → idled, resumed); KWin and wlroots before
// 0.16 offer only KDE's older org_kde_kwin_idle (get_idle_timeout → idle, resumed). Either is
// used with one timeout, the watcher's delay. A compositor also holds back "idled" while a
// client inhibits idleness (a video, sway's inhibit_idle), so that guard comes for free.
//
// XWayland's MIT-SCREEN-SAVER counter is no substitute: it sees only input sent to X clients.
#pragma once

#include "CWaylandConnection.h"

#include <QElapsedTimer>
#include <QString>

struct wl_seat;
struct ext_idle_notifier_v1;
struct ext_idle_notification_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;

class CIdleNotification {
public:
    enum class Protocol { None, ExtIdleNotify, KdeIdle };

    CIdleNotification();
    ~CIdleNotification();
    CIdleNotification(const CIdleNotification&) = delete;
    CIdleNotification& operator=(const CIdleNotification&) = delete;

    // Connects to the compositor WAYLAND_DISPLAY names and asks to be told after timeoutMs
    // without input. false when there is no compositor or it offers neither protocol.
    bool Open(qint64 timeoutMs);

    Protocol GetProtocol() const { return m_protocol; }
    QString ProtocolName() const;

    // The connection's socket, -1 without one: readable when the compositor has something to say.
    int Fd() const;
    // Reads and handles what the compositor sent; false when the compositor has gone.
    bool Dispatch();

    // Whether the seat is idle now (idled came, resumed not yet), and for how long it has been
    // since idled came.
    bool Idle() const { return m_idle; }
    qint64 IdleForMs() const { return m_idle ? m_idleSince.elapsed() : 0; }

    // Called by the listeners.
    void OnIdled();
    void OnResumed();

private:
    void OnGlobal(uint32_t name, const char* interface, uint32_t version);
    void Close();

    CWaylandConnection m_connection;  // first in, last out: what is bound on it goes before it
    wl_seat* m_pSeat = nullptr;
    ext_idle_notifier_v1* m_pNotifier = nullptr;
    ext_idle_notification_v1* m_pNotification = nullptr;
    org_kde_kwin_idle* m_pKdeIdle = nullptr;
    org_kde_kwin_idle_timeout* m_pKdeTimeout = nullptr;
    Protocol m_protocol = Protocol::None;
    bool m_idle = false;
    QElapsedTimer m_idleSince;
};
