// CCustomPositionDlg: the custom movie rectangle — left, top, width and height as typed.
#pragma once

#include "CEditorDialog.h"

class QLineEdit;

class CCustomPositionDlg : public CEditorDialog {
    Q_OBJECT
public:
    static constexpr int kLimit = 8;  // characters per field

    explicit CCustomPositionDlg(QWidget* parent = nullptr);

    // Exchange members: set before the dialog runs, read after OK.
    QString m_strLeft;
    QString m_strTop;
    QString m_strWidth;
    QString m_strHeight;

protected:
    void showEvent(QShowEvent* event) override;
    bool SaveData() override;

private:
    QLineEdit* m_pLeft;
    QLineEdit* m_pTop;
    QLineEdit* m_pWidth;
    QLineEdit* m_pHeight;
};
