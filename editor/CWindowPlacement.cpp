// CWindowPlacement: the 28 placement bytes of the settings record and the main window.
#include "CWindowPlacement.h"

#include "CGlowpaneApp.h"
#include "CMainFrame.h"

#include <QTimer>

bool CWindowPlacement::Apply(WindowPlacement& placement, CMainFrame* frame)
{
    if (placement.left < 0) placement.left = 0;
    if (placement.top < 0) placement.top = 0;
    if (placement.width <= 0) placement.width = CGlowpaneApp::kDefaultWidth;
    if (placement.height <= 0) placement.height = CGlowpaneApp::kDefaultHeight;
    if (!frame) return true;

    SetOuterGeometry(frame, QRect(placement.left, placement.top, placement.width, placement.height));
    if (placement.maximized) {
        // Posted, as a system command would be: the window first takes the stored rectangle.
        QTimer::singleShot(0, frame, [frame] { frame->setWindowState(frame->windowState() | Qt::WindowMaximized); });
    }
    frame->ShowControlBar(CMainFrame::kToolBar, placement.toolbarVisible != 0);
    frame->ShowControlBar(CMainFrame::kStatusBar, placement.statusBarVisible != 0);
    return true;
}

bool CWindowPlacement::Capture(WindowPlacement& placement, const CMainFrame* frame)
{
    if (!frame) return true;
    const QRect outer = frame->frameGeometry();
    placement.left = outer.left();
    placement.top = outer.top();
    placement.width = outer.width();
    placement.height = outer.height();
    placement.maximized = frame->isMaximized() ? 1 : 0;
    placement.toolbarVisible = frame->IsControlBarVisible(CMainFrame::kToolBar) ? 1 : 0;
    placement.statusBarVisible = frame->IsControlBarVisible(CMainFrame::kStatusBar) ? 1 : 0;
    return true;
}

void CWindowPlacement::SetOuterGeometry(CMainFrame* frame, const QRect& outer)
{
    // The frame's decoration is known once the window manager has framed the window.
    const QRect client = frame->geometry();
    const QRect framed = frame->frameGeometry();
    const int extraWidth = qMax(0, framed.width() - client.width());
    const int extraHeight = qMax(0, framed.height() - client.height());
    frame->move(outer.topLeft());
    frame->resize(qMax(1, outer.width() - extraWidth), qMax(1, outer.height() - extraHeight));
}
