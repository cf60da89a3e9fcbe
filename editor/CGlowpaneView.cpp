// CGlowpaneView: rebuilds the preview on every update; navigates once, then only refreshes.
#include "CGlowpaneView.h"

#include "CGlowpaneApp.h"
#include "CGlowpaneDoc.h"
#include "CTaskbarBanner.h"
#include "CWebBrowser2.h"
#include "EditorControlIds.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>

CGlowpaneView::CGlowpaneView(CGlowpaneDoc* doc, QWidget* parent)
    : QWidget(parent), m_pDoc(doc)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    m_nScreenHeight = screen ? screen->geometry().height() : 768;
    m_nScreenWidth = screen ? screen->geometry().width() : 1024;

    // The browser first, the strip after it, so the strip lies above the page.
    m_pBrowser = new CWebBrowser2(this);
    m_pBrowser->setObjectName(ControlName(IDC_PREVIEW_BROWSER));
    m_pBrowser->setContextMenuPolicy(Qt::NoContextMenu);
    // Edits that keep the movie show without restarting the player.
    m_pBrowser->SetInPlaceAllowed(true);
    m_pTaskbar = new CTaskbarBanner(this);
    m_pTaskbar->setObjectName(ControlName(IDC_TASKBAR));

    connect(m_pBrowser, &CWebBrowser2::loadFinished, this, [this](bool ok) {
        ++m_nLoads;
        if (ok) m_bLoadPending = false;
        emit PreviewLoaded();
    });
    connect(m_pBrowser, &CWebBrowser2::refreshedInPlace, this, [this] {
        m_bLoadPending = false;
        emit PreviewLoaded();
    });
    m_attachTimer.setInterval(kAttachPeriodMs);
    connect(&m_attachTimer, &QTimer::timeout, this, &CGlowpaneView::OnAttachTimer);
    if (m_pDoc) m_pDoc->AddView(this);
}

CGlowpaneView::~CGlowpaneView()
{
    if (m_pDoc) m_pDoc->RemoveView(this);
}

void CGlowpaneView::OnInitialUpdate() { OnUpdate(nullptr); }

QString CGlowpaneView::PagePath() const
{
    return CGlowpaneApp::PreviewFolder() + QLatin1Char('/') + QLatin1String(kDefaultProjectName) +
           QLatin1String(kPageExtension);
}

void CGlowpaneView::OnUpdate(CGlowpaneView*)
{
    if (!m_pDoc) return;
    const QString folder = CGlowpaneApp::PreviewFolder();
    if (!m_pDoc->Project().Export(QFile::encodeName(folder).toStdString(), kDefaultProjectName)) return;
    ++m_nRebuilds;
    m_bLoadPending = true;
    if (!m_bNavigated) {
        const QString name = QString::fromUtf8(m_pDoc->Project().Record().name);
        m_pBrowser->Navigate2(folder + QLatin1Char('/') + name + QStringLiteral(".htm"));
        m_bNavigated = true;
        ++m_nNavigations;
    } else {
        // The page was rewritten under the same path: shown in place where that looks the same
        // as a reload, else reloaded.
        m_pBrowser->RefreshInPlace();
        ++m_nRefreshes;
    }
    m_attachTimer.start();
    emit PreviewRebuilt();
}

void CGlowpaneView::OnAttachTimer()
{
    // The browser makes its input widget some time after the first navigation.
    QWidget* inner = m_pBrowser->InnerWindow();
    if (!inner) return;
    m_attachTimer.stop();
    if (m_wndInput.GetSafeHwnd() == inner) return;
    // Not attached yet, or the browser replaced its inner window.
    m_wndInput.UnsubclassWindow();
    m_wndInput.SubclassWindow(inner);
}

int CGlowpaneView::TaskbarHeight(int clientHeight, int screenHeight)
{
    if (screenHeight <= 0) return 0;
    return static_cast<int>(static_cast<double>(clientHeight) / screenHeight * kTaskbarHeight);
}

void CGlowpaneView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

void CGlowpaneView::Layout()
{
    const QRect client = rect();
    m_pBrowser->setGeometry(client);
    const int h = TaskbarHeight(client.height(), m_nScreenHeight);
    m_pTaskbar->setGeometry(0, client.height() - h, client.width(), h);
    m_pTaskbar->update();
}
