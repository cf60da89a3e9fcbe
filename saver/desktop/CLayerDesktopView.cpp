// CLayerDesktopView: outputs, a layer-surface pane for each, and the windows that cover them.
#include "CLayerDesktopView.h"

#include "CLayerPane.h"
#include "CWaylandToplevels.h"
#include "SaverLog.h"

#include <QCoreApplication>

// Keeps one CLayerPane per output on a single Wayland connection and reports when a pane is ready
// or the cover changes. Connect() has to succeed before Start(), which makes the first panes;
// after that the client's signals add, log and remove them. The view owns the panes in m_panes,
// and Panes() lends out plain pointers that end with their output.
CLayerDesktopView::CLayerDesktopView() = default;

CLayerDesktopView::~CLayerDesktopView()
{
    // Panes and toplevels were built on m_client, so they go while it still exists.
    m_panes.clear();
    m_pToplevels.reset();
}

bool CLayerDesktopView::Connect()
{
    return m_client.Connect() && m_client.Compositor() && m_client.Shm() && m_client.LayerShell();
}

void CLayerDesktopView::Start()
{
    m_pToplevels = std::make_unique<CWaylandToplevels>(m_client);
    connect(m_pToplevels.get(), &CWaylandToplevels::Changed, this, &CDesktopView::CoverChanged);
    connect(&m_client, &CWaylandClient::OutputAdded, this, &CLayerDesktopView::AddOutput);
    connect(&m_client, &CWaylandClient::OutputRemoved, this, &CLayerDesktopView::RemoveOutput);
    connect(&m_client, &CWaylandClient::OutputChanged, this, &CLayerDesktopView::LogPlace);
    connect(&m_client, &CWaylandClient::Lost, this, [] {
        SaverLog(QStringLiteral("the Wayland compositor went away"));
        QCoreApplication::exit(0);
    });
    // Outputs the client already knows get their panes here; later ones arrive through
    // OutputAdded.
    for (wl_output* output : m_client.Outputs())
        AddOutput(output);
    m_client.Watch();
}

std::vector<CDesktopPane*> CLayerDesktopView::Panes() const
{
    std::vector<CDesktopPane*> panes;
    for (const auto& pane : m_panes)
        panes.push_back(pane.get());
    return panes;
}

bool CLayerDesktopView::IsCovered(const CDesktopPane& pane) const
{
    // Before Start() there are no toplevels and nothing counts as covered. The cast relies on the
    // pane being one of this view's own.
    return m_pToplevels && m_pToplevels->Covers(static_cast<const CLayerPane&>(pane).Output());
}

void CLayerDesktopView::AddOutput(wl_output* output)
{
    auto pane = std::make_unique<CLayerPane>(m_client, output);
    CLayerPane* raw = pane.get();
    connect(raw, &CLayerPane::Configured, this, [this, raw] {
        SaverLog(QStringLiteral("%1: scale %2, drawn at %3x%4")
                     .arg(raw->Where())
                     .arg(raw->Scale())
                     .arg(raw->Size().width())
                     .arg(raw->Size().height()));
        emit PaneReady(raw);
    });
    connect(raw, &CLayerPane::Closed, this, [this, output] { RemoveOutput(output); });
    m_panes.push_back(std::move(pane));
    SaverLog(QStringLiteral("a layer surface for output %1").arg(m_panes.size()));
    // LogPlace searches m_panes, so the pane has to be stored first.
    LogPlace(output);
}

// Where the output is on the desktop, as its pane's Geometry() gives it.
void CLayerDesktopView::LogPlace(wl_output* output)
{
    for (const auto& pane : m_panes) {
        const QRect area = pane->Geometry();
        // An output whose area or name is not known yet is passed over; OutputChanged brings
        // another try.
        if (pane->Output() == output && !area.isEmpty() && !pane->ScreenName().isEmpty())
            SaverLog(QStringLiteral("output %1: %2x%3 at %4,%5")
                         .arg(pane->ScreenName())
                         .arg(area.width())
                         .arg(area.height())
                         .arg(area.x())
                         .arg(area.y()));
    }
}

void CLayerDesktopView::RemoveOutput(wl_output* output)
{
    for (auto it = m_panes.begin(); it != m_panes.end(); ++it) {
        // The call may come from the pane's own Closed signal, so the pane is released to
        // deleteLater() instead of being destroyed while it is still emitting. A second call for
        // the same output finds no pane and does nothing.
        if ((*it)->Output() == output) {
            (*it).release()->deleteLater();
            m_panes.erase(it);
            return;
        }
    }
}
