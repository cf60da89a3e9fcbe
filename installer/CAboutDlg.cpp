// CAboutDlg: icon, product line, link label, OK.
#include "CAboutDlg.h"

#include "CHyperLink.h"
#include "CInstallWizardDlg.h"
#include "DialogControls.h"
#include "InstallerControlIds.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>

// Builds a small fixed-size box with the program icon, a product line, a link and an OK button
// that accepts the dialog. The icon is a plain label with no click signal, so the dialog installs
// itself as its event filter; a left-button release there goes through eventFilter to
// OnIconClicked, which shows the credits only while Ctrl and Alt are both held. WebAddress
// supplies the link's target, its visible text and the last line of the credits.
CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About"));
    setFont(InstallerDialogFont());
    const CDialogUnits units(InstallerDialogFont());
    setFixedSize(units.X(217), units.Y(86));

    auto* icon = new QLabel(this);
    SetControlId(icon, IDC_ICON);
    icon->setPixmap(CInstallWizardDlg::AppIcon().pixmap(32, 32));
    icon->setGeometry(units.X(11), units.Y(17), 32, 32);
    icon->installEventFilter(this);

    auto* product = new QLabel(QStringLiteral("Glowpane Installer"), this);
    product->setGeometry(units.Rect(40, 14, 160, 8));

    auto* link = new CHyperLink(this);
    SetControlId(link, IDC_ABOUT_LINK);
    link->m_strLinkAddress = WebAddress();
    link->setText(WebAddress());
    link->setGeometry(units.Rect(40, 30, 160, 8));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(ok, 1);
    ok->setDefault(true);
    ok->setGeometry(units.Rect(160, 65, 50, 14));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

QString CAboutDlg::WebAddress() { return QStringLiteral("https://norvane.example/glowpane"); }

QString CAboutDlg::CreditsText()
{
    return QStringLiteral("Glowpane.\nDesign and programming by the Norvane team.\n"
                          "Flash movies play through Ruffle.\n\n")
           + WebAddress();
}

void CAboutDlg::OnIconClicked(Qt::KeyboardModifiers modifiers)
{
    if ((modifiers & Qt::ControlModifier) && (modifiers & Qt::AltModifier))
        QMessageBox::information(this, QApplication::applicationName(), CreditsText(), QMessageBox::Ok);
}

bool CAboutDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested first, so the control lookup runs only for button releases and the cast
    // to QMouseEvent below is valid.
    if (event->type() == QEvent::MouseButtonRelease && watched == FindControl(this, IDC_ICON)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            OnIconClicked(mouse->modifiers());
            // True ends the event here; releases of other buttons go on to the base class.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
