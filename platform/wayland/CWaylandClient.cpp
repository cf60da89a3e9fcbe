// CWaylandClient: registry, globals, outputs and the event loop's share of the connection.
#include "CWaylandClient.h"

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
// The protocol names an argument "namespace", a C++ keyword: renamed inside the generated header.
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <wayland-client.h>

#include <algorithm>

// Keeps one bound proxy for each global the program uses, plus a record per output. While the
// connection reads the registry, OnGlobal binds what is announced and fills m_outputs; the static
// listener callbacks then store each output's properties there, and the wl_output done event turns
// them into one OutputChanged. The getters only read that record, so they answer with defaults
// until the events have been dispatched. Connect comes first, and Watch then hands dispatching to
// Qt's event loop, where Dispatch reads the socket and Flush sends queued requests.
CWaylandClient::CWaylandClient() = default;

// Undoes everything in dependency order. The notifier and the flush hook go first, so that nothing
// polls the socket or touches the display while it is taken down. The proxies follow, each
// xdg-output before its wl_output, and the connection closes last because destroying a proxy still
// needs its display.
CWaylandClient::~CWaylandClient()
{
    m_pNotifier.reset();
    disconnect(m_flush);
    if (!m_connection.IsConnected())
        return;
    for (const Output& output : m_outputs) {
        if (output.xdgOutput)
            zxdg_output_v1_destroy(output.xdgOutput);
        wl_output_destroy(output.output);
    }
    if (m_pOutputManager)
        zxdg_output_manager_v1_destroy(m_pOutputManager);
    if (m_pFractional)
        wp_fractional_scale_manager_v1_destroy(m_pFractional);
    if (m_pViewporter)
        wp_viewporter_destroy(m_pViewporter);
    if (m_pToplevels)
        zwlr_foreign_toplevel_manager_v1_destroy(m_pToplevels);
    if (m_pLayerShell)
        zwlr_layer_shell_v1_destroy(m_pLayerShell);
    if (m_pShm)
        wl_shm_destroy(m_pShm);
    if (m_pCompositor)
        wl_compositor_destroy(m_pCompositor);
    m_connection.Disconnect();
}

// The handlers run inside this call, so OutputAdded is emitted before it returns. A listener must
// be connected beforehand, or read Outputs() afterwards.
bool CWaylandClient::Connect()
{
    // The outputs' names and scales come with the next round trip or dispatch, before any
    // surface made on them is configured; one more here would hand the foreign toplevels to a
    // manager nobody listens to yet.
    return m_connection.Connect(
        [this](uint32_t name, const char* interface, uint32_t version) { OnGlobal(name, interface, version); },
        [this](uint32_t name) { OnGlobalRemove(name); });
}

// Waiting also dispatches the events that arrive meanwhile, so listener callbacks and this class's
// signals can run inside this call.
bool CWaylandClient::Roundtrip()
{
    return m_connection.Roundtrip();
}

// Call it on the thread whose event loop is to serve the connection: both the notifier and the
// aboutToBlock hook belong to the current thread. A second call does nothing, since m_pNotifier is
// already set.
void CWaylandClient::Watch()
{
    if (!m_connection.IsConnected() || m_pNotifier)
        return;
    m_pNotifier = std::make_unique<QSocketNotifier>(m_connection.Fd(), QSocketNotifier::Read);
    connect(m_pNotifier.get(), &QSocketNotifier::activated, this, &CWaylandClient::Dispatch);
    m_flush = connect(QAbstractEventDispatcher::instance(QThread::currentThread()),
                      &QAbstractEventDispatcher::aboutToBlock, this, &CWaylandClient::Flush);
}

// The socket is readable: read without blocking, then run the handlers.
void CWaylandClient::Dispatch()
{
    wl_display* display = m_connection.Display();
    // Reading may only be announced while the event queue is empty; otherwise
    // wl_display_prepare_read fails, and the queued events have to be run first. Once it succeeds,
    // wl_display_read_events must follow, as it does below.
    while (wl_display_prepare_read(display) != 0)
        wl_display_dispatch_pending(display);
    // Sends what the handlers just requested before reading, so the compositor is not left waiting
    // for it.
    wl_display_flush(display);
    if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) {
        // A broken socket stays readable and would wake the loop without end. The disabled
        // notifier also tells Flush to leave the display alone from here on.
        m_pNotifier->setEnabled(false);
        emit Lost();
    }
}

void CWaylandClient::Flush()
{
    if (!m_pNotifier || !m_pNotifier->isEnabled())
        return;
    // Events already read into the queue no longer make the socket readable, so the notifier would
    // not fire for them. They run before the flush, so that requests made by their handlers go out
    // in the same pass.
    wl_display_dispatch_pending(m_connection.Display());
    wl_display_flush(m_connection.Display());
}

