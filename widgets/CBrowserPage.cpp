// Navigation policy of the hosted page and the silencing of its console.
#include "CBrowserPage.h"

#include "WebEngineSetup.h"

#include <QDesktopServices>
#include <QTimer>
#include <cstdio>

CBrowserPage::CBrowserPage(QWebEngineProfile* pProfile, QObject* pParent)
    : QWebEnginePage(pProfile, pParent)
{
    // Every permission a page might ask for (camera, location, notifications ...) is refused.
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, QWebEnginePage::Feature feature) {
                setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
}

bool CBrowserPage::IsExternalLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || scheme == QLatin1String("mailto");
}

// The order matters: a popup passes its address on and loads nothing, then our own scheme is let
// in, then about and data in frames only. What is left is refused here, and a clicked web or mail
// link is opened outside as well. A script that sends the page to an https address is refused
// without opening anything, since that is no click.
bool CBrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool bMainFrame)
{
    if (m_bPopup) {
        if (IsExternalLink(url))
            QDesktopServices::openUrl(url);
        // Deleted later because the engine is still inside a call on this very page.
        QTimer::singleShot(0, this, &QObject::deleteLater);
        return false;
    }
    if (url.scheme() == QLatin1String(WebEngineSetup::SchemeName)
        && type != NavigationTypeLinkClicked)
        return true; // our page, its reload, its frames
    if (url.scheme() == QLatin1String("about") || url.scheme() == QLatin1String("data"))
        return !bMainFrame;
    if (type == NavigationTypeLinkClicked && IsExternalLink(url))
        QDesktopServices::openUrl(url);
    return false;
}

QWebEnginePage* CBrowserPage::createWindow(WebWindowType type)
{
    Q_UNUSED(type);
    // Shares this page's profile and has it as parent, so a popup that never receives an address
    // is deleted along with this page.
    auto* popup = new CBrowserPage(profile(), this);
    popup->m_bPopup = true;
    return popup;
}

void CBrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& strMessage,
                                            int nLine, const QString& strSource)
{
    // Pages are quiet; GLOWPANE_BROWSER_LOG=1 shows what they print, for diagnosis.
    static const bool bLog = qEnvironmentVariableIntValue("GLOWPANE_BROWSER_LOG") != 0;
    if (bLog)
        std::fprintf(stderr, "%lld ms page[%d] %s:%d: %s\n", WebEngineSetup::Elapsed(), int(level), qPrintable(strSource), nLine,
                     qPrintable(strMessage));
}
