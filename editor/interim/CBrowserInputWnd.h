// CBrowserInputWnd (stand-in until the shared widgets arrive): swallows the page's context menu.
#pragma once

#include <QEvent>
#include <QPointer>
#include <QWidget>

// Watches one widget through an event filter and swallows its context-menu events while letting
// others pass. SubclassWindow attaches the filter and UnsubclassWindow takes it off again; the
// QPointer turns null by itself if the widget is destroyed first.
class CBrowserInputWnd : public QObject {
public:
    bool SubclassWindow(QWidget* inner)
    {
        if (!inner) return false;
        m_inner = inner;
        inner->installEventFilter(this);
        inner->setContextMenuPolicy(Qt::NoContextMenu);
        return true;
    }
    void UnsubclassWindow()
    {
        if (m_inner) m_inner->removeEventFilter(this);
        m_inner = nullptr;
    }
    QWidget* GetSafeHwnd() const { return m_inner; }
    bool m_bCloseOnInput = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::ContextMenu; }

private:
    QPointer<QWidget> m_inner;
};
