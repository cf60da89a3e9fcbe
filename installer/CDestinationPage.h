// CDestinationPage: the page on which the destination folder is typed or chosen.
#pragma once

#include "CWizardPage.h"

class QLineEdit;

class CDestinationPage : public CWizardPage {
    Q_OBJECT
public:
    enum { IDD = 132 };
    // Folder texts are held in 260-character buffers: the edit box takes at most 259.
    static constexpr int kMaxFolderLength = 259;

    explicit CDestinationPage(CInstallWizardDlg* frame);

    void OnInitDialog() override;
    void Layout(int pw, int ph) override;

    // The text of the edit box with a leading "~" or "~/" turned into the home folder.
    QString GetFolder() const;
    QLineEdit* Edit() const;

    // "~" and "~/..." become the home folder and a path below it; everything else stays.
    static QString ExpandHome(const QString& text);
    // A folder the Next button accepts: absolute, at least 4 characters, not the root.
    static bool IsAcceptableFolder(const QString& expanded);
    // Why this user cannot install into the folder (it, or the nearest existing folder above
    // it, cannot be written); empty when it can.
    static QString FolderProblem(const QString& expanded);

public slots:
    void OnDefault();
    void OnSystem();
    void OnBrowse();
    void OnChangeFolder();

private:
    void SetFolderText(const QString& text);

    int m_nEditHeight;    // h(IDC_FOLDER_EDIT)
    int m_nButtonWidth;   // sw, sh: the System button
    int m_nButtonHeight;
    int m_nTextHeight;    // h(IDC_PAGE_TEXT)
};
