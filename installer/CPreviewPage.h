// CPreviewPage: the whole-window preview of the page, over the welcome page.
#pragma once

#include "DialogControls.h"

#include <QWidget>

class CInstallWizardDlg;
class CWebBrowser2;

class CPreviewPage : public QWidget {
    Q_OBJECT
public:
    enum { IDD = 135 };
    explicit CPreviewPage(CInstallWizardDlg* frame);

    void OnInitDialog();
    void Layout(int pw, int ph);

    CWebBrowser2* Browser() const { return m_pBrowser; }

public slots:
    void OnReturn();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CInstallWizardDlg* m_pFrame;
    CWebBrowser2* m_pBrowser;
    int m_nReturnWidth;  // rw, rh: the Return button
    int m_nReturnHeight;
};
