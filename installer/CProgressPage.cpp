// CProgressPage: text and progress bar (range 0 to 100).
#include "CProgressPage.h"

#include "CInstallWizardDlg.h"
#include "InstallerControlIds.h"
#include "InstallerStrings.h"

#include <QLabel>
#include <QProgressBar>

namespace {
// Template 134: 286 x 198 units.
constexpr int kTextHeightUnits = 24;
constexpr int kBarHeightUnits = 12;
}  // namespace

CProgressPage::CProgressPage(CInstallWizardDlg* frame) : CWizardPage(frame, IDD)
{
    auto* text = new QLabel(this);
    SetControlId(text, IDC_PAGE_TEXT);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setGeometry(Units().Rect(7, 4, 272, kTextHeightUnits));

    auto* bar = new QProgressBar(this);
    SetControlId(bar, IDC_PROGRESS);
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setGeometry(Units().Rect(7, 32, 272, kBarHeightUnits));

    // Kept in pixels, since Layout works in pixels while the template counts dialog units.
    m_nTextHeight = Units().Y(kTextHeightUnits);
    m_nBarHeight = Units().Y(kBarHeightUnits);
}

// The cast is unchecked: it relies on the constructor having given IDC_PROGRESS to a QProgressBar
// that is a direct child of the page. Text() relies on the same for its label.
QProgressBar* CProgressPage::ProgressBar() const { return static_cast<QProgressBar*>(Control(IDC_PROGRESS)); }
QLabel* CProgressPage::Text() const { return static_cast<QLabel*>(Control(IDC_PAGE_TEXT)); }

void CProgressPage::OnInitDialog()
{
    const QString name = Frame()->InstallerName();
    m_strTitle = InstallerStrings::Format(InstallerStrings::kProgressTitle, {name});
    m_strSubtitle = InstallerStrings::Format(InstallerStrings::kProgressSubtitle, {name});
    Text()->setText(InstallerStrings::Format(InstallerStrings::kProgressText, {name}));
}

// Both controls keep 20 pixels free at either side, so a page 500 wide gives them 460. The text
// ends at 10 + m_nTextHeight and the bar starts 10 pixels below that. The page height plays no
// part.
void CProgressPage::Layout(int pw, int /*ph*/)
{
    Control(IDC_PAGE_TEXT)->setGeometry(20, 10, pw - 40, m_nTextHeight);
    Control(IDC_PROGRESS)->setGeometry(20, m_nTextHeight + 20, pw - 40, m_nBarHeight);
}
