// CEditorDialog: base of the editor's modal dialogs — Verdana 8, geometry in dialog units.
#pragma once

#include "CDialogUnits.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The dialogs' font: Verdana 8 (the system's nearest match when Verdana is missing).
QFont EditorDialogFont();

class CEditorDialog : public QDialog {
    Q_OBJECT
public:
    // A dialog of width × height dialog units with the given caption.
    CEditorDialog(QWidget* parent, const QString& caption, int width, int height);

    const CDialogUnits& Units() const { return m_units; }

protected:
    QLabel* AddLabel(const QString& text, int x, int y, int width, int height);
    // A one-line edit holding at most limit characters.
    QLineEdit* AddEdit(int x, int y, int width, int height, int limit);
    // The default push button OK (id 1) or Cancel (id 2).
    QPushButton* AddOk(int x, int y, int width, int height);
    QPushButton* AddCancel(int x, int y, int width, int height);
    // Gives the dialog the program icon as its window icon.
    void SetProgramIcon();

    // Called when OK is pressed: move the controls' values into the members; false keeps
    // the dialog open.
    virtual bool SaveData() = 0;

private:
    void OnOk();

    CDialogUnits m_units;
};
