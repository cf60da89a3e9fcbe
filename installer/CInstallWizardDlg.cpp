// CInstallWizardDlg: the wizard's frame, its page sequence and button rules, and the installation.
#include "CInstallWizardDlg.h"

#include "CAboutDlg.h"
#include "CComponentsPage.h"
#include "CDestinationPage.h"
#include "CInstallation.h"
#include "CPreviewPage.h"
#include "CProgressPage.h"
#include "CWebBrowser2.h"
#include "CWelcomePage.h"
#include "DialogControls.h"
#include "Environment.h"
#include "InstallerStrings.h"
#include "RecordText.h"
#include "ScratchFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSvgRenderer>

#include <cstring>

namespace {
// Template 102, in dialog units.
constexpr int kFrameWidthUnits = 332;
constexpr int kFrameHeightUnits = 223;
constexpr int kButtonWidthUnits = 50;
constexpr int kButtonHeightUnits = 14;
constexpr int kHeaderLineTopUnits = 37;
constexpr int kTitleHeightUnits = 8;
constexpr int kFooterHeightUnits = 8;
constexpr int kIconLeftUnits = 298;
constexpr int kIconTopUnits = 6;
// The icon keeps its size in pixels whatever the font; only its position scales with the dialog
// units.
constexpr int kIconPixels = 32;

}  // namespace

// Creates the controls and pages but fills in no project texts, since the project is loaded only
// after construction. OnInitDialog does that at the first show.
CInstallWizardDlg::CInstallWizardDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint),
      m_hIcon(AppIcon())
{
    SetControlId(this, IDD);
    const QFont font = InstallerDialogFont();
    setFont(font);
    const CDialogUnits units(font);
    setFixedSize(units.X(kFrameWidthUnits), units.Y(kFrameHeightUnits));

    // The frame's controls, in the template's order (later ones lie above earlier ones).
    auto* header = new QFrame(this);
    SetControlId(header, IDC_HEADER);
    PaintWhite(header);
    header->setGeometry(units.Rect(0, 0, kFrameWidthUnits, kHeaderLineTopUnits));

    auto* headerLine = new QFrame(this);
    SetControlId(headerLine, IDC_HEADER_LINE);
    headerLine->setFrameShape(QFrame::HLine);
    headerLine->setFrameShadow(QFrame::Sunken);
    headerLine->setGeometry(0, units.Y(kHeaderLineTopUnits), units.X(kFrameWidthUnits), 2);

    auto* footerLine = new QFrame(this);
    SetControlId(footerLine, IDC_FOOTER_LINE);
    footerLine->setFrameShape(QFrame::HLine);
    footerLine->setFrameShadow(QFrame::Sunken);

    auto* icon = new QLabel(this);
    SetControlId(icon, IDC_ICON);
    PaintWhite(icon);
    icon->setPixmap(m_hIcon.pixmap(kIconPixels, kIconPixels));
    icon->setGeometry(units.X(kIconLeftUnits), units.Y(kIconTopUnits), kIconPixels, kIconPixels);

    auto* title = new QLabel(QStringLiteral("Title"), this);
    SetControlId(title, IDC_TITLE);
    PaintWhite(title);
    title->setGeometry(units.Rect(7, 5, 280, kTitleHeightUnits));

    auto* subtitle = new QLabel(QStringLiteral("Subtitle"), this);
    SetControlId(subtitle, IDC_SUBTITLE);
    PaintWhite(subtitle);
    subtitle->setWordWrap(true);
    subtitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    subtitle->setGeometry(units.Rect(15, 15, 270, 18));

    auto* footer = new QLabel(QStringLiteral("Copyright"), this);
    SetControlId(footer, IDC_FOOTER);
    // Disabled only to be drawn in the greyed text colour.
    footer->setEnabled(false);
    footer->setAutoFillBackground(true);  // interrupts the footer line it lies across
    footer->setGeometry(units.Rect(7, 185, 100, kFooterHeightUnits));

    const struct {
        int id;
        void (CInstallWizardDlg::*handler)();
    } buttons[] = {
        {IDC_PREVIEW, &CInstallWizardDlg::OnPreview},
        {IDC_BACK, &CInstallWizardDlg::OnBack},
        {IDC_NEXT, &CInstallWizardDlg::OnNext},
        {IDC_CANCEL, &CInstallWizardDlg::OnCancel},
    };
    // The buttons get only a size here. Layout places them, and OnInitDialog gives them their
    // captions.
    for (const auto& b : buttons) {
        auto* button = new QPushButton(this);
        SetControlId(button, b.id);
        button->resize(units.X(kButtonWidthUnits), units.Y(kButtonHeightUnits));
        connect(button, &QPushButton::clicked, this, b.handler);
    }
    Button(IDC_NEXT)->setDefault(true);

    // Layout uses these pixel sizes each time it runs, so they are worked out once from the units.
    m_nButtonWidth = units.X(kButtonWidthUnits);
    m_nButtonHeight = units.Y(kButtonHeightUnits);
    m_nTitleHeight = units.Y(kTitleHeightUnits);
    m_nSeparatorTop = units.Y(kHeaderLineTopUnits);
    m_nIconLeft = units.X(kIconLeftUnits);
    m_nFooterHeight = units.Y(kFooterHeightUnits);

    // The pages, in the order of their creation.
    m_pWelcome = new CWelcomePage(this);
    m_pDestination = new CDestinationPage(this);
    m_pComponents = new CComponentsPage(this);
    m_pProgress = new CProgressPage(this);
    m_pPreview = new CPreviewPage(this);

    // The window menu; the window manager keeps its own, so ours opens on a right click or Alt+Space.
    auto* menuKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
    // The shortcut has no mouse position, so the menu opens at the top left corner of the dialog's
    // client area.
    connect(menuKey, &QShortcut::activated, this, [this] { ShowSystemMenu(mapToGlobal(QPoint(0, 0))); });
}

