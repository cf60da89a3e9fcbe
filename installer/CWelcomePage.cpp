// CWelcomePage: welcome title and text beside the welcome picture, on white.
#include "CWelcomePage.h"

#include "CInstallWizardDlg.h"
#include "InstallerControlIds.h"
#include "InstallerStrings.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>

namespace {
// Builds a white page with a picture on the left and a title and body text on the right. The
// constructor creates the controls and places them by template units, OnInitDialog fills in the
// texts, and Layout then places everything in pixels for the current page size. The title height
// is converted once in the constructor, and Layout uses it to put the body below the title.
constexpr int kPictureWidth = 160;
constexpr int kPictureHeight = 314;
constexpr int kTitleHeightUnits = 24;  // the title IDC_PAGE_TEXT in the template: 324 x 198 units
constexpr int kBodyHeightUnits = 140;

}  // namespace

CWelcomePage::CWelcomePage(CInstallWizardDlg* frame) : CWizardPage(frame, IDD)
{
    // Created first because later siblings stack above earlier ones: made after the others, this
    // rectangle would cover the picture and the texts.
    auto* white = new QFrame(this);
    SetControlId(white, IDC_WELCOME_WHITE);
    PaintWhite(white);
    white->setGeometry(Units().Rect(0, 0, 324, 198));

    auto* picture = new QLabel(this);
    SetControlId(picture, IDC_WELCOME_PICTURE);
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture->setPixmap(WelcomePicture());
    picture->setGeometry(0, 0, kPictureWidth, kPictureHeight);

    auto* line = new QFrame(this);
    SetControlId(line, IDC_WELCOME_LINE);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* title = new QLabel(this);
    SetControlId(title, IDC_PAGE_TEXT);
    title->setWordWrap(true);
    title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    title->setGeometry(Units().Rect(115, 8, 202, kTitleHeightUnits));
    PaintWhite(title);

    auto* body = new QLabel(this);
    SetControlId(body, IDC_PAGE_NOTE);
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    body->setGeometry(Units().Rect(115, 40, 202, kBodyHeightUnits));
    PaintWhite(body);

    m_nTitleHeight = Units().Y(kTitleHeightUnits);
}

void CWelcomePage::OnInitDialog()
{
    const QString name = Frame()->InstallerName();
    auto* title = static_cast<QLabel*>(Control(IDC_PAGE_TEXT));
    title->setText(InstallerStrings::Format(InstallerStrings::kWelcomeTitle, {name}));
    // The dialog font at 15 pixels, bold.
    m_titleFont = m_font;
    // A pixel size replaces the point size copied from m_font.
    m_titleFont.setPixelSize(15);
    m_titleFont.setWeight(QFont::Bold);
    title->setFont(m_titleFont);
    // The arguments follow the order of the placeholders: the name in the first sentence, the
    // additional information at the end.
    static_cast<QLabel*>(Control(IDC_PAGE_NOTE))
        ->setText(InstallerStrings::Format(InstallerStrings::kWelcomeBody, {name, Frame()->AdditionalInfo()}));
}

void CWelcomePage::Layout(int pw, int ph)
{
    Control(IDC_WELCOME_WHITE)->setGeometry(0, 0, pw, ph);
    Control(IDC_WELCOME_PICTURE)->setGeometry(0, 0, kPictureWidth, ph);
    Control(IDC_PAGE_TEXT)->setGeometry(170, 20, pw - 180, m_nTitleHeight);
    // The body starts 10 pixels below the title, which ends at 20 + m_nTitleHeight, and stops 10
    // above the page's foot, clear of the line.
    Control(IDC_PAGE_NOTE)->setGeometry(170, m_nTitleHeight + 30, pw - 180, ph - m_nTitleHeight - 40);
    Control(IDC_WELCOME_LINE)->setGeometry(0, ph - 2, pw + 2, 2);
}

QPixmap CWelcomePage::WelcomePicture()
{
    QPixmap pixmap(kPictureWidth, kPictureHeight);
    // A new QPixmap has undefined contents, so the fill comes first. It also leaves a plain white
    // picture when the SVG cannot be loaded.
    pixmap.fill(Qt::white);
    QSvgRenderer renderer(QStringLiteral(":/installer/welcome.svg"));
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(0, 0, kPictureWidth, kPictureHeight));
    }
    return pixmap;
}
