// CDesktopView: one way the live desktop shows — desktop windows on X11 (CX11DesktopView) or
// layer surfaces of our own Wayland connection (CLayerDesktopView).
//
// A view keeps one pane per screen and follows the screens as they come and go; it says when a
// pane can be filled (its size is known) and whether a window covers it. What each pane shows,
// the stored loops and why the desktop rests are the session's (CDesktopSession), the same for both.
#pragma once

#include "CDesktopPane.h"

#include <QObject>
#include <QString>

#include <vector>

class CDesktopView : public QObject {
    Q_OBJECT
public:
    // Makes the panes of the screens there now; PaneReady follows for each once it can be filled.
    virtual void Start() = 0;
    virtual std::vector<CDesktopPane*> Panes() const = 0;

    // Looks at what is on screen, before IsCovered is asked about the panes.
    virtual void Survey() {}
    // Whether windows keep pane out of sight (maximised or full screen over it).
    virtual bool IsCovered(const CDesktopPane& pane) const = 0;
    // How the log says it: "desktop hidden", "desktop covered".
    virtual QString CoveredText() const = 0;
    // The status's mode for this view, given the session's word for it ("window").
    virtual QString ModeText(const QString& mode) const { return mode; }
    // The session loaded another page.
    virtual void PageChanged() {}

signals:
    void PaneReady(CDesktopPane* pane);  // a new pane, or one whose size changed
    void CoverChanged();                 // windows moved: ask IsCovered again
};
