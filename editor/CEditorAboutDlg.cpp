// CEditorAboutDlg: template 100 with the program icon, the version text and the link label.
#include "CEditorAboutDlg.h"

#include "CGlowpaneApp.h"
#include "CHyperLink.h"
#include "CSettingsStore.h"
#include "EditorControlIds.h"
#include "IDialogProvider.h"
#include "Version.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>

// Builds the About box once in the constructor and afterwards reacts only to the link, OK and
// clicks on the icon. The version text and the web address can both come from the settings store,
// with built-in values as fallback. Icon clicks arrive through the event filter, which passes the
// held keys on to OnIconClicked.
CEditorAboutDlg::CEditorAboutDlg(QWidget* parent)
    : CEditorDialog(parent, QStringLiteral("About"), 207, 158)
{
    m_pIcon = new QLabel(this);
    m_pIcon->setObjectName(ControlName(IDC_ABOUT_ICON));
    Units().Place(*m_pIcon, 7, 7, 20, 20);
    // The pixmap takes its size from the label, so Place has to come first.
    m_pIcon->setPixmap(QIcon(QStringLiteral(":/editor/GlowEd.svg")).pixmap(m_pIcon->size()));
    // A QLabel has no clicked signal, so its mouse events are caught here.
    m_pIcon->installEventFilter(this);

    AddLabel(QStringLiteral("Glowpane"), 33, 7, 119, 8);
    m_pVersion = AddLabel(VersionText(), 33, 18, 119, 8);
    m_pVersion->setObjectName(ControlName(IDC_ABOUT_VERSION));
    AddLabel(CopyrightLine(), 33, 29, 119, 8);

    // Created before the two warning labels, so that these sibling widgets are stacked above it.
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Units().Place(*frame, 7, 70, 193, 63);
    QLabel* warning = AddLabel(
        QStringLiteral("Warning: this program is protected by copyright law and international treaties."),
        12, 75, 182, 16);
    warning->setWordWrap(true);
    QLabel* prosecution = AddLabel(
        QStringLiteral("Unauthorised copying or distribution of this program, or of any part of it, "
                       "will be prosecuted to the full extent of the law."),
        12, 94, 182, 33);
    prosecution->setWordWrap(true);

    m_pLink = new CHyperLink(this);
    m_pLink->setObjectName(ControlName(IDC_ABOUT_LINK));
    m_pLink->m_strLinkAddress = CGlowpaneApp::WebAddress();
    m_pLink->setText(CGlowpaneApp::WebAddressText());
    Units().Place(*m_pLink, 7, 143, 114, 8);

    AddOk(158, 137, 42, 14);
    SetProgramIcon();
}

QString CEditorAboutDlg::CopyrightLine() { return QStringLiteral("Copyright (C) 2026 Norvane"); }

QString CEditorAboutDlg::CreditsText()
{
    // Both arguments go in with one arg call, so a percent sign in one of them is not taken as a
    // place marker for the other.
    return QStringLiteral("Glowpane\n%1\n%2").arg(CopyrightLine(), CGlowpaneApp::WebAddress());
}

QString CEditorAboutDlg::VersionText()
{
    // A stored text is shown as it stands, cut to 200 characters and without "Version " in front;
    // only an empty one gives way to the program's own version.
    const QString version =
        CSettingsStore().ReadString(QString::fromLatin1(CSettingsStore::kInfoSection),
                                    QString::fromLatin1(CSettingsStore::kInternalVersionValue))
            .left(200);
    return version.isEmpty() ? QStringLiteral("Version %1").arg(QLatin1String(kGlowpaneVersion)) : version;
}

bool CEditorAboutDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on the release of the left button; other events of the icon go on to the base class.
    if (watched == m_pIcon && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        OnIconClicked(static_cast<QMouseEvent*>(event)->modifiers());
        return true;
    }
    return CEditorDialog::eventFilter(watched, event);
}

// Both keys must be held, and further modifiers do no harm. A plain click does nothing.
void CEditorAboutDlg::OnIconClicked(Qt::KeyboardModifiers held)
{
    // The keys held when the click happened, as the click's own message reports them.
    if ((held & Qt::ControlModifier) && (held & Qt::AltModifier))
        CGlowpaneApp::Dialogs().ShowMessage(this, CreditsText());
}