// The pointer leads into m_outputs and holds only until an output is added or removed, so use it
// at once and do not store it.
const CWaylandClient::Output* CWaylandClient::Find(wl_output* output) const
{
    for (const Output& each : m_outputs)
        if (each.output == output)
            return &each;
    return nullptr;
}

QString CWaylandClient::OutputName(wl_output* output) const
{
    const Output* found = Find(output);
    return found ? found->outputName : QString();
}

// Called from both sides because the registry may announce outputs and the xdg-output manager in
// either order: for a new output, and for all known outputs once the manager is bound. Without a
// manager, or with an xdg-output already requested, it does nothing, so no output gets two.
void CWaylandClient::RequestOutputName(wl_output* output)
{
    // The entries follow the protocol's event order, and each needs a function even when the event
    // is ignored, because libwayland calls the entry for whatever event arrives. It is static
    // because libwayland keeps the pointer instead of copying the table.
    static const zxdg_output_v1_listener listener = {
        &CWaylandClient::OnOutputPosition,
        &CWaylandClient::OnOutputSize,
        [](void*, zxdg_output_v1*) {},  // done
        &CWaylandClient::OnOutputName,
        [](void*, zxdg_output_v1*, const char*) {},  // description
    };
    for (Output& each : m_outputs) {
        if (each.output != output || each.xdgOutput || !m_pOutputManager)
            continue;
        each.xdgOutput = zxdg_output_manager_v1_get_xdg_output(m_pOutputManager, output);
        zxdg_output_v1_add_listener(each.xdgOutput, &listener, this);
    }
}

QSize CWaylandClient::OutputLogicalSize(wl_output* output) const
{
    const Output* found = Find(output);
    if (!found)
        return {};
    if (!found->logicalSize.isEmpty())
        return found->logicalSize;
    // Without xdg-output: the mode at the integer scale (rotation aside).
    return found->mode / found->scale;
}

QRect CWaylandClient::OutputGeometry(wl_output* output) const
{
    const Output* found = Find(output);
    const QSize size = OutputLogicalSize(output);
    if (!found || size.isEmpty())
        return {};
    // The flag is needed because (0, 0) is a valid logical position and cannot stand for "not
    // told".
    return QRect(found->hasLogicalPosition ? found->logicalPosition : found->position, size);
}

// An unknown output counts as scale 1, so callers can multiply by the result without checking it.
int CWaylandClient::OutputScale(wl_output* output) const
{
    const Output* found = Find(output);
    return found ? found->scale : 1;
}

QSize CWaylandClient::OutputMode(wl_output* output) const
{
    const Output* found = Find(output);
    return found ? found->mode : QSize();
}

void CWaylandClient::OnOutputPlace(void* data, wl_output* output, int32_t x, int32_t y, int32_t, int32_t, int32_t,
                                   const char*, const char*, int32_t)
{
    auto* self = static_cast<CWaylandClient*>(data);
    for (Output& each : self->m_outputs)
        if (each.output == output)
            each.position = QPoint(x, y);
}

void CWaylandClient::OnOutputMode(void* data, wl_output* output, uint32_t flags, int32_t width, int32_t height,
                                  int32_t)
{
    auto* self = static_cast<CWaylandClient*>(data);
    // A compositor may list modes that are not in use; only the current one may overwrite the
    // stored mode.
    if (!(flags & WL_OUTPUT_MODE_CURRENT))
        return;
    for (Output& each : self->m_outputs)
        if (each.output == output)
            each.mode = QSize(width, height);
}

// The end of a group of changes; xdg-output's come before it too.
void CWaylandClient::OnOutputDone(void* data, wl_output* output)
{
    // The other callbacks store their values silently, so listeners see the whole group of changes
    // at once. The done event exists from wl_output version 2, so an output bound at version 1
    // never gets here.
    emit static_cast<CWaylandClient*>(data)->OutputChanged(output);
}

void CWaylandClient::OnOutputPosition(void* data, zxdg_output_v1* xdgOutput, int32_t x, int32_t y)
{
    auto* self = static_cast<CWaylandClient*>(data);
    for (Output& each : self->m_outputs) {
        if (each.xdgOutput == xdgOutput) {
            each.logicalPosition = QPoint(x, y);
            each.hasLogicalPosition = true;
        }
    }
}

void CWaylandClient::OnOutputScale(void* data, wl_output* output, int32_t factor)
{
    auto* self = static_cast<CWaylandClient*>(data);
    // The lower bound of 1 protects OutputLogicalSize, which divides by this value.
    for (Output& each : self->m_outputs)
        if (each.output == output)
            each.scale = std::max(1, int(factor));
}