CInstallWizardDlg::~CInstallWizardDlg() = default;

int CInstallWizardDlg::DoModal() { return exec(); }

QString CInstallWizardDlg::InstallerName() const
{
    return QString::fromStdString(FieldText(m_project.Record().installerName));
}

QString CInstallWizardDlg::AdditionalInfo() const
{
    return QString::fromStdString(FieldText(m_project.Record().additionalInfo));
}

// Turns the installer name into a usable file name. "a/b" becomes "a_b", "..x" becomes "__x", and
// an empty name, "." or ".." gives the default project name.
QString CInstallWizardDlg::InstalledBaseName() const
{
    // The name comes with the package: it must stay one file name inside the chosen folders.
    QString name = InstallerName();
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    // A line break or other control character would forge lines wherever the name is written.
    for (QChar& c : name)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char('_');
    // This test comes before the leading dots are replaced; after that, "." and ".." would be
    // underscores and no longer be recognised.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QLatin1String(kDefaultProjectName);
    // Nor may it hide the installed files or replace a dotfile: leading dots become "_".
    for (int i = 0; i < name.size() && name[i] == QLatin1Char('.'); ++i)
        name[i] = QLatin1Char('_');
    return name;
}

// Gives nullptr for an id that is not a push button. The callers use the result unchecked, so they
// must pass button ids.
QPushButton* CInstallWizardDlg::Button(int id) const { return qobject_cast<QPushButton*>(Control(id)); }
QWidget* CInstallWizardDlg::Control(int id) const { return FindControl(this, id); }

// The first show, which comes from exec, triggers the set-up. The project must therefore be loaded
// before DoModal is called.
void CInstallWizardDlg::setVisible(bool visible)
{
    if (visible && !m_bInitialised) {
        // Set before the call, so that a show requested during the set-up would not start it a
        // second time.
        m_bInitialised = true;
        OnInitDialog();
    }
    QDialog::setVisible(visible);
}

