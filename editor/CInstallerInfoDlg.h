// CInstallerInfoDlg: what a built installer shows — name, texts, folder and component states.
#pragma once

#include "CEditorDialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class CInstallerInfoDlg : public CEditorDialog {
    Q_OBJECT
public:
    static constexpr int kNameLimit = 100;
    static constexpr int kAdditionalLimit = 100;
    static constexpr int kFolderLimit = 599;
    static constexpr int kCopyrightLimit = 49;

    explicit CInstallerInfoDlg(QWidget* parent = nullptr);

    // Exchange members: set before the dialog runs, read after OK.
    QString m_strName;
    QString m_strAdditional;
    QString m_strFolder;
    bool m_bUseWindowsFolder = false;
    QString m_strCopyright;
    int m_nWallpaperState = 0;    // ComponentState: the index of the chosen item
    int m_nScreensaverState = 0;

    QLineEdit* FolderEdit() const { return m_pFolder; }
    QCheckBox* WindowsFolderCheck() const { return m_pUseWindows; }

protected:
    void showEvent(QShowEvent* event) override;
    bool SaveData() override;

private:
    void OnUseWindowsFolder();

    QLineEdit* m_pName;
    QLineEdit* m_pAdditional;
    QLineEdit* m_pFolder;
    QCheckBox* m_pUseWindows;
    QLineEdit* m_pCopyright;
    QComboBox* m_pWallpaper;
    QComboBox* m_pScreensaver;
};
