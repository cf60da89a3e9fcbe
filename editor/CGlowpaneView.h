// CGlowpaneView: the live preview — the exported page filling the view, a taskbar along its foot.
#pragma once

#include "CBrowserInputWnd.h"

#include <QTimer>
#include <QWidget>

class CGlowpaneDoc;
class CTaskbarBanner;
class CWebBrowser2;

class CGlowpaneView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTaskbarHeight = 30;  // a real taskbar's height at full screen height
    static constexpr int kAttachPeriodMs = 100;

    explicit CGlowpaneView(CGlowpaneDoc* doc, QWidget* parent = nullptr);
    ~CGlowpaneView() override;

    CGlowpaneDoc* GetDocument() const { return m_pDoc; }
    CWebBrowser2* Browser() const { return m_pBrowser; }
    CBrowserInputWnd& InputWindow() { return m_wndInput; }
    CTaskbarBanner* TaskbarStrip() const { return m_pTaskbar; }

    // A new or opened document: show it.
    void OnInitialUpdate();
    // The document changed: export the page into the preview folder and show it.
    void OnUpdate(CGlowpaneView* sender);

    // The page the browser shows ("Glowpane.htm" in the preview folder).
    QString PagePath() const;
    bool IsNavigated() const { return m_bNavigated; }
    int NavigationCount() const { return m_nNavigations; }
    int RefreshCount() const { return m_nRefreshes; }
    int RebuildCount() const { return m_nRebuilds; }
    // Page loads the browser finished (a refresh during a load replaces that load); refreshes
    // shown in place are not loads.
    int LoadCount() const { return m_nLoads; }
    // True from a rebuild until the browser has shown the rewritten page (loaded, or in place).
    bool IsLoadPending() const { return m_bLoadPending; }
    // The taskbar's height for a view of clientHeight on a screen of screenHeight pixels.
    static int TaskbarHeight(int clientHeight, int screenHeight);

signals:
    // The page was written again and the browser was told to show it.
    void PreviewRebuilt();
    // The browser finished loading the page, or showed the rewritten page in place.
    void PreviewLoaded();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();
    void OnAttachTimer();

    CGlowpaneDoc* m_pDoc;
    CTaskbarBanner* m_pTaskbar;
    CWebBrowser2* m_pBrowser;
    bool m_bNavigated = false;
    int m_nScreenHeight;
    int m_nScreenWidth;
    CBrowserInputWnd m_wndInput;
    QTimer m_attachTimer;
    int m_nNavigations = 0;
    int m_nRefreshes = 0;
    int m_nRebuilds = 0;
    int m_nLoads = 0;
    bool m_bLoadPending = false;
};
