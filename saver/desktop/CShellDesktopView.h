// CShellDesktopView: the live desktop under GNOME Shell — the X11 desktop windows of
// CX11DesktopView, shown by our shell extension in the shell's own background (CShellBackground).
//
// While the extension runs, it says which monitors windows cover (native and X11 windows alike,
// resumed while the Activities overview shows the backgrounds) and the panes follow that; the
// project's still becomes GNOME's own background picture, which the lock screen shows. Without
// the extension (not loaded yet, disabled by the user, refused by the shell) the windows are an
// ordinary XWayland desktop and the X11 survey decides, as CX11DesktopView does everywhere else.
#pragma once

#include "CShellBackground.h"
#include "CX11DesktopView.h"

#include <QTimer>

class CShellDesktopView : public CX11DesktopView {
public:
    CShellDesktopView();

    void Start() override;
    void Survey() override;
    bool IsCovered(const CDesktopPane& pane) const override;
    QString CoveredText() const override;
    QString ModeText(const QString& mode) const override;
    void PageChanged() override;

    static constexpr int kStillDelayMs = 8000;  // after the page started: the movie's first frames

private:
    void ShellChanged();
    void SetStill();

    CShellBackground m_shell;
    QTimer m_still;
    bool m_bStillSet = false;
};