void CInstallWizardDlg::OnInitDialog()
{
    using namespace InstallerStrings;
    setWindowIcon(m_hIcon);

    Button(IDC_BACK)->setText(Load(kBack));
    // The captions of Next are kept in members because UpdateButtons swaps them as the pages
    // change.
    m_strNextText = Load(kNext);
    Button(IDC_NEXT)->setText(m_strNextText);
    Button(IDC_CANCEL)->setText(Load(kCancel));
    Button(IDC_PREVIEW)->setText(Load(kPreview));
    m_strFinishText = Load(kFinish);
    m_strInstallText = Load(kInstall);

    setWindowTitle(Format(kWindowTitle, {InstallerName()}));

    auto* title = static_cast<QLabel*>(Control(IDC_TITLE));
    QFont bold = title->font();
    bold.setWeight(QFont::Bold);
    title->setFont(bold);

    Layout();

    auto* footer = static_cast<QLabel*>(Control(IDC_FOOTER));
    footer->setText(QString::fromStdString(FieldText(m_project.Record().copyright)));
    m_nFooterWidth = QFontMetrics(font()).horizontalAdvance(footer->text()) + 2;
    Layout();

    m_pWelcome->OnInitDialog();
    m_pDestination->OnInitDialog();
    m_pComponents->OnInitDialog();
    m_pProgress->OnInitDialog();
    m_pPreview->OnInitDialog();
    Layout();

    // The pages have set their titles by now. UpdateButtons copies the current page's title into
    // the header, so it has to come after their set-up.
    m_pCurrentPage = m_pWelcome;
    UpdateButtons();
    m_pWelcome->show();
}

void CInstallWizardDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Layout();
}

// Places everything in pixels from the current size, replacing the constructor's rough positions.
// It may run repeatedly, as it depends only on the size and the stored measures.
void CInstallWizardDlg::Layout()
{
    const int W = width();
    const int H = height();
    const int bw = m_nButtonWidth;
    const int bh = m_nButtonHeight;
    const int sepTop = m_nSeparatorTop;

    Control(IDC_TITLE)->setGeometry(10, 5, m_nIconLeft - 15, m_nTitleHeight);
    Control(IDC_SUBTITLE)->setGeometry(20, m_nTitleHeight + 6, m_nIconLeft - 25, sepTop - m_nTitleHeight - 11);
    Control(IDC_HEADER_LINE)->setGeometry(0, sepTop, W + 2, 2);
    Control(IDC_HEADER)->setGeometry(0, 0, W, sepTop);
    // The button row is built from the right edge. With W = 500 and bw = 75, Cancel starts at 415,
    // Next at 320 and Back at 235, which leaves 20 pixels before Cancel and 10 between Back and
    // Next.
    Control(IDC_CANCEL)->setGeometry(W - bw - 10, H - bh - 10, bw, bh);
    Control(IDC_NEXT)->setGeometry(W - 2 * bw - 30, H - bh - 10, bw, bh);
    Control(IDC_BACK)->setGeometry(W - 3 * bw - 40, H - bh - 10, bw, bh);
    Control(IDC_PREVIEW)->setGeometry(10, H - bh - 10, bw, bh);
    Control(IDC_FOOTER_LINE)->setGeometry(10, H - bh - 30, W - 20, 2);
    const int footerTop = H - bh - 30 - m_nFooterHeight / 2;
    Control(IDC_FOOTER)->setGeometry(10, footerTop, m_nFooterWidth, m_nFooterHeight);

    // Hidden pages get no resize event until they are shown, so each is laid out here as well.
    const int pageTop = sepTop + 2;
    m_pWelcome->setGeometry(0, 0, W, H - bh - 30);
    m_pWelcome->Layout(W, H - bh - 30);
    for (CWizardPage* page : {static_cast<CWizardPage*>(m_pDestination), static_cast<CWizardPage*>(m_pComponents),
                              static_cast<CWizardPage*>(m_pProgress)}) {
        page->setGeometry(0, pageTop, W, footerTop - pageTop);
        page->Layout(W, footerTop - pageTop);
    }
    m_pPreview->setGeometry(0, 0, W, H);
    m_pPreview->Layout(W, H);
}

