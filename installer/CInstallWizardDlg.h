// CInstallWizardDlg: the installer's frame dialog — header, footer, button row, pages, installation.
#pragma once

#include "CInstallation.h"
#include "CProject.h"
#include "InstallerControlIds.h"

#include <QDialog>
#include <QIcon>
#include <QString>

class CWizardPage;
class CWelcomePage;
class CDestinationPage;
class CComponentsPage;
class CProgressPage;
class CPreviewPage;
class QPushButton;
class QLabel;

class CInstallWizardDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 102 };

    explicit CInstallWizardDlg(QWidget* parent = nullptr);
    ~CInstallWizardDlg() override;

    // Runs the wizard modally; the result is the code the dialog ended with.
    int DoModal();

    CProject& Project() { return m_project; }
    // The installer name and the additional information of the project, as texts.
    QString InstallerName() const;
    QString AdditionalInfo() const;
    // The base name of the installed files: the installer name with each "/" and each leading
    // "." turned into "_"; "Glowpane" when that is empty, "." or "..".
    QString InstalledBaseName() const;

    // The wizard's commands, as the buttons and keys send them.
    void OnNext();
    void OnBack();
    void OnPreview();
    void OnReturn();
    void OnCancel();
    // The window menu's commands; IDM_ABOUTBOX opens the About box.
    void OnSysCommand(int nID);
    // Opens the window menu (the "&About..." item) at pos, in global coordinates.
    void ShowSystemMenu(const QPoint& globalPos);

    void UpdateButtons();
    void EnableNext(bool enable);
    void Layout();

    // Installation (CInstallation); 1 once the folder was made, whatever the steps gave.
    int DoInstall();
    // What the last DoInstall did; InstallFailed() when it did not do all that was asked.
    const CInstallation::Result& InstallResult() const { return m_installResult; }
    bool InstallFailed() const { return m_bInstallRun && !m_installResult.Complete(); }
    int ShowFinish();
    // In place of the finish texts when the folder could not be made (nothing was installed).
    int ShowFailure();
    // In place of the finish texts when a component failed: which one, and why.
    int ShowPartialFailure();
    // In place of the finish texts when the question about files in the way was cancelled.
    int ShowCancelled();
    // The question about files in the way that the installer did not write.
    CInstallation::Conflict AskAboutFiles(const QStringList& paths);
    static int CreateFolderPath(const QString& path);

    // The installer's own scratch folder in the user's private temporary folder.
    static QString TempFolder();
    static QIcon AppIcon();

    // Pages and controls, for the pages and for tests.
    CWelcomePage* WelcomePage() const { return m_pWelcome; }
    CDestinationPage* DestinationPage() const { return m_pDestination; }
    CComponentsPage* ComponentsPage() const { return m_pComponents; }
    CProgressPage* ProgressPage() const { return m_pProgress; }
    CPreviewPage* PreviewPage() const { return m_pPreview; }
    CWizardPage* CurrentPage() const { return m_pCurrentPage; }
    QPushButton* Button(int id) const;
    QWidget* Control(int id) const;

    QString m_strFolder;
    int m_bWallpaper = 0;
    int m_bScreensaver = 0;
    int m_bPreviewLoaded = 0;
    QString m_strNextText;
    QString m_strInstallText;
    QString m_strFinishText;

    void setVisible(bool visible) override;

protected:
    void OnInitDialog();
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void HideStepPages();
    // Moves the focus to Next (or the frame) when it lies inside leaving, which is about to hide.
    void RescueFocus(QWidget* leaving);
    void ShowTexts(int titleId, int subtitleId, const QString& text);

    CPreviewPage* m_pPreview = nullptr;
    CProject m_project;
    CProgressPage* m_pProgress = nullptr;
    CComponentsPage* m_pComponents = nullptr;
    CWizardPage* m_pCurrentPage = nullptr;
    CDestinationPage* m_pDestination = nullptr;
    CWelcomePage* m_pWelcome = nullptr;
    QIcon m_hIcon;
    bool m_bInitialised = false;
    CInstallation::Result m_installResult;
    bool m_bInstallRun = false;

    // Sizes from the template, in pixels.
    int m_nButtonWidth = 0;
    int m_nButtonHeight = 0;
    int m_nTitleHeight = 0;
    int m_nSeparatorTop = 0;
    int m_nIconLeft = 0;
    int m_nFooterHeight = 0;
    int m_nFooterWidth = 0;
};
