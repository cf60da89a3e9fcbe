// CWizardPage: the common part of the step pages.
#include "CWizardPage.h"

#include "CInstallWizardDlg.h"

#include <QResizeEvent>

// Gives a page its id, the dialog font and a hidden start, then passes the new size on each resize
// event to the subclass's Layout.
CWizardPage::CWizardPage(CInstallWizardDlg* frame, int templateId)
    : QWidget(frame), m_pFrame(frame), m_nTemplateId(templateId), m_units(InstallerDialogFont())
{
    SetControlId(this, templateId);
    m_font = InstallerDialogFont();
    setFont(m_font);
    setVisible(false);
}

void CWizardPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout(event->size().width(), event->size().height());
}