// Sets buttons, footer and header from m_pCurrentPage alone. A null page means that an
// installation has ended and its result is on show.
void CInstallWizardDlg::UpdateButtons()
{
    QPushButton* back = Button(IDC_BACK);
    QPushButton* next = Button(IDC_NEXT);
    QPushButton* cancel = Button(IDC_CANCEL);
    // Everything is put back to the common state first, so each case below only has to state how
    // it differs.
    back->setEnabled(true);
    next->setEnabled(true);
    cancel->setEnabled(true);
    Button(IDC_PREVIEW)->setEnabled(false);
    Control(IDC_FOOTER_LINE)->show();
    Control(IDC_FOOTER)->show();
    next->setText(m_strNextText);

    if (m_pCurrentPage == m_pWelcome) {
        // The copyright stays on the welcome page too, across the page's lower edge.
        Control(IDC_FOOTER)->raise();
        back->setEnabled(false);
        Button(IDC_PREVIEW)->setEnabled(true);
    } else if (m_pCurrentPage == m_pProgress) {
        // With Cancel disabled, reject ignores Escape as well while this page is current.
        back->setEnabled(false);
        next->setEnabled(false);
        cancel->setEnabled(false);
    } else if (m_pCurrentPage == m_pComponents) {
        // The next press starts the installation, so the button says so; the reset above restores
        // the usual caption on other pages.
        next->setText(m_strInstallText);
    } else if (m_pCurrentPage == nullptr) {
        // Going back makes sense only when there is something to try again; after a complete
        // installation only the finish button is left.
        back->setEnabled(InstallFailed());
        cancel->setText(m_strFinishText);
        next->setEnabled(false);
    }

    // With no current page the header keeps what ShowTexts has written there.
    if (m_pCurrentPage) {
        static_cast<QLabel*>(Control(IDC_TITLE))->setText(m_pCurrentPage->m_strTitle);
        static_cast<QLabel*>(Control(IDC_SUBTITLE))->setText(m_pCurrentPage->m_strSubtitle);
    }
}

void CInstallWizardDlg::EnableNext(bool enable) { Button(IDC_NEXT)->setEnabled(enable); }

void CInstallWizardDlg::RescueFocus(QWidget* leaving)
{
    // A control that disappears would hand the focus to the next one in the chain, often Back,
    // which then takes Enter as the default button. Next keeps Enter meaning Next.
    QWidget* focus = QApplication::focusWidget();
    if (focus && leaving->isAncestorOf(focus)) {
        QPushButton* next = Button(IDC_NEXT);
        // A hidden or disabled button cannot take the focus, so the dialog itself receives it
        // then.
        if (next->isVisible() && next->isEnabled())
            next->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
    }
}

void CInstallWizardDlg::HideStepPages()
{
    // The focus is moved before any page is hidden, because hiding would already pass it on along
    // the chain. Only the page that holds the focus has an effect here.
    for (QWidget* page : {static_cast<QWidget*>(m_pWelcome), static_cast<QWidget*>(m_pDestination),
                          static_cast<QWidget*>(m_pComponents), static_cast<QWidget*>(m_pProgress)})
        RescueFocus(page);
    m_pWelcome->hide();
    m_pDestination->hide();
    m_pComponents->hide();
    m_pProgress->hide();
}

