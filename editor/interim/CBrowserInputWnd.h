// CBrowserInputWnd (stand-in until the shared widgets arrive): swallows the page's context menu.
#pragma once

#include <QEvent>
#include <QPointer>
#include <QWidget>

class CBrowserInputWnd : public QObject {
public:
    bool IsAttached() const { return !m_inner.isNull(); }
    void Attach(QWidget* inner)
    {
        m_inner = inner;
        inner->installEventFilter(this);
        inner->setContextMenuPolicy(Qt::NoContextMenu);
    }
    bool m_bCloseOnInput = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::ContextMenu; }

private:
    QPointer<QWidget> m_inner;
};
