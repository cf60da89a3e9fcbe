// CDropDownButton: a toolbar button with a separate arrow; face and arrow both ask for the menu.
#pragma once

#include <QToolButton>

class CDropDownButton : public QToolButton {
    Q_OBJECT
public:
    // action: the button's command; menu: drawn as the button's arrow part.
    CDropDownButton(QAction* action, QMenu* menu, QWidget* parent);

    int CommandId() const { return m_nId; }
    // The arrow part of the button, in the button's coordinates.
    QRect ArrowRect() const;

signals:
    // The arrow was pressed: the frame shows the drop-down menu under the button.
    void DropDown(int id);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_nId;
};
