// CWizardPage: base of the wizard's four step pages, a child window of the frame.
#pragma once

#include "DialogControls.h"

#include <QFont>
#include <QString>
#include <QWidget>

class CInstallWizardDlg;

class CWizardPage : public QWidget {
    Q_OBJECT
public:
    // The page starts hidden; controls are created from the page's template by the subclass.
    CWizardPage(CInstallWizardDlg* frame, int templateId);

    // Runs the page's own initialisation (texts, check boxes) once, after the frame's project
    // is loaded. The page gets the frame's font.
    virtual void OnInitDialog() = 0;
    // Places the page's controls for a client size of pw x ph.
    virtual void Layout(int pw, int ph) = 0;

    int TemplateId() const { return m_nTemplateId; }
    QWidget* Control(int id) const { return FindControl(this, id); }

    QString m_strTitle;
    QString m_strSubtitle;
    QFont m_font;

protected:
    void resizeEvent(QResizeEvent* event) override;
    CInstallWizardDlg* Frame() const { return m_pFrame; }
    const CDialogUnits& Units() const { return m_units; }

private:
    CInstallWizardDlg* m_pFrame;
    int m_nTemplateId;
    CDialogUnits m_units;
};