// Works in three stages: it checks and stores the choices of the page being left, moves to the
// following page, and on reaching the progress page runs the installation within this same call.
void CInstallWizardDlg::OnNext()
{
    // The result of an installation has no next page.
    if (!m_pCurrentPage)
        return;
    if (m_pCurrentPage == m_pComponents) {
        // The choices are stored here for DoInstall. A hidden component counts as not chosen,
        // because its box was left unchecked.
        m_bScreensaver = m_pComponents->ScreensaverBox()->isChecked() ? 1 : 0;
        m_bWallpaper = m_pComponents->WallpaperBox()->isChecked() ? 1 : 0;
        // With neither component chosen there is nothing to install: the user is told and stays on
        // the page.
        if (!m_bWallpaper && !m_bScreensaver) {
            QMessageBox box(QMessageBox::Critical, InstallerName(),
                            InstallerStrings::Load(InstallerStrings::kNoComponent), QMessageBox::Ok, this);
            box.exec();
            return;
        }
    }
    if (m_pCurrentPage == m_pDestination) {
        // Kept with "~" already expanded; the installation and the failure message both use this
        // copy.
        m_strFolder = m_pDestination->GetFolder();
        if (m_strFolder.isEmpty())
            return;
        // A folder this user cannot write is refused here, before anything is installed.
        const QString problem = CDestinationPage::FolderProblem(m_strFolder);
        if (!problem.isEmpty()) {
            QMessageBox box(QMessageBox::Warning, InstallerName(),
                            InstallerStrings::Format(InstallerStrings::kFolderNotWritable, {m_strFolder, problem}),
                            QMessageBox::Ok, this);
            box.exec();
            // The page stays current and the text keeps its place, ready to be corrected.
            m_pDestination->Edit()->setFocus();
            return;
        }
    }

    if (m_pCurrentPage == m_pWelcome)
        m_pCurrentPage = m_pDestination;
    else if (m_pCurrentPage == m_pDestination)
        m_pCurrentPage = m_pComponents;
    else if (m_pCurrentPage == m_pComponents)
        m_pCurrentPage = m_pProgress;

    // The old page goes before the buttons change, so RescueFocus still judges Next by the state
    // it had on that page.
    HideStepPages();
    UpdateButtons();
    m_pCurrentPage->show();
    // On the folder page the folder has the focus, ready to be typed over; Enter still means Next.
    if (m_pCurrentPage == m_pDestination)
        m_pDestination->Edit()->setFocus(Qt::OtherFocusReason);

    if (m_pCurrentPage == m_pProgress) {
        DoInstall();
        // Cleared once the work is done, so that the last UpdateButtons shows the finished state
        // rather than the locked one.
        m_pCurrentPage = nullptr;
        // The order matters: a cancelled run is reported as cancelled even when the folder was not
        // made or the result is incomplete, and a missing folder is reported before single
        // components are looked at.
        if (m_installResult.cancelled)
            ShowCancelled();
        else if (!m_installResult.folderMade)
            ShowFailure();
        else if (!m_installResult.Complete())
            ShowPartialFailure();
        else
            ShowFinish();
        UpdateButtons();
    }
}

// Undoes one step of OnNext. The typed folder and the ticked boxes stay, since the pages are only
// hidden and not set up again.
void CInstallWizardDlg::OnBack()
{
    if (m_pCurrentPage == m_pDestination) {
        m_pCurrentPage = m_pWelcome;
    } else if (m_pCurrentPage == m_pComponents) {
        m_pCurrentPage = m_pDestination;
    } else if (!m_pCurrentPage && InstallFailed()) {
        // After a failed installation the choices can be changed and Install pressed again.
        m_pCurrentPage = m_pComponents;
        // UpdateButtons changes this caption to the finish text but never back, so it is restored
        // here.
        Button(IDC_CANCEL)->setText(InstallerStrings::Load(InstallerStrings::kCancel));
        // ShowTexts had hidden the bar and replaced the page's title, subtitle and text. The bar
        // is shown again from zero, and the page's own set-up is run once more.
        m_pProgress->ProgressBar()->show();
        m_pProgress->ProgressBar()->setValue(0);
        m_pProgress->OnInitDialog();
    } else {
        // The welcome page, the progress page and a complete installation have no way back.
        return;
    }
    HideStepPages();
    UpdateButtons();
    m_pCurrentPage->show();
    // On the folder page the folder has the focus, ready to be typed over; Enter still means Next.
    if (m_pCurrentPage == m_pDestination)
        m_pDestination->Edit()->setFocus(Qt::OtherFocusReason);
}

// The path arrives as raw bytes and is decoded as a file name, not as ordinary text.
QString CInstallWizardDlg::TempFolder() { return QFile::decodeName(QByteArray::fromStdString(ScratchFolder::Path())); }

void CInstallWizardDlg::OnPreview()
{
    const QString folder = TempFolder();
    // Written again at each preview, under the fixed default name, so the page address stays the
    // same from one preview to the next.
    m_project.Export(folder.toStdString(), kDefaultProjectName);
    const QString page = folder + QLatin1Char('/') + QLatin1String(kDefaultProjectName) + QLatin1String(kPageExtension);
    // The first preview has to load the page; later ones only refresh the address that the browser
    // already has.
    if (!m_bPreviewLoaded) {
        m_pPreview->Browser()->Navigate2(page);
        m_bPreviewLoaded = 1;
    } else {
        m_pPreview->Browser()->Refresh();
    }
    m_pPreview->show();
    m_pPreview->raise();
    // The frame's buttons disappear under the preview. As Cancel is then not visible, reject
    // ignores Escape too.
    for (int id : {IDC_NEXT, IDC_CANCEL, IDC_BACK, IDC_PREVIEW})
        Control(id)->hide();
}

