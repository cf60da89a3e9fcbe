// CLayerDesktopView: the live desktop on a wlroots compositor, drawn on layer surfaces of our
// own Wayland connection (one CLayerPane per output, outputs followed as they come and go) while
// Qt itself runs off screen. A pane is covered while a maximised or full-screen window is on its
// output (CWaylandToplevels).
#pragma once

#include "CDesktopView.h"
#include "CWaylandClient.h"

#include <memory>
#include <vector>

class CLayerPane;
class CWaylandToplevels;
struct wl_output;

class CLayerDesktopView : public CDesktopView {
public:
    CLayerDesktopView();
    ~CLayerDesktopView() override;

    // Connects to the compositor; false when it offers no layer surfaces.
    bool Connect();

    void Start() override;
    std::vector<CDesktopPane*> Panes() const override;
    bool IsCovered(const CDesktopPane& pane) const override;
    QString CoveredText() const override { return QStringLiteral("desktop covered"); }

private:
    void AddOutput(wl_output* output);
    void RemoveOutput(wl_output* output);
    void LogPlace(wl_output* output);

    CWaylandClient m_client;
    std::unique_ptr<CWaylandToplevels> m_pToplevels;
    std::vector<std::unique_ptr<CLayerPane>> m_panes;
};
