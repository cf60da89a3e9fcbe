// The request filter of the wallpaper's browser profile: every request the page rule refuses is blocked.
#include "PageInterceptor.h"

#include <QMutexLocker>

void PageInterceptor::SetFolders(const QStringList& folders)
{
    QMutexLocker locker(&m_lock);
    m_rule.SetFolders(folders);
}

void PageInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    bool allowed;
    {
        QMutexLocker locker(&m_lock);
        allowed = m_rule.Allows(info.requestUrl());
    }
    if (!allowed) {
        if (qEnvironmentVariableIntValue("GLOWPANE_BROWSER_LOG"))
            qInfo("glowpane wallpaper blocked: %s", qPrintable(info.requestUrl().toString()));
        info.block(true);
    }
}
