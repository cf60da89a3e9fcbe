// The page object of CWebBrowser2: our pages load in place, clicked links open in the user's browser.
#pragma once

#include <QWebEnginePage>

class CBrowserPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit CBrowserPage(QWebEngineProfile* pProfile, QObject* pParent = nullptr);

    // Addresses a link may open outside: web and mail addresses only, never local files or programs.
    static bool IsExternalLink(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool bMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& strMessage,
                                  int nLine, const QString& strSource) override;

private:
    bool m_bPopup = false; // a stand-in for a new window: hands its first address on, then goes
};
