// CShellDesktopView: cover knowledge and mode from the shell extension, the still for the lock screen.
#include "CShellDesktopView.h"

#include "CStillWallpaper.h"
#include "CDesktopWindow.h"
#include "CProcessLauncher.h"
#include "SaverLog.h"

CShellDesktopView::CShellDesktopView() : CX11DesktopView(false)
{
    m_still.setSingleShot(true);
    m_still.setInterval(kStillDelayMs);
    connect(&m_still, &QTimer::timeout, this, &CShellDesktopView::SetStill);
    connect(&m_shell, &CShellBackground::Changed, this, &CShellDesktopView::ShellChanged);
}

void CShellDesktopView::Start()
{
    CX11DesktopView::Start();
    ShellChanged();
}

void CShellDesktopView::ShellChanged()
{
    if (m_shell.IsShowing() && !m_bStillSet && !m_still.isActive())
        m_still.start();
    emit CoverChanged();
}

void CShellDesktopView::Survey()
{
    if (!m_shell.IsPresent())
        CX11DesktopView::Survey();
    else
        ClearAttention();
}

bool CShellDesktopView::IsCovered(const CDesktopPane& pane) const
{
    if (!m_shell.IsPresent())
        return CX11DesktopView::IsCovered(pane);
    const CShellBackground::Monitor* monitor = m_shell.MonitorAt(static_cast<const CDesktopWindow&>(pane).geometry());
    return monitor && monitor->covered;
}

QString CShellDesktopView::CoveredText() const
{
    return m_shell.IsPresent() ? QStringLiteral("desktop covered") : CX11DesktopView::CoveredText();
}

QString CShellDesktopView::ModeText(const QString& mode) const
{
    if (m_shell.IsShowing())
        return QStringLiteral("GNOME Shell background");
    const QString absence = m_shell.Absence();
    return absence.isEmpty() ? mode : QStringLiteral("%1 (the GNOME Shell extension is %2)").arg(mode, absence);
}

void CShellDesktopView::PageChanged()
{
    m_bStillSet = false;
    if (m_shell.IsShowing())
        m_still.start();
}

// GNOME's background picture becomes a still of the page (what the lock screen shows); with
// several monitors, one picture spans them, each monitor's own page at its place. Disabling the
// desktop puts the earlier picture back (CDesktopControl).
void CShellDesktopView::SetStill()
{
    const std::vector<CDesktopPane*> panes = Panes();
    if (panes.empty() || !m_shell.IsShowing())
        return;
    CProcessLauncher launcher;
    if (panes.size() == 1) {
        const QImage still = static_cast<CDesktopWindow*>(panes.front())->grab().toImage();
        m_bStillSet = CStillWallpaper::SetStill(still, launcher, QStringLiteral("GNOME"));
        return;
    }
    std::vector<CStillWallpaper::ScreenStill> stills;
    for (CDesktopPane* pane : panes)
        stills.push_back({pane->ScreenName(), pane->Geometry(), static_cast<CDesktopWindow*>(pane)->grab().toImage()});
    m_bStillSet = CStillWallpaper::SetScreenStills(stills, launcher, QStringLiteral("GNOME"));
}
