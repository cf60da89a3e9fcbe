// CWaylandClient: our own connection to the Wayland compositor, beside (not through) Qt.
//
// Binds the globals the desktop needs (compositor, shm, layer shell, foreign toplevels, and the
// viewporter and fractional scale where offered) and every output with its name and place
// (xdg-output, where offered), follows outputs that come and go, and dispatches the connection's events from
// Qt's event loop once Watch() is called: a socket notifier reads, and the requests made since
// are flushed before the loop sleeps.
#pragma once

#include "CWaylandConnection.h"

#include <QObject>
#include <QRect>
#include <QSize>
#include <QSocketNotifier>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

struct wl_compositor;
struct wl_display;
struct wl_output;
struct wl_shm;
struct wp_fractional_scale_manager_v1;
struct wp_viewporter;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_layer_shell_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
Q_DECLARE_OPAQUE_POINTER(wl_output*)

class CWaylandClient : public QObject {
    Q_OBJECT
public:
    CWaylandClient();
    ~CWaylandClient() override;

    // Connects to WAYLAND_DISPLAY and reads the registry; false when no compositor answers.
    bool Connect();
    // Dispatches from Qt's event loop from now on.
    void Watch();
    // Sends the requests made so far and waits until the compositor handled them.
    bool Roundtrip();

    QStringList Globals() const { return m_globals; }
    wl_display* Display() const { return m_connection.Display(); }
    wl_compositor* Compositor() const { return m_pCompositor; }
    wl_shm* Shm() const { return m_pShm; }
    zwlr_layer_shell_v1* LayerShell() const { return m_pLayerShell; }
    zwlr_foreign_toplevel_manager_v1* Toplevels() const { return m_pToplevels; }
    // Both null unless the compositor offers both: a fractional scale needs the viewport.
    wp_viewporter* Viewporter() const { return m_pFractional ? m_pViewporter : nullptr; }
    wp_fractional_scale_manager_v1* FractionalScale() const { return m_pViewporter ? m_pFractional : nullptr; }
    std::vector<wl_output*> Outputs() const;
    // The output's name as users see it ("HDMI-1"); empty while the compositor has not told it.
    QString OutputName(wl_output* output) const;
    // The output's size in logical pixels (xdg-output's, else its mode over its scale); empty
    // while not told.
    QSize OutputLogicalSize(wl_output* output) const;
    // The output's area in the compositor's logical desktop coordinates (xdg-output's position,
    // else the output's own); empty while its size is not told.
    QRect OutputGeometry(wl_output* output) const;
    // The output's integer scale: the buffer scale that draws it at device pixels (a compositor
    // gives the next whole number for a fractional scale and shrinks the buffer itself).
    int OutputScale(wl_output* output) const;
    // The output's current mode in device pixels; empty while not told.
    QSize OutputMode(wl_output* output) const;

signals:
    void OutputAdded(wl_output* output);
    void OutputRemoved(wl_output* output);  // the output is destroyed right after
    void OutputChanged(wl_output* output);  // the compositor told all of a change (its mode, scale, place)
    void Lost();                            // the connection broke

private:
    void OnGlobal(uint32_t name, const char* interface, uint32_t version);
    void OnGlobalRemove(uint32_t name);
    void Dispatch();
    void Flush();

    void RequestOutputName(wl_output* output);
    static void OnOutputName(void* data, zxdg_output_v1* xdgOutput, const char* name);
    static void OnOutputSize(void* data, zxdg_output_v1* xdgOutput, int32_t width, int32_t height);
    static void OnOutputScale(void* data, wl_output* output, int32_t factor);
    static void OnOutputPlace(void* data, wl_output* output, int32_t x, int32_t y, int32_t, int32_t, int32_t,
                              const char*, const char*, int32_t);
    static void OnOutputMode(void* data, wl_output* output, uint32_t flags, int32_t width, int32_t height, int32_t);
    static void OnOutputPosition(void* data, zxdg_output_v1* xdgOutput, int32_t x, int32_t y);
    static void OnOutputDone(void* data, wl_output* output);

    struct Output {
        uint32_t name = 0;
        wl_output* output = nullptr;
        zxdg_output_v1* xdgOutput = nullptr;
        QString outputName;
        QSize logicalSize;     // xdg-output's
        QPoint logicalPosition;
        bool hasLogicalPosition = false;
        QPoint position;       // the output's own (the compositor's space)
        QSize mode;            // the current mode, device pixels
        int scale = 1;
    };
    const Output* Find(wl_output* output) const;  // null for one not (or no longer) known

    CWaylandConnection m_connection;  // first in, last out: what is bound on it goes before it
    wl_compositor* m_pCompositor = nullptr;
    wl_shm* m_pShm = nullptr;
    zwlr_layer_shell_v1* m_pLayerShell = nullptr;
    zwlr_foreign_toplevel_manager_v1* m_pToplevels = nullptr;
    zxdg_output_manager_v1* m_pOutputManager = nullptr;
    wp_viewporter* m_pViewporter = nullptr;
    wp_fractional_scale_manager_v1* m_pFractional = nullptr;
    std::vector<Output> m_outputs;
    QStringList m_globals;
    std::unique_ptr<QSocketNotifier> m_pNotifier;
    QMetaObject::Connection m_flush;
};
