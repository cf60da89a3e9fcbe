// CComponentsPage: the wallpaper and screensaver check boxes.
#pragma once

#include "CWizardPage.h"

class QCheckBox;

class CComponentsPage : public CWizardPage {
    Q_OBJECT
public:
    enum { IDD = 133 };
    explicit CComponentsPage(CInstallWizardDlg* frame);

    void OnInitDialog() override;
    void Layout(int pw, int ph) override;

    QCheckBox* WallpaperBox() const;
    QCheckBox* ScreensaverBox() const;

private:
    int m_nTextHeight;   // h(IDC_PAGE_TEXT)
    int m_nCheckHeight;  // c: the screensaver check box
};
