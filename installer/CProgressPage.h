// CProgressPage: the installation's progress, then the finish texts.
#pragma once

#include "CWizardPage.h"

class QProgressBar;
class QLabel;

class CProgressPage : public CWizardPage {
    Q_OBJECT
public:
    enum { IDD = 134 };
    explicit CProgressPage(CInstallWizardDlg* frame);

    void OnInitDialog() override;
    void Layout(int pw, int ph) override;

    QProgressBar* ProgressBar() const;
    QLabel* Text() const;

private:
    int m_nTextHeight;  // h(IDC_PAGE_TEXT)
    int m_nBarHeight;   // h(IDC_PROGRESS)
};
