// CWaylandLayerSurface: a picture shown on one output as a wlr layer surface in the bottom layer
// (above a still-wallpaper program's background surface, below every window), anchored to all
// edges over other surfaces' exclusive zones, taking neither the keyboard nor the pointer (its
// input region is empty, so clicks reach what lies below).
//
// The buffers have the output's device pixels. Where the compositor offers a fractional scale and
// viewports, the buffer is the logical size times the scale it prefers for the surface (in 120ths,
// rounded half away from zero) and a viewport shows it at the logical size, so 1.5 is drawn
// sharp at 1.5; until it tells its preference, the output's mode over its logical size is taken.
// Elsewhere the buffer is the logical size times the output's integer scale, shown with that
// buffer scale (a fractional scale is then drawn at the next whole one and shrunk by the
// compositor).
// Two wl_shm buffers take turns. Show() copies only what changed since a buffer was last shown
// into it, damages only the changed rectangles and commits at most once per frame callback:
// while the compositor draws no frames of the output (it is covered), nothing is committed.
#pragma once

#include <QImage>
#include <QObject>
#include <QRegion>
#include <QSize>

#include <array>
#include <cstdint>

struct wl_buffer;
struct wl_callback;
struct wl_output;
struct wl_surface;
struct wp_fractional_scale_v1;
struct wp_viewport;
struct zwlr_layer_surface_v1;
class CWaylandClient;

class CWaylandLayerSurface : public QObject {
    Q_OBJECT
public:
    CWaylandLayerSurface(CWaylandClient& client, wl_output* output);
    ~CWaylandLayerSurface() override;

    wl_output* Output() const { return m_pOutput; }
    // The size in device pixels (the compositor's logical size times Scale()); empty until the
    // first configure.
    QSize Size() const { return m_size; }
    // Device pixels per logical pixel: 1, 2, or a fraction such as 1.5 where the compositor offers it.
    qreal Scale() const { return m_scale; }
    bool IsFractional() const { return m_pViewport != nullptr; }
    // Shows the changed part of picture (the surface's size); the whole picture with an empty
    // region. Kept for the next frame callback while the previous frame is not drawn yet.
    void Show(const QImage& picture, const QRegion& changed = QRegion());

signals:
    void Configured(QSize size);  // the first size or a new one
    void Closed();                // the compositor no longer shows it

private:
    struct Buffer {
        wl_buffer* buffer = nullptr;
        uchar* bits = nullptr;
        bool busy = false;
        QRegion stale;  // what changed since this buffer was last filled
    };

    static void OnConfigure(void* data, zwlr_layer_surface_v1* surface, uint32_t serial, uint32_t width,
                            uint32_t height);
    static void OnClosed(void* data, zwlr_layer_surface_v1* surface);
    static void OnPreferredScale(void* data, wp_fractional_scale_v1* fractional, uint32_t scale);
    // Sizes the buffers for the logical size at the current scale; emits Configured when that changed.
    void Resize();
    static void OnRelease(void* data, wl_buffer* buffer);
    static void OnFrameDone(void* data, wl_callback* callback, uint32_t time);
    bool CreateBuffers();
    void DestroyBuffers();
    void Commit();

    CWaylandClient& m_client;
    wl_output* m_pOutput;
    wl_surface* m_pSurface = nullptr;
    zwlr_layer_surface_v1* m_pLayer = nullptr;
    wp_viewport* m_pViewport = nullptr;
    wp_fractional_scale_v1* m_pFractional = nullptr;
    uint32_t m_nPreferred = 0;  // the compositor's scale in 120ths; 0 while not told
    QSize m_logical;            // the compositor's size for the surface
    bool m_bViewportSet = false;
    wl_callback* m_pFrame = nullptr;
    QSize m_size;
    qreal m_scale = 1;
    int m_nBufferScale = 1;
    std::array<Buffer, 2> m_buffers;
    void* m_pMemory = nullptr;
    size_t m_nMemory = 0;
    const QImage* m_pPicture = nullptr;  // the picture of the pending frame
    QRegion m_pending;                   // its changes not shown yet
    bool m_bHasPending = false;
};
