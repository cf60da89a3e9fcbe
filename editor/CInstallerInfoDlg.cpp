// CInstallerInfoDlg: the installer information; the system-folder box disables the folder field.
#include "CInstallerInfoDlg.h"

#include "EditorControlIds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {
// Lays out the installer form and carries its values both ways: showEvent fills the controls from
// the exchange members, and SaveData copies the controls back into them. The two component states
// are plain list positions, 0 Enabled, 1 Unchecked and 2 Hidden, so the item order here is part of
// the stored value. The folder text and the system-folder flag are kept side by side.
QComboBox* MakeStateList(QWidget* parent, const CDialogUnits& units, int x, int y, EditorControlId id)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(ControlName(id));
    list->addItems({QStringLiteral("Enabled"), QStringLiteral("Unchecked"), QStringLiteral("Hidden")});
    // A drop-down list is as high as one line; the template's height is that of the open list.
    const QRect r = units.Rect(x, y, 59, 12);
    list->setGeometry(r.x(), r.y(), r.width(), list->sizeHint().height());
    return list;
}
}  // namespace

CInstallerInfoDlg::CInstallerInfoDlg(QWidget* parent)
    : CEditorDialog(parent, QStringLiteral("Specify information for installer"), 202, 191)
{
    AddLabel(QStringLiteral("Name:"), 7, 7, 188, 8);
    m_pName = AddEdit(7, 17, 188, 12, kNameLimit);
    AddLabel(QStringLiteral("Additional Information:"), 7, 31, 188, 8);
    m_pAdditional = AddEdit(7, 41, 188, 12, kAdditionalLimit);
    AddLabel(QStringLiteral("Default Installation Folder:"), 7, 55, 188, 8);
    m_pFolder = AddEdit(7, 65, 188, 12, kFolderLimit);
    m_pUseWindows = new QCheckBox(QStringLiteral("Use the system folder as the default installation folder."), this);
    m_pUseWindows->setObjectName(ControlName(IDC_USE_SYSTEM_FOLDER));
    Units().Place(*m_pUseWindows, 7, 81, 188, 10);
    AddLabel(QStringLiteral("Copyright Information:"), 7, 98, 188, 8);
    m_pCopyright = AddEdit(7, 108, 188, 12, kCopyrightLimit);
    AddLabel(QStringLiteral("Wallpaper:"), 7, 134, 118, 8);
    m_pWallpaper = MakeStateList(this, Units(), 136, 131, IDC_WALLPAPER_STATE);
    AddLabel(QStringLiteral("Screensaver:"), 7, 149, 118, 8);
    m_pScreensaver = MakeStateList(this, Units(), 136, 147, IDC_SCREENSAVER_STATE);
    AddOk(94, 169, 48, 15);
    AddCancel(147, 169, 48, 15);
    m_pName->setObjectName(ControlName(IDC_INSTALLER_NAME));
    m_pAdditional->setObjectName(ControlName(IDC_ADDITIONAL_INFO));
    m_pFolder->setObjectName(ControlName(IDC_INSTALL_FOLDER));
    m_pCopyright->setObjectName(ControlName(IDC_COPYRIGHT));
    // clicked comes from the user's own clicks and not from setChecked, so showEvent has to call
    // the slot itself.
    connect(m_pUseWindows, &QCheckBox::clicked, this, &CInstallerInfoDlg::OnUseWindowsFolder);
}

void CInstallerInfoDlg::showEvent(QShowEvent* event)
{
    // Longer texts are cut to the limit before they are shown: of a 120-character name the first
    // 100 remain, and SaveData then stores the cut text.
    m_pName->setText(m_strName.left(kNameLimit));
    m_pAdditional->setText(m_strAdditional.left(kAdditionalLimit));
    // A state outside the list is pulled in, -1 to 0 and 5 to 2. Unbounded, it would leave the
    // list without a selection, and SaveData would store -1.
    m_pWallpaper->setCurrentIndex(qBound(0, m_nWallpaperState, 2));
    m_pScreensaver->setCurrentIndex(qBound(0, m_nScreensaverState, 2));
    m_pFolder->setText(m_strFolder.left(kFolderLimit));
    m_pCopyright->setText(m_strCopyright.left(kCopyrightLimit));
    m_pUseWindows->setChecked(m_bUseWindowsFolder);
    // Brings the folder field in line with the check mark just set.
    OnUseWindowsFolder();
    m_pName->setFocus();
    CEditorDialog::showEvent(event);
}

void CInstallerInfoDlg::OnUseWindowsFolder()
{
    // The folder text is kept either way.
    m_pFolder->setEnabled(!m_pUseWindows->isChecked());
}

bool CInstallerInfoDlg::SaveData()
{
    m_strName = m_pName->text();
    m_strAdditional = m_pAdditional->text();
    m_nWallpaperState = m_pWallpaper->currentIndex();
    m_nScreensaverState = m_pScreensaver->currentIndex();
    // Saved even while the field is disabled, so a filled folder does not mean it is the one in
    // use; m_bUseWindowsFolder tells that.
    m_strFolder = m_pFolder->text();
    m_strCopyright = m_pCopyright->text();
    m_bUseWindowsFolder = m_pUseWindows->isChecked();
    return true;
}