void CWaylandClient::OnOutputSize(void* data, zxdg_output_v1* xdgOutput, int32_t width, int32_t height)
{
    auto* self = static_cast<CWaylandClient*>(data);
    for (Output& each : self->m_outputs)
        if (each.xdgOutput == xdgOutput)
            each.logicalSize = QSize(width, height);
}

void CWaylandClient::OnOutputName(void* data, zxdg_output_v1* xdgOutput, const char* name)
{
    auto* self = static_cast<CWaylandClient*>(data);
    // The event carries only the xdg-output, so the entry is found by that. The text is copied
    // into a QString because the C string lasts only for the callback.
    for (Output& each : self->m_outputs)
        if (each.xdgOutput == xdgOutput)
            each.outputName = QString::fromUtf8(name);
}

// Returns a copy in the order of announcement, so a caller can loop over it while outputs come and
// go. Each pointer stays valid until the OutputRemoved emission for it has returned.
std::vector<wl_output*> CWaylandClient::Outputs() const
{
    std::vector<wl_output*> outputs;
    for (const Output& output : m_outputs)
        outputs.push_back(output.output);
    return outputs;
}

void CWaylandClient::OnGlobal(uint32_t name, const char* interface, uint32_t version)
{
    const QString iface = QString::fromLatin1(interface);
    // Records each announcement, also of interfaces not bound below. OnGlobalRemove takes nothing
    // out, so this lists what was announced, not what is present now.
    m_globals.append(iface);
    const auto bind = [&](const wl_interface* type, uint32_t highest) {
        return m_connection.Bind(name, type, version, highest);
    };
    // The null checks keep the first global of each kind: a second announcement matches no branch
    // and is left unbound. The number passed to bind is the highest version this code handles, and
    // the connection lowers it to the announced one.
    if (iface == QLatin1String(wl_compositor_interface.name) && !m_pCompositor) {
        m_pCompositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (iface == QLatin1String(wl_shm_interface.name) && !m_pShm) {
        m_pShm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (iface == QLatin1String(zwlr_layer_shell_v1_interface.name) && !m_pLayerShell) {
        m_pLayerShell = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 4));
    } else if (iface == QLatin1String(zwlr_foreign_toplevel_manager_v1_interface.name) && !m_pToplevels) {
        m_pToplevels = static_cast<zwlr_foreign_toplevel_manager_v1*>(
            bind(&zwlr_foreign_toplevel_manager_v1_interface, 3));
    } else if (iface == QLatin1String(zxdg_output_manager_v1_interface.name) && !m_pOutputManager) {
        // Version 2 tells the output's name.
        if (version >= 2) {
            m_pOutputManager = static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 3));
            for (const Output& output : m_outputs)
                RequestOutputName(output.output);
        }
    } else if (iface == QLatin1String(wp_viewporter_interface.name) && !m_pViewporter) {
        m_pViewporter = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
    } else if (iface == QLatin1String(wp_fractional_scale_manager_v1_interface.name) && !m_pFractional) {
        m_pFractional = static_cast<wp_fractional_scale_manager_v1*>(bind(&wp_fractional_scale_manager_v1_interface, 1));
    } else if (iface == QLatin1String(wl_output_interface.name)) {
        // Version 2 tells the scale.
        static const wl_output_listener listener = {
            &CWaylandClient::OnOutputPlace,
            &CWaylandClient::OnOutputMode,
            &CWaylandClient::OnOutputDone,
            &CWaylandClient::OnOutputScale,
        };
        // The cap of 2 matches the listener: its four entries cover the events up to that version,
        // and a later version would send events that have no handler here.
        auto* output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
        wl_output_add_listener(output, &listener, this);
        Output entry;
        entry.name = name;
        entry.output = output;
        // The entry has to be in m_outputs before RequestOutputName, which searches there, and
        // before OutputAdded, whose slots may call the getters.
        m_outputs.push_back(entry);
        RequestOutputName(output);
        emit OutputAdded(output);
    }
}

void CWaylandClient::OnGlobalRemove(uint32_t name)
{
    const auto it = std::find_if(m_outputs.begin(), m_outputs.end(),
                                 [name](const Output& output) { return output.name == name; });
    if (it == m_outputs.end())
        return;
    wl_output* output = it->output;
    if (it->xdgOutput)
        zxdg_output_v1_destroy(it->xdgOutput);
    // The pointer was copied above because erasing invalidates the iterator. During OutputRemoved
    // the getters no longer know the output, yet the proxy is still alive, so directly connected
    // slots can destroy what they made on it.
    m_outputs.erase(it);
    emit OutputRemoved(output);
    wl_output_destroy(output);
}
