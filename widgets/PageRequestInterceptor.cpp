// Request filter of the browser profile: pages read their folder and Ruffle, everything else is blocked.
#include "PageRequestInterceptor.h"

#include "WebEngineSetup.h"

bool PageRequestInterceptor::IsAllowed(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String(WebEngineSetup::SchemeName) || scheme == QLatin1String("data")
        || scheme == QLatin1String("blob") || scheme == QLatin1String("about");
}

void PageRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    if (!IsAllowed(info.requestUrl())) {
        if (qEnvironmentVariableIntValue("GLOWPANE_BROWSER_LOG"))
            qInfo("glowpane blocked: %s", qPrintable(info.requestUrl().toString()));
        info.block(true);
    }
}
