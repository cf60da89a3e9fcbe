// CDropDownButton: the arrow reports a drop-down request; the face runs the button's command.
#include "CDropDownButton.h"

#include <QAction>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionToolButton>

// Splits a toolbar button's clicks: a left press on the arrow only emits DropDown with the command
// id, and any other press goes to QToolButton, which runs the action. The id comes from the
// action's data, which must be set beforehand.
CDropDownButton::CDropDownButton(QAction* action, QMenu* menu, QWidget* parent)
    : QToolButton(parent), m_nId(action->data().toInt())
{
    setDefaultAction(action);
    setMenu(menu);
    setPopupMode(QToolButton::MenuButtonPopup);
    setObjectName(QStringLiteral("DropDown%1").arg(m_nId));
}

QRect CDropDownButton::ArrowRect() const
{
    QStyleOptionToolButton option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, this);
}

void CDropDownButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && ArrowRect().contains(event->position().toPoint())) {
        emit DropDown(m_nId);
        // Skipping the base class keeps QToolButton from opening the menu itself.
        return;
    }
    QToolButton::mousePressEvent(event);
}
