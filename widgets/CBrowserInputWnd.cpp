// Input rules of the page's inner window. Presses and real moves are first handled by the page and
// then close the owner; releases, the wheel and typed characters are left alone. After the close
// request nothing of this object is touched: the owner may tear it down while closing.
#include "CBrowserInputWnd.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

CBrowserInputWnd::CBrowserInputWnd(QObject* pParent)
    : QObject(pParent)
{
}

CBrowserInputWnd::~CBrowserInputWnd()
{
    UnsubclassWindow();
}

bool CBrowserInputWnd::SubclassWindow(QWidget* pInner)
{
    if (!pInner)
        return false;
    UnsubclassWindow();
    m_pInner = pInner;
    // Qt's own Back/Reload menu would appear otherwise, on the inner window and on the view.
    for (QWidget* widget = pInner; widget; widget = widget->parentWidget()) {
        widget->setContextMenuPolicy(Qt::NoContextMenu);
        if (widget->inherits("CWebBrowser2")) {
            m_pHost = widget;
            break;
        }
    }
    pInner->installEventFilter(this);
    // When the page's renderer dies, the host shows its background colour and gets the input.
    if (m_pHost && m_pHost != pInner)
        m_pHost->installEventFilter(this);
    if (m_bCloseOnInput)
        HideCursor();
    return true;
}

void CBrowserInputWnd::UnsubclassWindow()
{
    if (m_pInner)
        m_pInner->removeEventFilter(this);
    if (m_pHost)
        m_pHost->removeEventFilter(this);
    m_pInner = nullptr;
    m_pHost = nullptr;
}

QWidget* CBrowserInputWnd::Target() const
{
    return m_pInner ? m_pInner.data() : m_pHost.data();
}

bool CBrowserInputWnd::CloseOwner()
{
    if (m_pOwner)
        m_pOwner->close();
    return true;
}

void CBrowserInputWnd::HideCursor()
{
    QWidget* target = Target();
    if (target && target->cursor().shape() != Qt::BlankCursor)
        target->setCursor(Qt::BlankCursor);
}

bool CBrowserInputWnd::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (!pWatched || pWatched != Target())
        return false;
    switch (pEvent->type()) {
    case QEvent::ContextMenu:
        return true; // no menu, in either mode
    case QEvent::CursorChange:
    case QEvent::Enter:
        // The page sets its own cursors (a hand over links); keep the pointer hidden.
        if (m_bCloseOnInput)
            HideCursor();
        return false;
    case QEvent::MouseMove: {
        if (!m_bCloseOnInput)
            return false;
        HideCursor(); // the owner may have switched the mode on after attaching
        pWatched->event(pEvent);
        const QPoint pt = static_cast<QMouseEvent*>(pEvent)->globalPosition().toPoint();
        const bool bMoved = qAbs(pt.x() - m_ptLast.x()) > kJitterPixels
            || qAbs(pt.y() - m_ptLast.y()) > kJitterPixels;
        m_ptLast = pt; // stored before closing: the owner may delete this object
        if (bMoved)
            CloseOwner();
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
        if (!m_bCloseOnInput)
            return false;
        pWatched->event(pEvent);
        CloseOwner();
        return true;
    default:
        return false;
    }
}
