// CWelcomePage: the wizard's first page, with the side picture, covering the header.
#pragma once

#include "CWizardPage.h"

#include <QFont>

class CWelcomePage : public CWizardPage {
    Q_OBJECT
public:
    enum { IDD = 131 };
    explicit CWelcomePage(CInstallWizardDlg* frame);

    void OnInitDialog() override;
    void Layout(int pw, int ph) override;

    // The welcome picture: 160 x 314 pixels.
    static QPixmap WelcomePicture();

private:
    QFont m_titleFont;
    int m_nTitleHeight;  // h(IDC_PAGE_TEXT) from the template
};
