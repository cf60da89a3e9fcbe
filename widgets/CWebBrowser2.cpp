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
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {
// Exported pages are a few kilobytes; a longer file is read up to one byte past what a refresh in
// place takes (enough for its body tag, and for the refresh to see that it is too long).
constexpr qint64 kPageBytes = CPageRefresh::kMaxPageBytes;
} // namespace

CWebBrowser2::CWebBrowser2(QWidget* pParent)
    : QWidget(pParent)
{
    connect(&m_refresh, &CPageRefresh::done, this, [this] {
        ++m_nInPlace;
        emit refreshedInPlace();
    });
    connect(&m_refresh, &CPageRefresh::failed, this, &CWebBrowser2::InPlaceFailed);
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
    m_refresh.Cancel();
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
    m_refresh.Cancel();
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
    m_refresh.Cancel();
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
    if (m_bInPlaceAllowed)
        m_refresh.Remember(m_strPage, page);
    m_bLoading = true;
    m_bLoadOk = false;
    ++m_nReloads;
    const QUrl url = RuffleSchemeHandler::PageUrl(m_strPage);
    if (bFirst || m_pView->url() != url)
        m_pView->setUrl(url);
    else
        m_pView->triggerPageAction(QWebEnginePage::ReloadAndBypassCache);
}

void CWebBrowser2::RefreshInPlace()
{
    if (m_strPage.isEmpty())
        return;
    const QByteArray page = ReadPage();
    const bool bReady = m_bInPlaceAllowed && m_pView && !m_bFailed && !m_bLoading && m_bLoadOk
        && m_pView->url() == RuffleSchemeHandler::PageUrl(m_strPage) && m_refresh.CanTry(page);
    if (!bReady) {
        Reload(page);
        return;
    }
    ApplyBackground();
    m_refresh.Start(m_pView->page(), page);
}

void CWebBrowser2::InPlaceFailed(const QString& why)
{
    if (qEnvironmentVariableIntValue("GLOWPANE_BROWSER_LOG"))
        qInfo("%lld ms refresh in place: %s, reloading", WebEngineSetup::Elapsed(), qPrintable(why));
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

void CWebBrowser2::SetFrozen(bool frozen, QWidget* shown)
{
    QWidget* widget = shown ? shown : this;
    QWebEngineView* view = View();
    if (frozen) {
        widget->hide();
        if (view)
            view->page()->setLifecycleState(QWebEnginePage::LifecycleState::Frozen);
    } else {
        if (view)
            view->page()->setLifecycleState(QWebEnginePage::LifecycleState::Active);
        widget->show();
    }
}
