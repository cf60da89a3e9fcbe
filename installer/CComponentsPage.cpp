// CComponentsPage: shows each component's check box as its component state asks.
#include "CComponentsPage.h"

#include "CInstallWizardDlg.h"
#include "InstallerStrings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

namespace {
// Template 133: 286 x 198 units.
constexpr int kTextHeightUnits = 24;
constexpr int kCheckHeightUnits = 10;

void ApplyState(QCheckBox* box, std::int32_t state)
{
    box->setChecked(false);
    if (state == kComponentEnabled)
        box->setChecked(true);
    if (state == kComponentHidden)
        box->setVisible(false);
}
}  // namespace

CComponentsPage::CComponentsPage(CInstallWizardDlg* frame) : CWizardPage(frame, IDD)
{
    auto* text = new QLabel(this);
    SetControlId(text, 1013);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setGeometry(Units().Rect(7, 4, 272, kTextHeightUnits));

    auto* group = new QGroupBox(QStringLiteral("Components"), this);
    SetControlId(group, 1019);
    group->setGeometry(Units().Rect(7, 32, 272, 48));

    auto* wallpaper = new QCheckBox(QStringLiteral("Wallpaper."), this);
    SetControlId(wallpaper, 1020);
    wallpaper->setGeometry(Units().Rect(14, 46, 258, kCheckHeightUnits));

    auto* screensaver = new QCheckBox(QStringLiteral("Screensaver."), this);
    SetControlId(screensaver, 1021);
    screensaver->setGeometry(Units().Rect(14, 62, 258, kCheckHeightUnits));

    m_nTextHeight = Units().Y(kTextHeightUnits);
    m_nCheckHeight = Units().Y(kCheckHeightUnits);
}

QCheckBox* CComponentsPage::WallpaperBox() const { return static_cast<QCheckBox*>(Control(1020)); }
QCheckBox* CComponentsPage::ScreensaverBox() const { return static_cast<QCheckBox*>(Control(1021)); }

void CComponentsPage::OnInitDialog()
{
    m_strTitle = InstallerStrings::Load(InstallerStrings::kComponentsTitle);
    m_strSubtitle = InstallerStrings::Load(InstallerStrings::kComponentsSubtitle);
    static_cast<QLabel*>(Control(1013))->setText(InstallerStrings::Load(InstallerStrings::kComponentsText));
    const ProjectRecord& record = Frame()->Project().Record();
    ApplyState(WallpaperBox(), record.wallpaperState);
    ApplyState(ScreensaverBox(), record.screensaverState);
}

void CComponentsPage::Layout(int pw, int /*ph*/)
{
    const int c = m_nCheckHeight;
    Control(1013)->setGeometry(20, 10, pw - 40, m_nTextHeight);
    const int y0 = m_nTextHeight + 20;
    Control(1019)->setGeometry(20, y0, pw - 40, 2 * c + 60);
    Control(1020)->setGeometry(30, y0 + 25, pw - 60, c);
    Control(1021)->setGeometry(30, y0 + c + 35, pw - 60, c);
}
