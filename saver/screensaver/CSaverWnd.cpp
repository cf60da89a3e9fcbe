// CSaverWnd: placement, page, input hook and close rules of the saver window.
#include "CSaverWnd.h"

#include "CLoopReader.h"
#include "CReplayView.h"
#include "CSaverStartUp.h"
#include "CWebBrowser2.h"
#include "SaverLog.h"
#include "WebEngineSetup.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWebEngineView>

#include <cmath>

CSaverWnd::CSaverWnd(const CSaverStartUp& startUp, Kind kind) : QWidget(nullptr), m_startUp(startUp), m_kind(kind)
{
    setWindowTitle(kind == Kind::FullScreen ? QStringLiteral("Screen Saver") : QStringLiteral("Preview"));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    if (kind == Kind::FullScreen) {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                       | Qt::X11BypassWindowManagerHint);
        setCursor(Qt::BlankCursor);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        connect(qApp, &QGuiApplication::applicationStateChanged, this, &CSaverWnd::OnApplicationState);
        // Under a Wayland compositor (sway, say) the saver is a client of XWayland, and the
        // compositor moves the focus to its own windows as it likes (when another X window of
        // ours maps, among others): there the saver ends on input only, and the idle watcher
        // ends it when the session locks.
        m_bUnderCompositor = QGuiApplication::platformName() == QLatin1String("xcb")
            && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    } else {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    }
}

CSaverWnd::~CSaverWnd() = default;

void CSaverWnd::OnCreate(const QRect& rect)
{
    // Full screen covers every screen area: the union of all screens.
    const QRect screens = QGuiApplication::primaryScreen()->virtualGeometry();

    m_wndBrowser = new CWebBrowser2(this);
    m_wndBrowser->setObjectName(QString::number(kBrowserId));
    m_wndBrowser->setGeometry(0, 0, 100, 100);

    if (m_kind != Kind::FullScreen) {
        // Embedded: the host's client area; the browser exactly on it until the size changes.
        m_sizeCreated = rect.size();
        setGeometry(QRect(QPoint(0, 0), rect.size()));
        m_wndBrowser->setGeometry(QRect(QPoint(0, 0), rect.size()));
    } else {
        m_sizeCreated = screens.size();
        setGeometry(screens);
        PlaceBrowserBeyondEdges(screens.size());
        m_wndBrowser->setCursor(Qt::BlankCursor);
        m_wndInput.m_bCloseOnInput = true;
    }
    m_ptRecorded = QCursor::pos();

    const QString page = QString::fromStdString(m_startUp.m_strTempFolder) + QLatin1Char('/')
        + QLatin1String(kSaverPageName) + QLatin1String(kPageExtension);
    // A preview is too short-lived to have its loop rendered; it replays one that is there. The
    // replay covers the window exactly: full screen, that is the screen's size, so the desktop's
    // loop of the same page serves it.
    m_strPage = page;
    m_loops.SetPage(page);
    const QRect area(QPoint(0, 0), m_sizeCreated);
    CReplayView* replay = m_startUp.m_bLoaded ? StartReplay(area, m_kind != Kind::Preview) : nullptr;
    const bool replaying = replay != nullptr;
    if (replay) {
        m_wndBrowser->hide();  // the stored loop plays
        HookReplay(replay);
    } else if (m_startUp.m_bLoaded) {
        WebEngineSetup::PrepareApplication();  // when the start expected a replay
        m_wndBrowser->Navigate2(page);
        if (m_kind != Kind::Preview) {
            connect(&m_loopPoll, &QTimer::timeout, this, &CSaverWnd::PollLoop);
            m_loopClock.start();
            m_loopPoll.start(kLoopPollMs);
        }
    } else
        m_wndBrowser->hide();

    // A replay has no page to hook: no timer wakes the saver then (a still costs nothing).
    m_timer.stop();
    if (!replaying)
        m_timer.start(kHookPeriodMs, this);
}

CReplayView* CSaverWnd::StartReplay(const QRect& area, bool render, QWidget* live)
{
    // The loop is stored at the area's device pixels, the page laid out at its logical size.
    const double scale = devicePixelRatioF();
    const QSize device = (QSizeF(area.size()) * scale).toSize();
    if (std::unique_ptr<CLoopReader> reader = m_loops.Open(device, scale)) {
        uint32_t start = 0;
        if (live) {
            // Where the live movie is now, then how far it moves while we look.
            QElapsedTimer clock;
            clock.start();
            start = CReplayView::ClosestFrame(*reader, live->grab(QRect(QPoint(0, 0), area.size())).toImage());
            start += uint32_t(std::lround(clock.elapsed() * reader->FrameRate() / 1000.0));
        }
        auto* view = new CReplayView(std::move(reader), start, this);
        if (view->IsValid()) {
            view->setGeometry(area);
            if (m_kind != Kind::FullScreen)
                view->setAttribute(Qt::WA_TransparentForMouseEvents);
            view->show();
            // A loop that stops expanding is thrown away and gives way to the page itself.
            connect(
                view, &CReplayView::Failed, this,
                [this, view, device, scale] {
                    m_loops.Discard(device, scale);
                    view->hide();
                    view->deleteLater();
                    PlayLive();
                },
                Qt::QueuedConnection);
            SaverLog(QStringLiteral("replaying the stored loop"));
            return view;
        }
        delete view;
        m_loops.Discard(device, scale);
    }
    // The page's folder lasts as long as this saver runs: the loop is there next time when the
    // saver ran long enough to render it.
    if (render)
        m_loops.Request(device, scale);
    return nullptr;
}

