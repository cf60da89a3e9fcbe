// The request filter of the wallpaper's browser profile: every request the page rule refuses is blocked.
#pragma once

#include "PageFolderRule.h"

#include <QMutex>
#include <QWebEngineUrlRequestInterceptor>

class PageInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void SetFolders(const QStringList& folders);
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    QMutex m_lock;  // Qt may ask from its network thread
    PageFolderRule m_rule;
};