void CInstallWizardDlg::OnReturn()
{
    // The buttons return before the focus is moved: RescueFocus gives it to Next only if Next is
    // visible and enabled.
    for (int id : {IDC_BACK, IDC_NEXT, IDC_CANCEL, IDC_PREVIEW})
        Control(id)->show();
    RescueFocus(m_pPreview);
    m_pPreview->hide();
}

// Also runs when the button carries the finish caption. The result code does not tell the two
// apart; the exit status comes from InstallFailed.
void CInstallWizardDlg::OnCancel() { done(IDC_CANCEL); }

void CInstallWizardDlg::reject()
{
    // Escape works like the Cancel button, and only while that button can be pressed.
    QPushButton* cancel = Button(IDC_CANCEL);
    if (cancel->isVisible() && cancel->isEnabled())
        OnCancel();
}

void CInstallWizardDlg::closeEvent(QCloseEvent* event)
{
    // The base class would close by way of reject, which does nothing while Cancel is hidden or
    // disabled. Calling done directly lets the window be closed from the preview as well.
    done(IDC_CANCEL);
    event->accept();
}

void CInstallWizardDlg::contextMenuEvent(QContextMenuEvent* event) { ShowSystemMenu(event->globalPos()); }

void CInstallWizardDlg::ShowSystemMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    QAction* minimise = menu.addAction(QStringLiteral("Mi&nimize"));
    QAction* close = menu.addAction(QStringLiteral("&Close\tAlt+F4"));
    QAction* about = nullptr;
    const QString aboutText = InstallerStrings::Load(InstallerStrings::kAbout);
    // Without a text there is neither a separator nor an entry, and the pointer stays null.
    if (!aboutText.isEmpty()) {
        menu.addSeparator();
        about = menu.addAction(aboutText);
    }
    QAction* chosen = menu.exec(globalPos);
    // This must come before the comparisons: a dismissed menu gives null, which would equal a
    // missing About entry and open the box.
    if (!chosen)
        return;
    if (chosen == about)
        OnSysCommand(IDM_ABOUTBOX);
    else if (chosen == minimise)
        showMinimized();
    else if (chosen == close)
        this->close();
}

void CInstallWizardDlg::OnSysCommand(int nID)
{
    // The low four bits are masked off, as is the custom for system commands on Windows. The id of
    // the About entry must therefore have them clear, or it would never match.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about(this);
        about.exec();
    }
}

int CInstallWizardDlg::CreateFolderPath(const QString& path) { return CInstallation::CreateFolderPath(path); }

// Runs the installation with the stored choices and leaves the details in m_installResult, from
// which OnNext picks the closing text. The return value says only whether the folder was made, so
// it is 1 even when a component failed.
int CInstallWizardDlg::DoInstall()
{
    QProgressBar* bar = m_pProgress->ProgressBar();
    m_bInstallRun = true;
    // The folder as installed into: one trailing slash of an acceptable folder goes.
    if (m_strFolder.size() >= 3 && m_strFolder.startsWith(QLatin1Char('/')) && m_strFolder.endsWith(QLatin1Char('/')))
        m_strFolder.chop(1);
    CInstallation installation(m_project, InstalledBaseName(), TempFolder() + QStringLiteral("/GlowSaver.dat"));
    // The question is asked from within Run, which waits for the answer before it goes on.
    installation.SetQuestion([this](const QStringList& paths) { return AskAboutFiles(paths); });
    // The bar is touched only once the folder is there.
    m_installResult = installation.Run(m_strFolder, m_bWallpaper != 0, m_bScreensaver != 0, [this, bar](int percent) {
        // Zero is the start signal: the bar gets its range and the whole dialog is painted once,
        // so the new page is visible before the work begins.
        if (percent == 0) {
            bar->setRange(0, 100);
            bar->setValue(0);
            repaint();
            return;
        }
        bar->setValue(percent);
        // The work keeps this thread from its event loop, so the bar is painted at once instead of
        // waiting for a paint event.
        bar->repaint();
    });
    return m_installResult.folderMade ? 1 : 0;
}

