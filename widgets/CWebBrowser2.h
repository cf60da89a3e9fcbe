// The browser host: shows one exported page (unchanged) with its Flash movie played by Ruffle.
#pragma once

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

    // Reads bgcolor="#rrggbb" from a page's body tag; invalid colour when there is none.
    static QColor ReadBackgroundColor(const QByteArray& page);

signals:
    void loadFinished(bool bOk);

private:
    void EnsureView();
    void ShowFallback();
    void ApplyBackground();

    QPointer<QWebEngineView> m_pView;
    QString m_strPage;
    QColor m_background = Qt::white;
    bool m_bFailed = false;
};
