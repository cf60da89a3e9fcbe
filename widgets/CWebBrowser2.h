// The browser host: shows one exported page (unchanged) with its Flash movie played by Ruffle.
#pragma once

#include "CPageRefresh.h"

#include <QByteArray>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

class QWebEngineView;

class CWebBrowser2 : public QWidget
{
    Q_OBJECT
public:
    explicit CWebBrowser2(QWidget* pParent = nullptr);
    ~CWebBrowser2() override;

    // Shows the page at its full path. The first load; later loads of the same path use Refresh().
    void Navigate2(const QString& strPagePath);
    // Reloads the page last navigated to (it is rewritten under the same path), bypassing caches.
    void Refresh();
    // Shows the rewritten page without a reload where that shows exactly what Refresh() would:
    // the running document takes the new page's content and keeps its movie player, resized into
    // the new layout, when the movie file and its tags are unchanged. Falls back to Refresh() on the
    // first load, while a load is under way, when the movie changed, when the page holds more than
    // plain layers, or on any error. Needs SetInPlaceAllowed(true) before the first load.
    void RefreshInPlace();
    // On: loads remember the page and its files' signatures, so that RefreshInPlace can compare.
    // Off (the default): RefreshInPlace is Refresh().
    void SetInPlaceAllowed(bool bAllowed) { m_bInPlaceAllowed = bAllowed; }
    bool IsInPlaceAllowed() const { return m_bInPlaceAllowed; }
    // Refreshes shown in place, and full loads started (Navigate2, Refresh, fallbacks).
    int InPlaceCount() const { return m_nInPlace; }
    int ReloadCount() const { return m_nReloads; }

    // The widget that receives the page's mouse and keyboard input, null until WebEngine made it;
    // the host widget itself once WebEngine failed (it shows the background colour and takes input).
    QWidget* InnerWindow() const;
    // The WebEngine view, null when WebEngine is not available or has failed.
    QWebEngineView* View() const;
    // The page's background colour, read from its body tag (white until a page is known).
    QColor BackgroundColor() const { return m_background; }
    // True when WebEngine could not start or its renderer died: only the background colour shows
    // (after a renderer died, the next Navigate2 or Refresh tries again).
    bool HasFailed() const { return m_bFailed; }
    QString PagePath() const { return m_strPage; }

    // Frozen, the page keeps its state but Chromium neither draws it nor runs its timers: shown
    // (this browser when null, else the window it sits in) is hidden and the page frozen; thawed,
    // the page goes on where it was and shown shows again.
    void SetFrozen(bool frozen, QWidget* shown = nullptr);

    // Reads bgcolor="#rrggbb" from a page's body tag; invalid colour when there is none.
    static QColor ReadBackgroundColor(const QByteArray& page);

signals:
    void loadFinished(bool bOk);
    // A refresh in place is on screen: the frames after the change have been painted.
    void refreshedInPlace();

private:
    void EnsureView();
    void ShowFallback();
    void ApplyBackground();
    // Reads the page file (empty when it cannot be read) and takes its background colour.
    QByteArray ReadPage();
    void Reload(const QByteArray& page);
    void InPlaceFailed(const QString& why);

    CPageRefresh m_refresh;
    bool m_bInPlaceAllowed = false;
    bool m_bLoading = false;
    bool m_bLoadOk = false;
    int m_nInPlace = 0;
    int m_nReloads = 0;

    QPointer<QWebEngineView> m_pView;
    QString m_strPage;
    QColor m_background = Qt::white;
    bool m_bFailed = false;
};