void CSaverWnd::PollLoop()
{
    if (!m_wndBrowser || m_loopClock.elapsed() > kLoopWaitMs) {
        m_loopPoll.stop();
        return;
    }
    const QRect area(QPoint(0, 0), size());
    QWidget* live = m_wndBrowser->View() ? static_cast<QWidget*>(m_wndBrowser->View()) : m_wndBrowser;
    CReplayView* replay = StartReplay(area, false, live);
    if (!replay)
        return;
    m_loopPoll.stop();
    // The replay shows over the page; then the page and its browser go.
    m_timer.stop();
    m_wndInput.UnsubclassWindow();
    delete m_wndBrowser;
    m_wndBrowser = nullptr;
    HookReplay(replay);
    m_browserRelease.Schedule();
}

void CSaverWnd::HookReplay(QWidget* replay)
{
    if (m_kind != Kind::FullScreen)
        return;
    // The replay stands in for the page, so input over it follows the page's rules (a move
    // counts per axis from the last one): the same small steps keep the saver as over the live
    // movie. Keys reach the window's own close rule.
    replay->setMouseTracking(true);
    m_wndInput.m_pOwner = this;
    m_wndInput.m_ptLast = QCursor::pos();
    m_wndInput.SubclassWindow(replay);
    setFocus();
}

void CSaverWnd::PlayLive()
{
    WebEngineSetup::PrepareApplication();
    if (!m_wndBrowser) {
        m_wndBrowser = new CWebBrowser2(this);
        m_wndBrowser->setObjectName(QString::number(kBrowserId));
        PlaceBrowserBeyondEdges(size());
        if (m_kind == Kind::FullScreen)
            m_wndBrowser->setCursor(Qt::BlankCursor);
    }
    m_wndBrowser->show();
    m_wndBrowser->Navigate2(m_strPage);
    m_timer.start(kHookPeriodMs, this);
}

void CSaverWnd::PlaceBrowserBeyondEdges(QSize size)
{
    if (m_wndBrowser)
        m_wndBrowser->setGeometry(-kBrowserOverlap, -kBrowserOverlap, size.width() + 2 * kBrowserOverlap,
                                  size.height() + 2 * kBrowserOverlap);
}

void CSaverWnd::ToFront()
{
    if (m_kind != Kind::FullScreen)
        return;
    show();
    raise();
    activateWindow();
}

void CSaverWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    OnSize(size());
}

void CSaverWnd::OnSize(QSize size)
{
    if (size == m_sizeCreated)
        return;  // the placement made at creation stands until the size really changes
    m_sizeCreated = QSize();
    PlaceBrowserBeyondEdges(size);
}

void CSaverWnd::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        OnTimer();
    else
        QWidget::timerEvent(event);
}

// Waits for the page's input widget, which WebEngine makes some time after the first load,
// and hooks it: the owner, the cursor position as the first reference, the keyboard focus.
void CSaverWnd::OnTimer()
{
    if (!m_wndBrowser)
        return;
    QWidget* inner = m_wndBrowser->InnerWindow();
    if (!inner || m_wndInput.GetSafeHwnd())
        return;
    m_timer.stop();
    m_wndInput.m_pOwner = this;
    m_wndInput.m_ptLast = QCursor::pos();
    m_wndInput.SubclassWindow(inner);
    inner->setFocus();
}

bool CSaverWnd::IsOwnInput(const QPoint& pos) const
{
    if (m_kind != Kind::FullScreen)
        return false;
    const QWidget* child = childAt(pos);
    return !child || !child->isVisible();
}

void CSaverWnd::keyPressEvent(QKeyEvent*)
{
    if (m_kind == Kind::FullScreen)
        RequestClose();
}

void CSaverWnd::mousePressEvent(QMouseEvent* event)
{
    if (IsOwnInput(event->position().toPoint()))
        RequestClose();
}

void CSaverWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (!IsOwnInput(event->position().toPoint()))
        return;
    const QPoint now = QCursor::pos();
    if ((now - m_ptRecorded).manhattanLength() > kMoveTolerance) {
        RequestClose();
        m_ptRecorded = now;
    }
}

void CSaverWnd::OnApplicationState(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive)
        m_bWasActive = true;
    else if (m_bWasActive && m_bUnderCompositor)
        ToFront();  // the compositor handed the focus to a window of its own: take it back
    else if (m_bWasActive)
        RequestClose();
}

void CSaverWnd::RequestClose()
{
    close();
}

void CSaverWnd::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (!m_bClosing) {
        m_bClosing = true;
        m_timer.stop();
        m_wndInput.UnsubclassWindow();
        QCoreApplication::exit(0);
    }
}
