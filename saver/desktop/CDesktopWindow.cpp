// CDesktopWindow: the desktop window of one screen, its page and its pause.
#include "CDesktopWindow.h"

#include "CDesktopFramePacing.h"
#include "CLoopReader.h"
#include "CReplayView.h"
#include "CWebBrowser2.h"
#include "CX11Desktop.h"
#include "WebEngineSetup.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimerEvent>
#include <QWebEngineView>
#include <QWindow>

#include <cmath>

// Shows a page on one screen through one of two child widgets, a browser or a replay of the stored
// loop. Create runs once, at the first ShowLive or ShowReplay if not before, and sets the X11
// properties before the window is mapped. ShowReplay puts the replay up and then deletes the
// browser; Navigate goes the other way. The pause is kept in m_bPaused, apart from both children,
// so it survives each swap. While there is a browser, a timer looks for the page's input widget to
// hook it. The window's own background is black, for the time before a child covers it.
CDesktopWindow::CDesktopWindow(QScreen* screen, bool unmanaged)
    : QWidget(nullptr), m_pScreen(screen)
{
    setWindowTitle(QStringLiteral("Glowpane desktop"));
    setWindowRole(QLatin1String(kWindowRole));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                   (unmanaged ? Qt::X11BypassWindowManagerHint : Qt::WindowStaysOnBottomHint));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
}

CDesktopWindow::~CDesktopWindow()
{
    // Unhooked here because the browser, a child widget, is deleted only later by QWidget's
    // destructor, after m_wndInput itself is gone.
    m_timer.stop();
    m_wndInput.UnsubclassWindow();
}

void CDesktopWindow::PrepareBrowser()
{
    // Shared by all windows of the process: the second screen's window finds it set and returns.
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    WebEngineSetup::PrepareApplication();
    if (qEnvironmentVariableIsEmpty("GLOWPANE_SCREEN_PACE"))  // set: the screen's pace, for measurements
        CDesktopFramePacing::Install();
}

void CDesktopWindow::CreateBrowser()
{
    PrepareBrowser();
    m_pBrowser = new CWebBrowser2(this);
    m_pBrowser->setFocusPolicy(Qt::NoFocus);
    m_pBrowser->setContextMenuPolicy(Qt::NoContextMenu);
}

void CDesktopWindow::Create(bool live)
{
    m_bCreated = true;
    if (live)
        CreateBrowser();

    // The desktop type only takes when set after the native window exists and before it is shown.
    winId();
    windowHandle()->setScreen(m_pScreen);
    setAttribute(Qt::WA_X11NetWmWindowTypeDesktop);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    FollowScreen();
    CX11Desktop::MarkSticky(static_cast<unsigned long>(winId()));  // before the mapping, when the manager reads it
    show();
    lower();
    if (live)
        m_timer.start(kHookPeriodMs, this);
}

bool CDesktopWindow::ShowReplay(std::unique_ptr<CLoopReader> reader)
{
    // If the loop then turns out to be invalid, the window stays without a browser, and Navigate
    // makes one.
    if (!m_bCreated)
        Create(false);
    uint32_t start = TakeReplayStart();
    QWebEngineView* view = m_pBrowser ? m_pBrowser->View() : nullptr;
    // A paused page is hidden, so there is no moving picture to match and the start handed over is
    // used.
    if (view && !m_bPaused) {
        // Where the live movie is now, then how far it moves while we look.
        QElapsedTimer clock;
        clock.start();
        start = CReplayView::ClosestFrame(*reader, view->grab().toImage());
        // Searching takes time while the movie runs on: at 25 frames a second, 200 ms of search
        // add 5 frames.
        start += uint32_t(std::lround(clock.elapsed() * reader->FrameRate() / 1000.0));
    }
    auto* replay = new CReplayView(std::move(reader), start, this);
    // Checked before anything old is removed, so on failure the present browser or replay stays.
    if (!replay->IsValid()) {
        delete replay;
        return false;
    }
    delete m_pReplay;
    m_pReplay = replay;
    connect(m_pReplay, &CReplayView::Failed, this, [this] { ReportReplayFailed(); });
    m_pReplay->setGeometry(QRect(QPoint(0, 0), size()));
    m_pReplay->SetPaused(m_bPaused);
    m_pReplay->show();
    m_pReplay->raise();
    // The browser goes only after the replay is up and raised, so no black shows between them. The
    // hook goes first, as its widget belongs to the browser.
    if (m_pBrowser) {
        m_timer.stop();
        m_wndInput.UnsubclassWindow();
        delete m_pBrowser;
        m_pBrowser = nullptr;
    }
    return true;
}

