// CX11DesktopView: a desktop window for every screen, their stacking and what covers them.
#include "CX11DesktopView.h"

#include "CDesktopRestart.h"
#include "CDesktopWindow.h"
#include "CX11Desktop.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSet>

CX11DesktopView::CX11DesktopView(bool unmanaged) : m_bUnmanaged(unmanaged) {}

CX11DesktopView::~CX11DesktopView() = default;

void CX11DesktopView::Start()
{
    for (QScreen* screen : QGuiApplication::screens())
        AddScreen(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, &CX11DesktopView::AddScreen);
    connect(qApp, &QGuiApplication::screenRemoved, this, &CX11DesktopView::RemoveScreen);
}

std::vector<CDesktopPane*> CX11DesktopView::Panes() const
{
    std::vector<CDesktopPane*> panes;
    for (const auto& window : m_windows)
        panes.push_back(window.get());
    return panes;
}

void CX11DesktopView::AddScreen(QScreen* screen)
{
    auto window = std::make_unique<CDesktopWindow>(screen, m_bUnmanaged);
    CDesktopWindow* raw = window.get();
    connect(screen, &QScreen::geometryChanged, raw, &CDesktopWindow::FollowScreen);
    m_windows.push_back(std::move(window));
    emit PaneReady(raw);  // the window is made and shown as it is filled
    WatchStacking();
}

void CX11DesktopView::RemoveScreen(QScreen* screen)
{
    for (auto it = m_windows.begin(); it != m_windows.end(); ++it) {
        if ((*it)->Screen() == screen) {
            m_windows.erase(it);
            WatchStacking();
            return;
        }
    }
}

void CX11DesktopView::WatchStacking()
{
    // A bridge lies just above the desktop it covers for a moment: two keeping themselves at the
    // bottom would push each other down in turn.
    if (!m_bUnmanaged || CDesktopRestart::ThisRole() == CDesktopRestart::Role::Bridge)
        return;
    QVector<unsigned long> ids;
    for (const auto& window : m_windows)
        ids.append(static_cast<unsigned long>(window->winId()));
    m_stacking.SetWindows(ids);
}

void CX11DesktopView::Survey()
{
    QSet<unsigned long> own;
    for (const auto& window : m_windows)
        own.insert(static_cast<unsigned long>(window->winId()));
    // While the desktop starts over, the other image's desktop windows lie over or under ours:
    // they hide nothing.
    if (CDesktopRestart::Overlaps())
        own.unite(CX11Desktop::WindowsWithRole(CDesktopWindow::kWindowRole));
    m_visibility.Poll(own);
    ClearAttention();
}

void CX11DesktopView::ClearAttention() const
{
    for (const auto& window : m_windows)
        if (window->isVisible())
            CX11Desktop::ClearAttention(static_cast<unsigned long>(window->winId()));
}

bool CX11DesktopView::IsCovered(const CDesktopPane& pane) const
{
    return m_visibility.IsHidden(static_cast<const CDesktopWindow&>(pane).NativeGeometry());
}
