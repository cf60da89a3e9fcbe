// CPageRefresh: the refresh in place — file signatures, the patch script and polling for its end.
#include "CPageRefresh.h"

#include "PageFolders.h"
#include "RuffleSchemeHandler.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace {
// How often a refresh in place is asked whether it is on screen, and how long it may take.
constexpr int kPollMs = 4;
constexpr qint64 kTimeoutMs = 10000;

QString PatchScript()
{
    static const QString script = [] {
        QFile file(QStringLiteral(":/glowpane/PageRefresh.js"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return script;
}

// Pages are compared as text only when every byte is plain ASCII: how other bytes are decoded
// depends on what the browser detects in the page, which a patch could not follow.
bool IsPlainText(const QByteArray& page)
{
    for (const char c : page) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0 || byte >= 0x80)
            return false;
    }
    return true;
}

// Size and two independent 64-bit hashes of a file's bytes; empty when it cannot be read.
QString FileSignature(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    QByteArray bytes;
    const uchar* data = size > 0 ? file.map(0, size) : nullptr;
    if (size > 0 && !data) {
        bytes = file.readAll();
        data = reinterpret_cast<const uchar*>(bytes.constData());
    }
    const QByteArrayView view(data, size > 0 ? size : 0);
    return QStringLiteral("%1-%2-%3")
        .arg(size)
        .arg(quint64(qHash(view, size_t(0x9e3779b97f4a7c15ULL))), 16, 16, QLatin1Char('0'))
        .arg(quint64(qHash(view, size_t(0xc2b2ae3d27d4eb4fULL))), 16, 16, QLatin1Char('0'));
}
} // namespace

CPageRefresh::CPageRefresh(QObject* pParent)
    : QObject(pParent)
{
    m_pollTimer.setSingleShot(true);
    m_pollTimer.setInterval(kPollMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &CPageRefresh::Poll);
}

void CPageRefresh::Remember(const QString& strPagePath, const QByteArray& page)
{
    Cancel();
    m_strPage = strPagePath;
    m_loadedPage = page;
    m_loadedFiles = FileSignatures(page);
}

bool CPageRefresh::CanTry(const QByteArray& page) const
{
    return !page.isEmpty() && page.size() <= kMaxPageBytes && !m_loadedPage.isEmpty()
        && IsPlainText(page) && IsPlainText(m_loadedPage) && !PatchScript().isEmpty();
}

QHash<QString, QString> CPageRefresh::FileSignatures(const QByteArray& page) const
{
    static const QRegularExpression attribute(
        QStringLiteral("\\b(?:src|value|data)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>\"']+))"),
        QRegularExpression::CaseInsensitiveOption);
    QHash<QString, QString> files;
    const QUrl base = RuffleSchemeHandler::PageUrl(m_strPage);
    const QString text = QString::fromLatin1(page);
    const QString pagePrefix = QLatin1String(RuffleSchemeHandler::PagePrefix);
    for (auto it = attribute.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString value = match.captured(1) + match.captured(2) + match.captured(3);
        if (value.isEmpty())
            continue;
        const QUrl relative(value);
        if (!relative.isValid() || !relative.scheme().isEmpty())
            continue;
        QUrl address = base.resolved(relative);
        address.setQuery(QString());
        address.setFragment(QString());
        const QString key = address.toString(QUrl::FullyEncoded);
        if (files.contains(key))
            continue;
        const QString path = address.path(QUrl::FullyDecoded);
        if (!path.startsWith(pagePrefix + QLatin1Char('/')))
            continue;
        const QString file = PageFolders::Resolve(path.mid(pagePrefix.size()));
        if (file.isEmpty())
            continue;
        const QString signature = FileSignature(file);
        if (!signature.isEmpty())
            files.insert(key, signature);
    }
    return files;
}

void CPageRefresh::Start(QWebEnginePage* pWebPage, const QByteArray& page)
{
    // Files unchanged since the load keep their address (the document has them already); a
    // changed one is named by its new signature, so that its picture is read again.
    QJsonObject files;
    const QHash<QString, QString> now = FileSignatures(page);
    for (auto it = now.constBegin(); it != now.constEnd(); ++it)
        files.insert(it.key(), m_loadedFiles.value(it.key()) == it.value() ? QString() : it.value());
    const int generation = ++m_nGeneration;
    const QJsonArray arguments{QString::fromLatin1(m_loadedPage), QString::fromLatin1(page), files, generation};
    const QString call = PatchScript() + QStringLiteral(".apply(null, ")
        + QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact)) + QStringLiteral(")");
    m_pWebPage = pWebPage;
    m_bRunning = true;
    m_pollTimer.stop();
    m_clock.start();
    RunScript(call, generation);
}

void CPageRefresh::Cancel()
{
    m_bRunning = false;
    m_pollTimer.stop();
}

void CPageRefresh::Poll()
{
    if (!m_bRunning)
        return;
    if (!m_pWebPage) {
        End(QStringLiteral("lost"));
        return;
    }
    if (m_clock.elapsed() > kTimeoutMs) {
        End(QStringLiteral("timeout"));
        return;
    }
    const int generation = m_nGeneration;
    const QString poll = QStringLiteral(
        "(function(){var s=window.glowpaneRefreshState;return s&&s.generation===%1?s.state:'lost';})()")
                             .arg(generation);
    RunScript(poll, generation);
}

// Runs a step of the refresh; its answer "pending" asks again later, anything else ends it.
void CPageRefresh::RunScript(const QString& script, int generation)
{
    QPointer<CPageRefresh> self(this);
    m_pWebPage->runJavaScript(script, QWebEngineScript::ApplicationWorld, [self, generation](const QVariant& result) {
        if (!self || !self->m_bRunning || generation != self->m_nGeneration)
            return;
        if (result.toString() == QLatin1String("pending"))
            self->m_pollTimer.start();
        else
            self->End(result.toString());
    });
}

void CPageRefresh::End(const QString& result)
{
    m_bRunning = false;
    m_pollTimer.stop();
    if (result == QLatin1String("done"))
        emit done();
    else
        emit failed(result);
}
