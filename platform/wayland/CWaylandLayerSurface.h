// CWaylandLayerSurface: a picture shown on one output as a wlr layer surface in the bottom layer
// (above a still-wallpaper program's background surface, below every window), anchored to all
// edges over other surfaces' exclusive zones, taking neither the keyboard nor the pointer (its
// input region is empty, so clicks reach what lies below).
//
// The buffers have the output's device pixels: the compositor's logical size times the output's
// integer scale, shown with that buffer scale (so a scale of 2 is drawn sharp, and a fractional
// one from the next whole scale, which the compositor shrinks).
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
    int Scale() const { return m_nScale; }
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
    static void OnRelease(void* data, wl_buffer* buffer);
    static void OnFrameDone(void* data, wl_callback* callback, uint32_t time);
    bool CreateBuffers();
    void DestroyBuffers();
    void Commit();

    CWaylandClient& m_client;
    wl_output* m_pOutput;
    wl_surface* m_pSurface = nullptr;
    zwlr_layer_surface_v1* m_pLayer = nullptr;
    wl_callback* m_pFrame = nullptr;
    QSize m_size;
    int m_nScale = 1;
    std::array<Buffer, 2> m_buffers;
    void* m_pMemory = nullptr;
    size_t m_nMemory = 0;
    const QImage* m_pPicture = nullptr;  // the picture of the pending frame
    QRegion m_pending;                   // its changes not shown yet
    bool m_bHasPending = false;
};
