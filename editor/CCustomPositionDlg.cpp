// CCustomPositionDlg: four 8-character fields, each a CSS length the page can use.
#include "CCustomPositionDlg.h"

#include "CGlowpaneApp.h"
#include "EditorControlIds.h"
#include "IDialogProvider.h"
#include "InputChecks.h"

#include <QLabel>
#include <QLineEdit>

// Lets the user type four short texts and hands them back only when all of them are usable
// lengths. The caller fills the exchange members, showEvent copies them into the edits, and OK
// reaches SaveData through the base class. SaveData either reports a problem and keeps the dialog
// open or writes the texts back, so after Cancel the members still hold what the caller set.
CCustomPositionDlg::CCustomPositionDlg(QWidget* parent)
    : CEditorDialog(parent, QStringLiteral("Custom Flash Position"), 167, 116)
{
    const auto label = [this](const char* text, int y) {
        AddLabel(QString::fromLatin1(text), 7, y, 51, 14)->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    };
    label("Left:", 7);
    m_pLeft = AddEdit(84, 7, 76, 14, kLimit);
    label("Top:", 26);
    m_pTop = AddEdit(84, 26, 76, 14, kLimit);
    label("Width:", 45);
    m_pWidth = AddEdit(84, 45, 76, 14, kLimit);
    label("Height:", 64);
    m_pHeight = AddEdit(84, 64, 76, 14, kLimit);
    m_pLeft->setObjectName(ControlName(IDC_CUSTOM_LEFT));
    m_pTop->setObjectName(ControlName(IDC_CUSTOM_TOP));
    m_pWidth->setObjectName(ControlName(IDC_CUSTOM_WIDTH));
    m_pHeight->setObjectName(ControlName(IDC_CUSTOM_HEIGHT));
    AddOk(65, 94, 44, 14);
    AddCancel(116, 94, 44, 14);
    SetProgramIcon();
}

void CCustomPositionDlg::showEvent(QShowEvent* event)
{
    m_pLeft->setText(m_strLeft.left(kLimit));
    m_pTop->setText(m_strTop.left(kLimit));
    m_pWidth->setText(m_strWidth.left(kLimit));
    m_pHeight->setText(m_strHeight.left(kLimit));
    m_pLeft->setFocus();
    m_pLeft->selectAll();
    CEditorDialog::showEvent(event);
}

bool CCustomPositionDlg::SaveData()
{
    // Each field must be a length the page can use; the first that is not keeps the dialog open.
    const struct {
        // Used only as the start of the message, as in "Width: " followed by the problem.
        const char* name;
        QLineEdit* edit;
    } fields[] = {{"Width", m_pWidth}, {"Height", m_pHeight}, {"Left", m_pLeft}, {"Top", m_pTop}};
    for (const auto& field : fields) {
        // An empty result means that the text is acceptable. Checking stops at the first problem,
        // so one message appears per press of OK.
        const std::string problem = InputChecks::LengthProblem(field.edit->text().toStdString());
        if (problem.empty())
            continue;
        CGlowpaneApp::Dialogs().ShowMessage(
            this, QStringLiteral("%1: %2.").arg(QLatin1String(field.name), QString::fromStdString(problem)));
        field.edit->setFocus();
        field.edit->selectAll();
        return false;
    }
    // Reached only when all four fields have passed, so the members never hold a mix of new and
    // old values.
    m_strWidth = m_pWidth->text();
    m_strHeight = m_pHeight->text();
    m_strLeft = m_pLeft->text();
    m_strTop = m_pTop->text();
    return true;
}
