// CX11DesktopView: the live desktop as X11 desktop windows, one per screen (CDesktopWindow),
// followed as screens come and go. Under a tiling window manager the windows are unmanaged and
// CX11Stacking keeps them at the bottom; a window is covered when CX11Coverage finds
// it hidden under others.
#pragma once

#include "CX11Stacking.h"
#include "CDesktopView.h"
#include "CX11Coverage.h"

#include <memory>
#include <vector>

class CDesktopWindow;
class QScreen;

class CX11DesktopView : public CDesktopView {
public:
    // unmanaged: override-redirect windows kept at the bottom, for a tiling window manager.
    explicit CX11DesktopView(bool unmanaged);
    ~CX11DesktopView() override;

    void Start() override;
    std::vector<CDesktopPane*> Panes() const override;
    void Survey() override;
    bool IsCovered(const CDesktopPane& pane) const override;
    QString CoveredText() const override { return QStringLiteral("desktop hidden"); }

protected:
    // No attention flag on our windows (checked at each survey).
    void ClearAttention() const;

private:
    void AddScreen(QScreen* screen);
    void RemoveScreen(QScreen* screen);
    void WatchStacking();

    bool m_bUnmanaged;
    CX11Stacking m_stacking;
    std::vector<std::unique_ptr<CDesktopWindow>> m_windows;
    CX11Coverage m_visibility;
};
