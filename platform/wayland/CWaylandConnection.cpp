// CWaylandConnection: connecting, the registry's announcements and binding.
#include "CWaylandConnection.h"

#include <wayland-client.h>

#include <algorithm>

// Owns the display and its registry, and passes the registry's announcements on to the two
// handlers given to Connect. Connect opens the display, installs the listener and waits one round
// trip, during which the handlers run and may call Bind.
CWaylandConnection::CWaylandConnection() = default;

CWaylandConnection::~CWaylandConnection()
{
    Disconnect();
}

bool CWaylandConnection::Connect(GlobalHandler onGlobal, RemoveHandler onRemove)
{
    Disconnect();
    m_onGlobal = std::move(onGlobal);
    m_onRemove = std::move(onRemove);
    m_pDisplay = wl_display_connect(nullptr);
    if (!m_pDisplay)
        return false;
    static const wl_registry_listener listener = {&CWaylandConnection::OnGlobal, &CWaylandConnection::OnGlobalRemove};
    m_pRegistry = wl_display_get_registry(m_pDisplay);
    wl_registry_add_listener(m_pRegistry, &listener, this);
    // If this fails, the display stays open and IsConnected() stays true, so the owner can still
    // destroy what its handlers bound before calling Disconnect.
    return Roundtrip();
}

bool CWaylandConnection::Roundtrip()
{
    return m_pDisplay && wl_display_roundtrip(m_pDisplay) >= 0;
}

// Can be called repeatedly, as the pointers are reset to null. The registry goes before its
// display, and the flush sends queued destroy requests before the socket closes.
void CWaylandConnection::Disconnect()
{
    if (m_pRegistry)
        wl_registry_destroy(m_pRegistry);
    m_pRegistry = nullptr;
    if (m_pDisplay) {
        wl_display_flush(m_pDisplay);
        wl_display_disconnect(m_pDisplay);
    }
    m_pDisplay = nullptr;
}

int CWaylandConnection::Fd() const
{
    return m_pDisplay ? wl_display_get_fd(m_pDisplay) : -1;
}

void* CWaylandConnection::Bind(uint32_t name, const wl_interface* type, uint32_t version, uint32_t highest) const
{
    // With 6 announced and a highest of 4, version 4 is bound; with 3 announced, version 3.
    return m_pRegistry ? wl_registry_bind(m_pRegistry, name, type, std::min(version, highest)) : nullptr;
}

void CWaylandConnection::OnGlobal(void* data, wl_registry*, uint32_t name, const char* interface, uint32_t version)
{
    auto* self = static_cast<CWaylandConnection*>(data);
    if (self->m_onGlobal)
        self->m_onGlobal(name, interface, version);
}

void CWaylandConnection::OnGlobalRemove(void* data, wl_registry*, uint32_t name)
{
    auto* self = static_cast<CWaylandConnection*>(data);
    if (self->m_onRemove)
        self->m_onRemove(name);
}
