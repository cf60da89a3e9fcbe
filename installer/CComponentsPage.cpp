// CComponentsPage: shows each component's check box as its component state asks.
#include "CComponentsPage.h"

#include "CInstallWizardDlg.h"
#include "InstallerControlIds.h"
#include "InstallerStrings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

namespace {
// Template 133: 286 x 198 units.
constexpr int kTextHeightUnits = 24;
constexpr int kCheckHeightUnits = 10;

// A state that is neither enabled nor hidden leaves the box visible and unchecked. A hidden box is
// unchecked as well, so the frame's OnNext reads it as not chosen.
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
    SetControlId(text, IDC_PAGE_TEXT);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setGeometry(Units().Rect(7, 4, 272, kTextHeightUnits));

    auto* group = new QGroupBox(QStringLiteral("Components"), this);
    SetControlId(group, IDC_GROUP);
    group->setGeometry(Units().Rect(7, 32, 272, 48));

    auto* wallpaper = new QCheckBox(QStringLiteral("Wallpaper."), this);
    SetControlId(wallpaper, IDC_WALLPAPER);
    wallpaper->setGeometry(Units().Rect(14, 46, 258, kCheckHeightUnits));

    auto* screensaver = new QCheckBox(QStringLiteral("Screensaver."), this);
    SetControlId(screensaver, IDC_SCREENSAVER);
    screensaver->setGeometry(Units().Rect(14, 62, 258, kCheckHeightUnits));

    // Layout works in pixels, so the template heights are converted once here and kept.
    m_nTextHeight = Units().Y(kTextHeightUnits);
    m_nCheckHeight = Units().Y(kCheckHeightUnits);
}

QCheckBox* CComponentsPage::WallpaperBox() const { return static_cast<QCheckBox*>(Control(IDC_WALLPAPER)); }
QCheckBox* CComponentsPage::ScreensaverBox() const { return static_cast<QCheckBox*>(Control(IDC_SCREENSAVER)); }

// Needs a loaded project, because the two component states come from its record. The frame calls
// it while it sets itself up, before the first page is shown.
void CComponentsPage::OnInitDialog()
{
    m_strTitle = InstallerStrings::Load(InstallerStrings::kComponentsTitle);
    m_strSubtitle = InstallerStrings::Load(InstallerStrings::kComponentsSubtitle);
    static_cast<QLabel*>(Control(IDC_PAGE_TEXT))->setText(InstallerStrings::Load(InstallerStrings::kComponentsText));
    const ProjectRecord& record = Frame()->Project().Record();
    ApplyState(WallpaperBox(), record.wallpaperState);
    ApplyState(ScreensaverBox(), record.screensaverState);
}

void CComponentsPage::Layout(int pw, int /*ph*/)
{
    const int c = m_nCheckHeight;
    Control(IDC_PAGE_TEXT)->setGeometry(20, 10, pw - 40, m_nTextHeight);
    // The text starts at 10, so this leaves a gap of 10 pixels between it and the group.
    const int y0 = m_nTextHeight + 20;
    // The height leaves 25 pixels above the first box and below the second. With c = 16 the group
    // is 92 high, the boxes start at 25 and 51, and the second ends at 67.
    Control(IDC_GROUP)->setGeometry(20, y0, pw - 40, 2 * c + 60);
    Control(IDC_WALLPAPER)->setGeometry(30, y0 + 25, pw - 60, c);
    Control(IDC_SCREENSAVER)->setGeometry(30, y0 + c + 35, pw - 60, c);
}
