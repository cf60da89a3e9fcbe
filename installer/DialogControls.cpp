// DialogControls: the installer's dialog font and control ids.
#include "DialogControls.h"

#include <QPalette>
#include <QWidget>

// Supplies the shared dialog look and finds controls by number: SetControlId stores the id as
// decimal text in the object name, which FindControl looks up.
QFont InstallerDialogFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QWidget* FindControl(const QWidget* parent, int id)
{
    if (!parent)
        return nullptr;
    return parent->findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void SetControlId(QWidget* widget, int id) { widget->setObjectName(QString::number(id)); }

void PaintWhite(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
    // Without this a plain child widget shows its parent's background, whatever its palette says.
    widget->setAutoFillBackground(true);
}