CInstallation::Conflict CInstallWizardDlg::AskAboutFiles(const QStringList& paths)
{
    using namespace InstallerStrings;
    QMessageBox box(QMessageBox::Question, Load(kConflictTitle),
                    Format(kConflictText, {InstallerName(), paths.join(QLatin1Char('\n'))}), QMessageBox::NoButton,
                    this);
    QPushButton* replace = box.addButton(Load(kConflictReplace), QMessageBox::DestructiveRole);
    QPushButton* keepBoth = box.addButton(Load(kConflictKeepBoth), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    // Enter picks the choice that does not replace the files already there.
    box.setDefaultButton(keepBoth);
    box.exec();
    if (box.clickedButton() == replace)
        return CInstallation::Conflict::Replace;
    // Closing the box or pressing Escape counts as cancelling, like the Cancel button.
    return box.clickedButton() == keepBoth ? CInstallation::Conflict::KeepBoth : CInstallation::Conflict::Cancel;
}

int CInstallWizardDlg::ShowCancelled()
{
    using namespace InstallerStrings;
    // Shares its title and subtitle with a failed installation; only the text differs.
    ShowTexts(kFailedTitle, kFailedSubtitle, Load(kCancelledText));
    return 1;
}

// Turns the progress page into the result page: the bar goes and the given texts take its place.
void CInstallWizardDlg::ShowTexts(int titleId, int subtitleId, const QString& text)
{
    const QString name = InstallerName();
    m_pProgress->ProgressBar()->hide();
    m_pProgress->m_strTitle = InstallerStrings::Format(titleId, {name});
    m_pProgress->m_strSubtitle = InstallerStrings::Format(subtitleId, {name});
    m_pProgress->Text()->setText(text);
    // The header is written directly, because m_pCurrentPage is already null here and
    // UpdateButtons then leaves the header alone.
    static_cast<QLabel*>(Control(IDC_TITLE))->setText(m_pProgress->m_strTitle);
    static_cast<QLabel*>(Control(IDC_SUBTITLE))->setText(m_pProgress->m_strSubtitle);
    m_pProgress->show();
}

int CInstallWizardDlg::ShowFinish()
{
    using namespace InstallerStrings;
    ShowTexts(kFinishTitle, kFinishSubtitle, Format(kFinishText, {InstallerName()}));
    return 1;
}

int CInstallWizardDlg::ShowPartialFailure()
{
    using namespace InstallerStrings;
    // Collects one passage for each failed component, so the text names the wallpaper, the
    // screensaver or both, each with its reason.
    QString steps;
    if (m_installResult.wallpaper.Failed())
        steps += Format(kWallpaperFailed, {m_installResult.wallpaper.reason});
    if (m_installResult.screensaver.Failed())
        steps += Format(kScreensaverFailed, {m_installResult.screensaver.reason});
    ShowTexts(kPartialTitle, kPartialSubtitle, Format(kPartialText, {steps}));
    return 1;
}

int CInstallWizardDlg::ShowFailure()
{
    using namespace InstallerStrings;
    // Names the folder as DoInstall left it, without the trailing slash.
    ShowTexts(kFailedTitle, kFailedSubtitle, Format(kFailedText, {m_strFolder}));
    return 1;
}

// Gives an empty icon when the drawing cannot be read, so callers get an empty pixmap and not an
// error.
QIcon CInstallWizardDlg::AppIcon()
{
    QIcon icon;
    QSvgRenderer renderer(QStringLiteral(":/installer/glowinst.svg"));
    if (!renderer.isValid())
        return icon;
    // Each size is drawn from the vector image on its own, which keeps small icons sharper than
    // scaling one bitmap down.
    for (int size : {16, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        // A new pixmap has undefined contents, so it is cleared before anything is drawn on it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        // The painter must let go of the pixmap before the icon takes it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
