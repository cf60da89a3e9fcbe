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
#include <QWebEngineView>

namespace {
// The body tag sits within the first few hundred bytes of an exported page.
constexpr qint64 kPageHeadBytes = 64 * 1024;
}

CWebBrowser2::CWebBrowser2(QWidget* pParent)
    : QWidget(pParent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAutoFillBackground(true);
    ApplyBackground();
}

CWebBrowser2::~CWebBrowser2() = default;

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
    connect(m_pView, &QWebEngineView::loadFinished, this, &CWebBrowser2::loadFinished);
    connect(m_pView->page(), &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status != QWebEnginePage::NormalTerminationStatus)
                    ShowFallback();
            });
}

void CWebBrowser2::ShowFallback()
{
    m_bFailed = true;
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
    Refresh();
}

void CWebBrowser2::Refresh()
{
    if (m_strPage.isEmpty())
        return;
    QFile file(m_strPage);
    if (file.open(QIODevice::ReadOnly)) {
        const QColor colour = ReadBackgroundColor(file.read(kPageHeadBytes));
        if (colour.isValid())
            m_background = colour;
    }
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
    const QUrl url = RuffleSchemeHandler::PageUrl(m_strPage);
    if (bFirst || m_pView->url() != url)
        m_pView->setUrl(url);
    else
        m_pView->triggerPageAction(QWebEnginePage::ReloadAndBypassCache);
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
