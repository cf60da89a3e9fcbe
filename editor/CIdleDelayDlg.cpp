// CIdleDelayDlg: the idle delay in whole minutes, with a word on who uses it.
#include "CIdleDelayDlg.h"

#include <QLabel>
#include <QSpinBox>

// Asks for a number of minutes and passes it through m_nMinutes: showEvent copies the member into
// the spin box and SaveData copies the box back.
CIdleDelayDlg::CIdleDelayDlg(QWidget* parent) : CEditorDialog(parent, QStringLiteral("Activate Screensaver"), 202, 86)
{
    AddLabel(QStringLiteral("Start the screensaver after the computer has been idle for:"), 7, 7, 188, 8);
    m_pMinutes = new QSpinBox(this);
    m_pMinutes->setObjectName(QStringLiteral("IdleMinutes"));
    m_pMinutes->setRange(1, kMaxMinutes);
    m_pMinutes->setSuffix(QStringLiteral(" min"));
    Units().Place(*m_pMinutes, 7, 19, 60, 12);
    QLabel* note = AddLabel(QStringLiteral("Where XScreenSaver runs, its own settings decide instead."), 7, 38, 188,
                            16);
    note->setWordWrap(true);
    AddOk(94, 64, 48, 15);
    AddCancel(147, 64, 48, 15);
    SetProgramIcon();
}

void CIdleDelayDlg::showEvent(QShowEvent* event)
{
    // A value outside the range moves to the nearer end: 0 shows as 1, and 2000 as 1440.
    m_pMinutes->setValue(qBound(1, m_nMinutes, kMaxMinutes));
    m_pMinutes->setFocus();
    // With the number selected, typing replaces it.
    m_pMinutes->selectAll();
    CEditorDialog::showEvent(event);
}

bool CIdleDelayDlg::SaveData()
{
    // The spin box keeps its range, so no check is needed here.
    m_nMinutes = m_pMinutes->value();
    return true;
}
