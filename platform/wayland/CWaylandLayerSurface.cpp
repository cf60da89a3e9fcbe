// CWaylandLayerSurface: role, configure, shared-memory buffers, damage and frame pacing.
#include "CWaylandLayerSurface.h"

#include "CWaylandClient.h"
#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
// The protocol names an argument "namespace", a C++ keyword: renamed inside the generated header.
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace

#include <QPainter>

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Shows a caller's picture on one output through two shared-memory buffers. Configure and
// preferred-scale events lead to Resize, which works out the size in device pixels, remakes the
// buffers when it changes and emits Configured. The owner then passes a picture of that size to
// Show, and Commit copies the outdated parts into a free buffer and hands it to the compositor.
// Two events pace this: a buffer's release makes it writable again, and the frame callback lets
// the next pending picture out.
const char kNamespace[] = "wallpaper";
constexpr uint32_t kScaleDenominator = 120;  // a fractional scale comes in 120ths

// length (logical pixels) at scale/120, rounded half away from zero.
int ScaledLength(int length, uint32_t scale)
{
    // Adding half the denominator before dividing does the rounding: 1001 at 180 is (180180 + 60)
    // / 120 = 1502, for an exact 1501.5. The 64-bit product keeps large lengths from overflowing.
    return int((int64_t(length) * scale + kScaleDenominator / 2) / kScaleDenominator);
}

}  // namespace

