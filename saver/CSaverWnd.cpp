// CSaverWnd: placement, page, input hook and close rules of the saver window.
#include "CSaverWnd.h"

#include "CSaverStartUp.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

CSaverWnd::CSaverWnd(const CSaverStartUp& startUp, Kind kind)
    : QWidget(nullptr), m_startUp(startUp), m_kind(kind)
{
    setWindowTitle(kind == Kind::FullScreen ? QStringLiteral("Screen Saver")
                                            : QStringLiteral("Preview"));
    setAttribute(Qt::WA_NoSystemBackground, false);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    if (kind == Kind::FullScreen) {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                       Qt::X11BypassWindowManagerHint);
        setCursor(Qt::BlankCursor);
        // Without tracking, moves are reported only while a button is held, so a plain mouse move
        // could not end the saver.
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        connect(qApp, &QGuiApplication::applicationStateChanged, this,
                &CSaverWnd::OnApplicationState);
    } else {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    }
}

CSaverWnd::~CSaverWnd() = default;

void CSaverWnd::OnCreate(const QRect& rect)
{
    QRect placed = rect;
    // Full screen ignores rect and spans all screens: two of 1920x1080 side by side give
    // 3840x1080.
    if (m_kind == Kind::FullScreen)
        placed = QGuiApplication::primaryScreen()->virtualGeometry();
    // Set before setGeometry, so that the resize to this very size counts as no change in OnSize.
    m_sizeCreated = placed.size();
    setGeometry(placed);
    m_ptRecorded = QCursor::pos();

    m_timer.start(kHookPeriodMs, this);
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
    // The invalid size equals no real one, so after the first real change the early return above
    // no longer applies.
    m_sizeCreated = QSize();
}

void CSaverWnd::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        OnTimer();
    else
        QWidget::timerEvent(event);
}

void CSaverWnd::OnTimer()
{
}

// Input over a visible child is left to that child, and an embedded window claims none, so the
// mouse closes only a full-screen saver.
bool CSaverWnd::IsOwnInput(const QPoint& pos) const
{
    if (m_kind != Kind::FullScreen)
        return false;
    const QWidget* child = childAt(pos);
    return !child || !child->isVisible();
}

void CSaverWnd::keyPressEvent(QKeyEvent* event)
{
    // A key still held down from before the start only repeats, and must not close the saver.
    if (m_kind == Kind::FullScreen && !event->isAutoRepeat())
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
    // Distance is |dx| + |dy| from the position stored in OnCreate, so (3, -2) counts as 5. Small
    // moves add up, because the stored point stays put until the tolerance is passed.
    if ((now - m_ptRecorded).manhattanLength() > kMoveTolerance) {
        RequestClose();
        m_ptRecorded = now;
    }
}

void CSaverWnd::OnApplicationState(Qt::ApplicationState state)
{
    // Inactive states reported before the first activation are ignored; otherwise the saver could
    // close while still starting.
    if (state == Qt::ApplicationActive)
        m_bWasActive = true;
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
    // Several inputs may each call close(); the flag lets only the first stop the timer and end
    // the event loop with 0.
    if (!m_bClosing) {
        m_bClosing = true;
        m_timer.stop();
        QCoreApplication::exit(0);
    }
}
