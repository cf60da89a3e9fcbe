// Refuses every request a page makes that does not go to our own scheme: no network, no file:// reads.
#pragma once

#include <QWebEngineUrlRequestInterceptor>

class PageRequestInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

    // True for addresses a page may load: our scheme, and data/blob addresses made inside the page.
    static bool IsAllowed(const QUrl& url);
};