CWaylandLayerSurface::CWaylandLayerSurface(CWaylandClient& client, wl_output* output)
    : m_client(client), m_pOutput(output)
{
    static const zwlr_layer_surface_v1_listener listener = {&CWaylandLayerSurface::OnConfigure,
                                                            &CWaylandLayerSurface::OnClosed};
    // The client must have its compositor and layer shell bound by now, and must outlive this
    // object, whose proxies live on its connection.
    m_pSurface = wl_compositor_create_surface(client.Compositor());
    m_pLayer = zwlr_layer_shell_v1_get_layer_surface(client.LayerShell(), m_pSurface, output,
                                                     ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM, kNamespace);
    zwlr_layer_surface_v1_add_listener(m_pLayer, &listener, this);
    // A size of 0 leaves the dimension to the compositor, which the protocol allows only when the
    // surface is anchored to both opposite edges, as it is next.
    zwlr_layer_surface_v1_set_size(m_pLayer, 0, 0);
    zwlr_layer_surface_v1_set_anchor(m_pLayer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                   ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                   ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_exclusive_zone(m_pLayer, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(m_pLayer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    // An empty region has to be set explicitly, since a surface without one accepts input
    // everywhere. The surface copies the region, so it can be destroyed at once.
    wl_region* none = wl_compositor_create_region(client.Compositor());
    wl_surface_set_input_region(m_pSurface, none);
    wl_region_destroy(none);
    if (client.Viewporter() && client.FractionalScale()) {
        static const wp_fractional_scale_v1_listener scaleListener = {&CWaylandLayerSurface::OnPreferredScale};
        m_pViewport = wp_viewporter_get_viewport(client.Viewporter(), m_pSurface);
        m_pFractional = wp_fractional_scale_manager_v1_get_fractional_scale(client.FractionalScale(), m_pSurface);
        wp_fractional_scale_v1_add_listener(m_pFractional, &scaleListener, this);
    }
    // This first commit carries no buffer on purpose: it asks for the first configure, and
    // attaching a buffer before that is a protocol error.
    wl_surface_commit(m_pSurface);
}

// What was made on the surface goes before the surface itself, its layer role included. The flush
// sends the requests now instead of at the event loop's next turn.
CWaylandLayerSurface::~CWaylandLayerSurface()
{
    if (m_pFrame)
        wl_callback_destroy(m_pFrame);
    DestroyBuffers();
    if (m_pFractional)
        wp_fractional_scale_v1_destroy(m_pFractional);
    if (m_pViewport)
        wp_viewport_destroy(m_pViewport);
    if (m_pLayer)
        zwlr_layer_surface_v1_destroy(m_pLayer);
    if (m_pSurface)
        wl_surface_destroy(m_pSurface);
    if (m_client.Display())
        wl_display_flush(m_client.Display());
}

void CWaylandLayerSurface::OnConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width,
                                       uint32_t height)
{
    auto* self = static_cast<CWaylandLayerSurface*>(data);
    // Each configure is acknowledged, even one whose size is not used, before any commit that
    // answers it.
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    if (width == 0 || height == 0)
        return;
    self->m_logical = QSize(int(width), int(height));
    self->Resize();
}

void CWaylandLayerSurface::OnPreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale)
{
    auto* self = static_cast<CWaylandLayerSurface*>(data);
    // Before the first configure there is no logical size to scale, so the value is only stored
    // and OnConfigure's Resize picks it up.
    if (scale == 0 || scale == self->m_nPreferred)
        return;
    self->m_nPreferred = scale;
    if (!self->m_logical.isEmpty())
        self->Resize();
}

void CWaylandLayerSurface::Resize()
{
    QSize size;
    qreal scale = 1;
    int bufferScale = 1;
    if (m_pViewport) {
        uint32_t preferred = m_nPreferred;
        if (preferred == 0) {
            // Not told yet: the output's mode over its logical width, in 120ths.
            const QSize mode = m_client.OutputMode(m_pOutput);
            const QSize logical = m_client.OutputLogicalSize(m_pOutput);
            // A mode 2880 wide over a logical width of 1920 gives (345600 + 960) / 1920 = 180, a
            // scale of 1.5. The estimate is not stored in m_nPreferred, so the compositor's own
            // value still takes effect when it comes.
            preferred = mode.isEmpty() || logical.isEmpty()
                            ? uint32_t(m_client.OutputScale(m_pOutput)) * kScaleDenominator
                            : uint32_t((int64_t(mode.width()) * kScaleDenominator + logical.width() / 2) /
                                       logical.width());
            if (preferred == 0)
                preferred = kScaleDenominator;
        }
        size = QSize(ScaledLength(m_logical.width(), preferred), ScaledLength(m_logical.height(), preferred));
        scale = qreal(preferred) / kScaleDenominator;
    } else {
        bufferScale = m_client.OutputScale(m_pOutput);
        size = m_logical * bufferScale;
        scale = bufferScale;
    }
    // Cleared before the early return because the logical size can change while the buffer size
    // does not: 1500x900 at 120 and 1000x600 at 180 both need 1500x900 pixels. The next Commit
    // then sends the destination again.
    m_bViewportSet = false;
    if (size.isEmpty() || (size == m_size && scale == m_scale))
        return;
    m_scale = scale;
    m_nBufferScale = bufferScale;
    if (size != m_size) {
        m_size = size;
        DestroyBuffers();
        if (!CreateBuffers())
            m_size = QSize();
        // The pending picture has the old size and cannot fill the new buffers; the owner is
        // expected to answer Configured with a new one.
        m_pPicture = nullptr;
        m_bHasPending = false;
    }
    emit Configured(m_size);
}

void CWaylandLayerSurface::OnClosed(void* data, zwlr_layer_surface_v1*)
{
    emit static_cast<CWaylandLayerSurface*>(data)->Closed();
}

bool CWaylandLayerSurface::CreateBuffers()
{
    static const wl_buffer_listener listener = {&CWaylandLayerSurface::OnRelease};
    const int stride = m_size.width() * 4;
    // Both buffers share one mapping, one after the other. At 1920x1080 the stride is 7680 and one
    // buffer takes 8294400 bytes, so the second starts at that offset and the mapping is 16588800
    // bytes long.
    const size_t one = size_t(stride) * size_t(m_size.height());
    const int fd = memfd_create("glowpane-desktop", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    if (ftruncate(fd, off_t(one * m_buffers.size())) != 0) {
        close(fd);
        return false;
    }
    void* memory = mmap(nullptr, one * m_buffers.size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return false;
    }
    m_pMemory = memory;
    m_nMemory = one * m_buffers.size();
    wl_shm_pool* pool = wl_shm_create_pool(m_client.Shm(), fd, int32_t(m_nMemory));
    for (size_t i = 0; i < m_buffers.size(); ++i) {
        Buffer& buffer = m_buffers[i];
        buffer.buffer = wl_shm_pool_create_buffer(pool, int32_t(i * one), m_size.width(), m_size.height(), stride,
                                                  WL_SHM_FORMAT_XRGB8888);
        // The listener gets the address of the array element, which stays fixed for the life of
        // this object, so OnRelease can mark exactly that buffer free.
        wl_buffer_add_listener(buffer.buffer, &listener, &buffer);
        buffer.bits = static_cast<uchar*>(memory) + i * one;
        buffer.busy = false;
        // New memory holds no picture yet, so the first use of each buffer must copy everything.
        buffer.stale = QRegion(QRect(QPoint(0, 0), m_size));
    }
    // The buffers keep the pool's memory alive on the compositor's side, and the local mapping
    // outlasts the descriptor, so neither the pool nor the descriptor is needed any more.
    wl_shm_pool_destroy(pool);
    close(fd);
    return true;
}

// Also works when nothing or only part was created. Destroying a wl_buffer ends its release
// events, so none can reach the entry after it is reset.
void CWaylandLayerSurface::DestroyBuffers()
{
    for (Buffer& buffer : m_buffers) {
        if (buffer.buffer)
            wl_buffer_destroy(buffer.buffer);
        buffer = Buffer();
    }
    if (m_pMemory)
        munmap(m_pMemory, m_nMemory);
    m_pMemory = nullptr;
    m_nMemory = 0;
}

void CWaylandLayerSurface::OnRelease(void* data, wl_buffer*)
{
    static_cast<Buffer*>(data)->busy = false;
    // A frame held back for want of a buffer goes out with the next frame callback or Show().
}

void CWaylandLayerSurface::OnFrameDone(void* data, wl_callback* callback, uint32_t)
{
    auto* self = static_cast<CWaylandLayerSurface*>(data);
    wl_callback_destroy(callback);
    // Reset before Commit, which stores the next callback in the same member; a null m_pFrame is
    // also what lets Show commit directly.
    self->m_pFrame = nullptr;
    if (self->m_bHasPending)
        self->Commit();
}

void CWaylandLayerSurface::Show(const QImage& picture, const QRegion& changed)
{
    if (m_size.isEmpty() || picture.size() != m_size)
        return;
    const QRegion whole(QRect(QPoint(0, 0), m_size));
    m_pending += changed.isEmpty() ? whole : changed.intersected(whole);
    // Only the address is kept. While a frame is pending, the picture must stay alive and
    // unchanged in size, and it must be complete, since Commit may also copy areas that changed in
    // earlier frames.
    m_pPicture = &picture;
    m_bHasPending = true;
    if (!m_pFrame)
        Commit();
}

void CWaylandLayerSurface::Commit()
{
    Buffer* free = nullptr;
    for (Buffer& buffer : m_buffers)
        if (!buffer.busy && !free)
            free = &buffer;
    if (!free || !m_pPicture)
        return;  // both still with the compositor: the frame waits
    // Both buffers miss this change until they are filled. Say frame 1 goes to the first buffer,
    // and frame 2, changing R, to the second. If frame 3 changes S and the first is free again,
    // its stale area is R plus S and both are copied.
    for (Buffer& buffer : m_buffers)
        buffer.stale += m_pending;
    {
        // The buffer is the surface's size, stride width * 4, XRGB: an image over it.
        QImage target(free->bits, m_size.width(), m_size.height(), m_size.width() * 4, QImage::Format_RGB32);
        QPainter painter(&target);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& rect : free->stale)
            painter.drawImage(rect, *m_pPicture, rect);
    }
    free->stale = QRegion();
    static const wl_callback_listener frameListener = {&CWaylandLayerSurface::OnFrameDone};
    wl_surface_set_buffer_scale(m_pSurface, m_nBufferScale);
    if (m_pViewport && !m_bViewportSet) {
        // The buffer's device pixels shown over the surface's logical size.
        wp_viewport_set_destination(m_pViewport, m_logical.width(), m_logical.height());
        m_bViewportSet = true;
    }
    wl_surface_attach(m_pSurface, free->buffer, 0, 0);
    // Damage covers only what differs from the frame shown last, which can be less than what was
    // copied. The rectangles are in buffer pixels, so no scale is applied.
    for (const QRect& rect : m_pending)
        wl_surface_damage_buffer(m_pSurface, rect.x(), rect.y(), rect.width(), rect.height());
    // The callback has to be requested before the commit, as it belongs to the state being
    // committed.
    m_pFrame = wl_surface_frame(m_pSurface);
    wl_callback_add_listener(m_pFrame, &frameListener, this);
    wl_surface_commit(m_pSurface);
    // From here the compositor may read the memory, so nothing draws into this buffer until
    // OnRelease.
    free->busy = true;
    m_pending = QRegion();
    m_bHasPending = false;
}
