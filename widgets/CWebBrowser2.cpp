// CWebBrowser2: a QWebEngineView in a container that paints the page's background colour
// while WebEngine starts and for good when WebEngine cannot run.
#include "CWebBrowser2.h"

#include "BrowserProfile.h"
#include "CBrowserPage.h"
#include "PageFolders.h"
#include "RuffleSchemeHandler.h"
#include "WebEngineSetup.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace {
// Exported pages are a few kilobytes; a longer file is read up to here (enough for its body tag).
constexpr qint64 kPageBytes = 64 * 1024;
// How often a refresh in place is asked whether it is on screen, and how long it may take.
constexpr int kPatchPollMs = 4;
constexpr qint64 kPatchTimeoutMs = 10000;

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

CWebBrowser2::CWebBrowser2(QWidget* pParent)
    : QWidget(pParent)
{
    m_pollTimer.setSingleShot(true);
    m_pollTimer.setInterval(kPatchPollMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &CWebBrowser2::PollInPlace);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAutoFillBackground(true);
    ApplyBackground();
}

CWebBrowser2::~CWebBrowser2()
{
    // The page answers scripts still running with an empty result as it goes: the view goes
    // first, while this object is whole, and nothing is waiting for an answer any more.
    m_bPatching = false;
    m_pollTimer.stop();
    delete m_pView;
}

QColor CWebBrowser2::ReadBackgroundColor(const QByteArray& page)
{
    static const QRegularExpression body(
        QStringLiteral("<body[^>]*\\sbgcolor\\s*=\\s*\"?#?([0-9a-fA-F]{6})"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = body.match(QString::fromLatin1(page));
    if (!match.hasMatch())
        return {};
    return QColor(QLatin1Char('#') + match.captured(1));
}

void CWebBrowser2::ApplyBackground()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, m_background);
    setPalette(palette);
    if (m_pView && m_pView->page())
        m_pView->page()->setBackgroundColor(m_background);
}

void CWebBrowser2::EnsureView()
{
    if (m_pView || m_bFailed)
        return;
    if (!WebEngineSetup::IsAvailable()) {
        ShowFallback();
        return;
    }
    m_pView = new QWebEngineView(this);
    m_pView->setContextMenuPolicy(Qt::NoContextMenu);
    m_pView->setPage(new CBrowserPage(BrowserProfile::Instance(), m_pView));
    layout()->addWidget(m_pView);
    connect(m_pView, &QWebEngineView::loadFinished, this, [this](bool bOk) {
        m_bLoading = false;
        m_bLoadOk = bOk;
        emit loadFinished(bOk);
    });
    connect(m_pView->page(), &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status != QWebEnginePage::NormalTerminationStatus)
                    ShowFallback();
            });
}

void CWebBrowser2::ShowFallback()
{
    m_bFailed = true;
    m_bPatching = false;
    m_pollTimer.stop();
    const bool bHadFocus = m_pView && m_pView->isAncestorOf(QApplication::focusWidget());
    if (m_pView) {
        m_pView->hide();
        m_pView->deleteLater();
        m_pView = nullptr;
    }
    setFocusPolicy(Qt::StrongFocus);
    if (bHadFocus)
        setFocus();
    update();
}

void CWebBrowser2::Navigate2(const QString& strPagePath)
{
    m_strPage = QFileInfo(strPagePath).absoluteFilePath();
    PageFolders::AllowFolderOf(m_strPage);
    Reload(ReadPage());
}

QByteArray CWebBrowser2::ReadPage()
{
    QFile file(m_strPage);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray page = file.read(kPageBytes + 1);
    const QColor colour = ReadBackgroundColor(page);
    if (colour.isValid())
        m_background = colour;
    return page;
}

void CWebBrowser2::Refresh()
{
    if (m_strPage.isEmpty())
        return;
    Reload(ReadPage());
}

void CWebBrowser2::Reload(const QByteArray& page)
{
    // A refresh in place under way is dropped with the document.
    m_bPatching = false;
    m_pollTimer.stop();
    ApplyBackground();
    // After a renderer died, the next load tries again with a fresh view.
    if (m_bFailed && WebEngineSetup::IsAvailable())
        m_bFailed = false;
    const bool bFirst = !m_pView;
    EnsureView();
    if (m_pView)
        setFocusPolicy(Qt::NoFocus);
    if (!m_pView)
        return;
    if (m_bInPlaceAllowed) {
        m_loadedPage = page;
        m_loadedFiles = FileSignatures(page);
    }
    m_bLoading = true;
    m_bLoadOk = false;
    ++m_nReloads;
    const QUrl url = RuffleSchemeHandler::PageUrl(m_strPage);
    if (bFirst || m_pView->url() != url)
        m_pView->setUrl(url);
    else
        m_pView->triggerPageAction(QWebEnginePage::ReloadAndBypassCache);
}

QHash<QString, QString> CWebBrowser2::FileSignatures(const QByteArray& page) const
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

void CWebBrowser2::RefreshInPlace()
{
    if (m_strPage.isEmpty())
        return;
    const QByteArray page = ReadPage();
    const bool bReady = m_bInPlaceAllowed && m_pView && !m_bFailed && !m_bLoading && m_bLoadOk
        && m_pView->url() == RuffleSchemeHandler::PageUrl(m_strPage) && !page.isEmpty()
        && page.size() <= kPageBytes && !m_loadedPage.isEmpty() && IsPlainText(page) && IsPlainText(m_loadedPage) && !PatchScript().isEmpty();
    if (!bReady) {
        Reload(page);
        return;
    }
    ApplyBackground();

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
    m_bPatching = true;
    m_pollTimer.stop();
    m_patchClock.start();
    RunPatchScript(call, generation);
}

void CWebBrowser2::PollInPlace()
{
    if (!m_bPatching || !m_pView)
        return;
    if (m_patchClock.elapsed() > kPatchTimeoutMs) {
        EndInPlace(QStringLiteral("timeout"));
        return;
    }
    const int generation = m_nGeneration;
    const QString poll = QStringLiteral(
        "(function(){var s=window.glowpaneRefreshState;return s&&s.generation===%1?s.state:'lost';})()")
                             .arg(generation);
    RunPatchScript(poll, generation);
}

// Runs a step of the refresh in place; its answer "pending" asks again later, anything else ends it.
void CWebBrowser2::RunPatchScript(const QString& script, int generation)
{
    QPointer<CWebBrowser2> self(this);
    m_pView->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [self, generation](const QVariant& result) {
        if (!self || !self->m_bPatching || generation != self->m_nGeneration)
            return;
        if (result.toString() == QLatin1String("pending"))
            self->m_pollTimer.start();
        else
            self->EndInPlace(result);
    });
}

void CWebBrowser2::EndInPlace(const QVariant& result)
{
    m_bPatching = false;
    m_pollTimer.stop();
    if (result.toString() == QLatin1String("done")) {
        ++m_nInPlace;
        emit refreshedInPlace();
        return;
    }
    if (qEnvironmentVariableIntValue("GLOWPANE_BROWSER_LOG"))
        qInfo("%lld ms refresh in place: %s, reloading", WebEngineSetup::Elapsed(), qPrintable(result.toString()));
    // The page may have been rewritten meanwhile: reload what is there now.
    Reload(ReadPage());
}

QWidget* CWebBrowser2::InnerWindow() const
{
    if (m_pView)
        return m_pView->focusProxy();
    // Without a page the host itself takes the input, so that a screensaver still ends on it.
    return m_bFailed ? const_cast<CWebBrowser2*>(this) : nullptr;
}

QWebEngineView* CWebBrowser2::View() const
{
    return m_pView;
}
