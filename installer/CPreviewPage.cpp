// CPreviewPage: browser, hint text and the Return button.
#include "CPreviewPage.h"

#include "CInstallWizardDlg.h"
#include "CWebBrowser2.h"
#include "InstallerControlIds.h"

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

namespace {
constexpr int kReturnWidthUnits = 50;
constexpr int kReturnHeightUnits = 14;
}  // namespace

CPreviewPage::CPreviewPage(CInstallWizardDlg* frame) : QWidget(frame), m_pFrame(frame)
{
    SetControlId(this, IDD);
    setFont(InstallerDialogFont());
    // The page covers the whole wizard: nothing of the welcome page shows around the browser.
    setAutoFillBackground(true);
    // Converts the template's dialog units to pixels for the installer font; these positions hold
    // until Layout places the controls by the page's real size.
    const CDialogUnits units(InstallerDialogFont());

    m_pBrowser = new CWebBrowser2(this);
    SetControlId(m_pBrowser, IDC_BROWSER);
    m_pBrowser->setGeometry(units.Rect(7, 7, 272, 160));

    auto* text = new QLabel(QStringLiteral("Click Return to go back to Setup."), this);
    SetControlId(text, IDC_PAGE_NOTE);
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    text->setGeometry(units.Rect(7, 177, 200, kReturnHeightUnits));

    auto* button = new QPushButton(QStringLiteral("&Return"), this);
    SetControlId(button, IDC_RETURN);
    button->setGeometry(units.Rect(229, 177, kReturnWidthUnits, kReturnHeightUnits));
    connect(button, &QPushButton::clicked, this, &CPreviewPage::OnReturn);

    // Kept in pixels so that Layout can keep the button's size while the page grows.
    m_nReturnWidth = units.X(kReturnWidthUnits);
    m_nReturnHeight = units.Y(kReturnHeightUnits);
    // An explicitly hidden child does not appear when its parent is shown, so the page waits until
    // it is asked for.
    setVisible(false);
}

void CPreviewPage::OnInitDialog() {}

void CPreviewPage::Layout(int pw, int ph)
{
    // For a 400x300 page and a 75x25 button, the button sits at (315, 265), the note spans x 10 to
    // 305, and the browser takes 340x245 from (30, 10), ending 10 pixels above the button row.
    const int rw = m_nReturnWidth;
    const int rh = m_nReturnHeight;
    FindControl(this, IDC_RETURN)->setGeometry(pw - rw - 10, ph - rh - 10, rw, rh);
    FindControl(this, IDC_PAGE_NOTE)->setGeometry(10, ph - rh - 10, pw - rw - 30, rh);
    m_pBrowser->setGeometry(30, 10, pw - 60, ph - rh - 30);
}

void CPreviewPage::OnReturn() { m_pFrame->OnReturn(); }

void CPreviewPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout(event->size().width(), event->size().height());
}
