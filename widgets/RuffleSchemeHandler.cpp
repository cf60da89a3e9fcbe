// Our URL scheme: Ruffle's files from the resources, page files from allowed folders, nothing else.
#include "RuffleSchemeHandler.h"

#include "PageFolders.h"
#include "WebEngineSetup.h"

#include <QBuffer>
#include <QFile>
#include <QResource>
#include <QWebEngineUrlRequestJob>

// Expects strPagePath to start with a slash, since PagePrefix ends without one: "/a/b.htm" becomes
// path "/page/a/b.htm". setPath takes decoded text, so a percent sign in a file name is escaped
// here and restored by the decoding in requestStarted.
QUrl RuffleSchemeHandler::PageUrl(const QString& strPagePath)
{
    QUrl url;
    url.setScheme(QLatin1String(WebEngineSetup::SchemeName));
    url.setHost(QLatin1String(Host));
    url.setPath(QLatin1String(PagePrefix) + strPagePath);
    return url;
}

QString RuffleSchemeHandler::RufflePublicPath()
{
    return QLatin1String(WebEngineSetup::SchemeName) + QLatin1String("://") + QLatin1String(Host)
        + QLatin1String(RufflePrefix);
}

QByteArray RuffleSchemeHandler::RuffleFile(const QString& strName)
{
    // The comparison below is strict: a file of exactly 1048576 bytes is decompressed at each
    // call.
    constexpr qsizetype kCacheLimit = 1024 * 1024;
    static QHash<QString, QByteArray> cache;
    // With slashes refused, a name can only mean an entry directly under :/ruffle/.
    if (strName.isEmpty() || strName.contains(QLatin1Char('/')))
        return {};
    auto it = cache.constFind(strName);
    if (it != cache.constEnd())
        return *it;
    QResource resource(QStringLiteral(":/ruffle/") + strName);
    if (!resource.isValid())
        return {};
    QByteArray data = resource.uncompressedData();
    // The small scripts are kept; the 14 MB core is decompressed again (milliseconds) when a page
    // reloads rather than held for the whole run.
    if (data.size() < kCacheLimit)
        cache.insert(strName, data);
    return data;
}

QByteArray RuffleSchemeHandler::MimeTypeOf(const QString& strName)
{
    static const struct { const char* ext; const char* mime; } types[] = {
        {".htm", "text/html"}, {".html", "text/html"}, {".js", "text/javascript"},
        {".wasm", "application/wasm"}, {".swf", "application/x-shockwave-flash"},
        {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"}, {".gif", "image/gif"},
        {".png", "image/png"}, {".bmp", "image/bmp"}, {".css", "text/css"},
    };
    const QString lower = strName.toLower();
    // Order in the table does not matter: "a.html" does not end with ".htm", so it reaches its own
    // entry.
    for (const auto& type : types) {
        if (lower.endsWith(QLatin1String(type.ext)))
            return type.mime;
    }
    return "application/octet-stream";
}

void RuffleSchemeHandler::requestStarted(QWebEngineUrlRequestJob* pJob)
{
    const QUrl url = pJob->requestUrl();
    if (qEnvironmentVariableIntValue("GLOWPANE_BROWSER_LOG"))
        qInfo("%lld ms glowpane scheme: %s %s", WebEngineSetup::Elapsed(), pJob->requestMethod().constData(), qPrintable(url.toString()));
    if (pJob->requestMethod() != "GET" || url.host() != QLatin1String(Host)) {
        pJob->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // Decoding comes before the prefix tests, so they see the final characters: "/ruffle/a%2Fb.js"
    // yields the name "a/b.js", which RuffleFile refuses.
    const QString path = url.path(QUrl::FullyDecoded);
    QByteArray data;
    QString name;
    if (path.startsWith(QLatin1String(RufflePrefix))) {
        name = path.mid(int(qstrlen(RufflePrefix)));
        data = RuffleFile(name);
        // RuffleFile has no separate error signal, so a zero-length resource counts as not found
        // too.
        if (data.isEmpty()) {
            pJob->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
    } else if (path.startsWith(QLatin1String(PagePrefix) + QLatin1Char('/'))) {
        // Only "/page" is cut off, so Resolve gets "/a/b.htm" with its leading slash.
        name = PageFolders::Resolve(path.mid(int(qstrlen(PagePrefix))));
        QFile file(name);
        // An unresolved path and an unreadable file get the same answer; an empty but readable
        // file is still served.
        if (name.isEmpty() || !file.open(QIODevice::ReadOnly)) {
            pJob->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        data = file.readAll();
    } else {
        pJob->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The reply is read after this method returns, so the buffer lives on the heap and is deleted
    // with its parent, the job.
    auto* buffer = new QBuffer(pJob);
    buffer->setData(data);
    buffer->open(QIODevice::ReadOnly);
    pJob->reply(MimeTypeOf(name), buffer);
}
