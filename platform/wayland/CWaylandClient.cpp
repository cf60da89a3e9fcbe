// CWaylandClient: registry, globals, outputs and the event loop's share of the connection.
#include "CWaylandClient.h"

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"
// The protocol names an argument "namespace", a C++ keyword: renamed inside the generated header.
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <wayland-client.h>

#include <algorithm>

CWaylandClient::CWaylandClient() = default;

CWaylandClient::~CWaylandClient()
{
    m_pNotifier.reset();
    disconnect(m_flush);
    if (!m_pDisplay)
        return;
    for (const Output& output : m_outputs)
        wl_output_destroy(output.output);
    if (m_pToplevels)
        zwlr_foreign_toplevel_manager_v1_destroy(m_pToplevels);
    if (m_pLayerShell)
        zwlr_layer_shell_v1_destroy(m_pLayerShell);
    if (m_pShm)
        wl_shm_destroy(m_pShm);
    if (m_pCompositor)
        wl_compositor_destroy(m_pCompositor);
    if (m_pRegistry)
        wl_registry_destroy(m_pRegistry);
    wl_display_flush(m_pDisplay);
    wl_display_disconnect(m_pDisplay);
}

bool CWaylandClient::Connect()
{
    m_pDisplay = wl_display_connect(nullptr);
    if (!m_pDisplay)
        return false;
    static const wl_registry_listener listener = {&CWaylandClient::OnGlobal, &CWaylandClient::OnGlobalRemove};
    m_pRegistry = wl_display_get_registry(m_pDisplay);
    wl_registry_add_listener(m_pRegistry, &listener, this);
    return Roundtrip();
}

bool CWaylandClient::Roundtrip()
{
    return m_pDisplay && wl_display_roundtrip(m_pDisplay) >= 0;
}

void CWaylandClient::Watch()
{
    if (!m_pDisplay || m_pNotifier)
        return;
    m_pNotifier = std::make_unique<QSocketNotifier>(wl_display_get_fd(m_pDisplay), QSocketNotifier::Read);
    connect(m_pNotifier.get(), &QSocketNotifier::activated, this, &CWaylandClient::Dispatch);
    m_flush = connect(QAbstractEventDispatcher::instance(QThread::currentThread()),
                      &QAbstractEventDispatcher::aboutToBlock, this, &CWaylandClient::Flush);
}

// The socket is readable: read without blocking, then run the handlers.
void CWaylandClient::Dispatch()
{
    while (wl_display_prepare_read(m_pDisplay) != 0)
        wl_display_dispatch_pending(m_pDisplay);
    wl_display_flush(m_pDisplay);
    if (wl_display_read_events(m_pDisplay) < 0 || wl_display_dispatch_pending(m_pDisplay) < 0) {
        m_pNotifier->setEnabled(false);
        emit Lost();
    }
}

void CWaylandClient::Flush()
{
    if (!m_pNotifier || !m_pNotifier->isEnabled())
        return;
    wl_display_dispatch_pending(m_pDisplay);
    wl_display_flush(m_pDisplay);
}

std::vector<wl_output*> CWaylandClient::Outputs() const
{
    std::vector<wl_output*> outputs;
    for (const Output& output : m_outputs)
        outputs.push_back(output.output);
    return outputs;
}

void CWaylandClient::OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                              uint32_t version)
{
    auto* self = static_cast<CWaylandClient*>(data);
    const QString iface = QString::fromLatin1(interface);
    self->m_globals.append(iface);
    const auto bind = [&](const wl_interface* type, uint32_t highest) {
        return wl_registry_bind(registry, name, type, std::min(version, highest));
    };
    if (iface == QLatin1String(wl_compositor_interface.name) && !self->m_pCompositor) {
        self->m_pCompositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (iface == QLatin1String(wl_shm_interface.name) && !self->m_pShm) {
        self->m_pShm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (iface == QLatin1String(zwlr_layer_shell_v1_interface.name) && !self->m_pLayerShell) {
        self->m_pLayerShell = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 4));
    } else if (iface == QLatin1String(zwlr_foreign_toplevel_manager_v1_interface.name) && !self->m_pToplevels) {
        self->m_pToplevels = static_cast<zwlr_foreign_toplevel_manager_v1*>(
            bind(&zwlr_foreign_toplevel_manager_v1_interface, 3));
    } else if (iface == QLatin1String(wl_output_interface.name)) {
        auto* output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
        self->m_outputs.push_back({name, output});
        emit self->OutputAdded(output);
    }
}

void CWaylandClient::OnGlobalRemove(void* data, wl_registry*, uint32_t name)
{
    auto* self = static_cast<CWaylandClient*>(data);
    const auto it = std::find_if(self->m_outputs.begin(), self->m_outputs.end(),
                                 [name](const Output& output) { return output.name == name; });
    if (it == self->m_outputs.end())
        return;
    wl_output* output = it->output;
    self->m_outputs.erase(it);
    emit self->OutputRemoved(output);
    wl_output_destroy(output);
}