uint32_t CDesktopWindow::ReplayFrame() const
{
    return m_pReplay ? m_pReplay->Frame() : 0;
}

void CDesktopWindow::Navigate(const QString& page)
{
    // Coming from a replay, or from a window created without a browser.
    if (!m_pBrowser) {
        delete m_pReplay;
        m_pReplay = nullptr;
        CreateBrowser();
        m_pBrowser->setGeometry(QRect(QPoint(0, 0), size()));
        m_pBrowser->show();
        if (m_bPaused)
            m_pBrowser->hide();
    }
    // The page is loaded unfrozen; a pause in force is lifted for the call and put back after it.
    const bool wasPaused = m_bPaused;
    SetPaused(false);
    if (page == m_pBrowser->PagePath())
        m_pBrowser->Refresh();
    else
        m_pBrowser->Navigate2(page);
    if (wasPaused)
        SetPaused(true);
    // The timer stops once the widget is hooked and when a replay takes over, so each load starts
    // it again.
    if (!m_timer.isActive())
        m_timer.start(kHookPeriodMs, this);
}

QSize CDesktopWindow::Size() const
{
    // Qt's logical size times the ratio: 1280x720 at 1.5 gives 1920x1080. Once the screen is gone,
    // m_pScreen is null and the window's own size counts.
    return (QSizeF(m_pScreen ? m_pScreen->geometry().size() : size()) * Scale()).toSize();
}

double CDesktopWindow::Scale() const
{
    return m_pScreen ? m_pScreen->devicePixelRatio() : devicePixelRatioF();
}

// A screen at (1920, 0) with 1280x720 at 1.5 gives origin (1920, 0), unscaled, and size 1920x1080.
QRect CDesktopWindow::NativeGeometry() const
{
    // Qt scales a screen's size but keeps its origin in device pixels.
    return QRect(m_pScreen ? m_pScreen->geometry().topLeft() : pos(), Size());
}

QString CDesktopWindow::Where() const
{
    return m_pScreen ? m_pScreen->name() : QString();
}

// The frame rate is not used here; the browser is only told the page.
void CDesktopWindow::ShowLive(const QString& page, double)
{
    if (!m_bCreated)
        Create(true);
    Navigate(page);
}

void CDesktopWindow::FollowScreen()
{
    if (!m_pScreen)
        return;
    const QRect area = m_pScreen->geometry();
    setGeometry(area);
    // No layout manages the children, so each has to be resized by hand to fill the window.
    if (m_pBrowser)
        m_pBrowser->setGeometry(QRect(QPoint(0, 0), area.size()));
    if (m_pReplay)
        m_pReplay->setGeometry(QRect(QPoint(0, 0), area.size()));
}

void CDesktopWindow::SetPaused(bool paused)
{
    if (paused == m_bPaused)
        return;
    // Remembered even when there is neither browser nor replay; ShowReplay passes it on to the new
    // view.
    m_bPaused = paused;
    if (m_pReplay)
        m_pReplay->SetPaused(paused);
    if (m_pBrowser)
        m_pBrowser->SetFrozen(paused);
}

// Waits for the page's input widget and hooks it, only so that no context menu appears.
void CDesktopWindow::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    if (!m_pBrowser)
        return;
    // Reached on the tick after the hook took hold; until then the widget is looked for every 100
    // ms.
    if (m_wndInput.GetSafeHwnd()) {
        m_timer.stop();  // hooked; a later page load looks again
        return;
    }
    if (QWidget* inner = m_pBrowser->InnerWindow()) {
        // With no owner and closing switched off, input that reaches the hook does not end the
        // desktop.
        m_wndInput.m_pOwner = nullptr;
        m_wndInput.m_bCloseOnInput = false;
        m_wndInput.SubclassWindow(inner);
        inner->setFocusPolicy(Qt::NoFocus);
    }
}
