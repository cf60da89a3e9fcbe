// The installer's wizard driven in-process under Xvfb: texts, layout, page flow and button states,
// destination and component rules, preview, About box, and installations into a fresh home.
#include "CAboutDlg.h"
#include "CComponentsPage.h"
#include "CDesktopControl.h"
#include "CPlatformEnvironment.h"
#include "CDestinationPage.h"
#include "CInstallRecord.h"
#include "CUninstallation.h"
#include "CSettingsStore.h"
#include "CXScreenSaverConfig.h"
#include "CInstallWizardDlg.h"
#include "CPreviewPage.h"
#include "CProcessLauncher.h"
#include "CProgressPage.h"
#include "CScreenSaverRegistration.h"
#include "CWebBrowser2.h"
#include "CWelcomePage.h"
#include "DialogControls.h"
#include "Environment.h"
#include "InstallerTestSupport.h"
#include "ScratchHome.h"
#include "WebEngineSetup.h"

#include <QApplication>
#include <QScreen>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <cstring>
#include <memory>

using namespace InstallerTest;

namespace {

// Records what the platform layer would start, instead of starting it.
class CRecordingLauncher : public CProcessLauncher {
public:
    // Reports success without starting anything, so the calling code carries on as after a real
    // start. The third argument is dropped and leaves no trace in the record.
    bool StartDetached(const QString& program, const QStringList& arguments, const QString&) override
    {
        // One launch becomes one string: the program "/x/prog" with the arguments "-a" and "b" is
        // stored as "/x/prog -a b". An argument that holds a space can't be told from two
        // arguments.
        started << (QStringList{program} + arguments).join(QLatin1Char(' '));
        return true;
    }
    // Emptied by init() before each test function and each data row. A test that wants to watch a
    // single step clears it again just before that step.
    QStringList started;
};

// A wizard as the start-up leaves it: project loaded, record name = installer name, shown.
std::unique_ptr<CInstallWizardDlg> MakeWizard(const InstallerFields& fields)
{
    auto wizard = std::make_unique<CInstallWizardDlg>();
    MakeProject(wizard->Project(), fields);
    ProjectRecord& r = wizard->Project().Record();
    // Zeroing the whole field and copying at most one byte less than its size keeps the last byte
    // zero. A longer name is cut off but stays terminated.
    std::memset(r.name, 0, sizeof r.name);
    // An empty installer name falls back to "Glowpane" here, in the record only; installerName
    // itself stays empty and the wizard's texts still show it that way.
    std::strncpy(r.name, r.installerName[0] ? r.installerName : "Glowpane", sizeof r.name - 1);
    wizard->show();
    // Only a warning, because QVERIFY leaves a function with a bare return and this one has to
    // return the wizard.
    if (!QTest::qWaitForWindowExposed(wizard.get()))
        qWarning("wizard not exposed");
    return wizard;
}

// Works for labels, every kind of button and line edits. Another widget type or a null pointer
// gives an empty string, since qobject_cast passes null through, so a wrong control shows up as a
// failed text comparison.
QString Text(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    return {};
}

// Answers the next modal message box with OK and hands back its text, caption and icon.
struct MessageBoxWatcher {
    // These hold what the last answered box showed. They are copied before OK is clicked, because
    // the box may be gone once the click returns.
    QString text, caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Counts the boxes answered over the watcher's whole life. Arm() doesn't reset it, so a test
    // that arms three times expects 1, 2 and 3.
    int seen = 0;
    // Call this before the action that opens the box. That action blocks inside the box's own
    // event loop, and it is this loop that runs the timer. One call answers one box, and the
    // timers capture this, so the watcher must live until the box has come.
    void Arm()
    {
        QTimer::singleShot(50, [this] { Poll(); });
    }
    // Looks every 50 ms until the active modal widget is a message box. Another modal dialog, such
    // as the About box, fails the cast and is simply waited through.
    void Poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(50, [this] { Poll(); });
            return;
        }
        text = box->text();
        caption = box->windowTitle();
        icon = box->icon();
        ++seen;
        // The click closes the box, which ends its event loop and lets the blocked caller go on.
        // It fits only boxes that offer an OK button.
        box->button(QMessageBox::Ok)->click();
    }
};

// A file that can't be opened gives the same empty result as an empty file. Where the difference
// matters, the tests check for existence separately.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held, and reports success only if every byte was accepted. The folder
// has to exist already.
bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Forgets every recorded installation and the desktop's page, so that a case starts as on a
// machine where nothing was installed.
void ForgetInstallations()
{
    for (const CInstallRecord::Contents& contents : CInstallRecord::All())
        CInstallRecord::Forget(contents.name);
    // An empty page stands for "no page on the desktop"; installationsLiveSideBySide reads it back
    // that way after the last removal.
    CSettingsStore().SetDesktopPage(QString());
    CScreenSaverRegistration::Deactivate();
}

// The values are given in the order of the members. {false, true, true, true, "&Next >",
// "&Cancel"} describes the welcome page: all buttons enabled except Back.
struct ButtonState {
    bool back, next, cancel, preview;
    // Both captions are compared with their ampersands, so a lost or moved keyboard shortcut fails
    // the check too.
    const char* nextText;
    const char* cancelText;
};

}  // namespace

// All cases run in one process, in the order they are declared, and share the one home that main()
// sets up. Files and records of earlier cases are still there when a later one starts, which is
// why cases that depend on a blank state call ForgetInstallations() or use a name and folder of
// their own.
class InstallerWizardTest : public QObject {
    Q_OBJECT
private:
    // Declared before m_env, which is given its address. Members are destroyed in reverse order,
    // so the launcher outlives the environment that points to it.
    CRecordingLauncher m_launcher;
    std::unique_ptr<CPlatformEnvironment> m_env;

    // A failing QCOMPARE returns from this helper only. The test is marked as failed, but its own
    // code runs on after the call.
    void CheckButtons(CInstallWizardDlg& w, const ButtonState& s)
    {
        QCOMPARE(w.Button(IDC_BACK)->isEnabled(), s.back);
        QCOMPARE(w.Button(IDC_NEXT)->isEnabled(), s.next);
        QCOMPARE(w.Button(IDC_CANCEL)->isEnabled(), s.cancel);
        QCOMPARE(w.Button(IDC_PREVIEW)->isEnabled(), s.preview);
        QCOMPARE(w.Button(IDC_NEXT)->text(), QString::fromUtf8(s.nextText));
        QCOMPARE(w.Button(IDC_CANCEL)->text(), QString::fromUtf8(s.cancelText));
    }
    QString Header(CInstallWizardDlg& w, int id) { return Text(w.Control(id)); }
    void Click(CInstallWizardDlg& w, int id) { QTest::mouseClick(w.Button(id), Qt::LeftButton); }

    // Runs Install on the components page with folder typed on the destination page.
    void InstallTo(CInstallWizardDlg& w, const QString& folder, bool wallpaper, bool screensaver)
    {
        // The wizard must stand on its welcome page. The first Next opens the destination page,
        // the second takes over the typed folder, and the third, now captioned Install, runs the
        // installation before the click returns.
        Click(w, IDC_NEXT);
        w.DestinationPage()->Edit()->setText(folder);
        Click(w, IDC_NEXT);
        // If the folder was refused, the wizard is still on the destination page. Stopping here
        // keeps the last click from being taken for Install.
        QCOMPARE(w.CurrentPage(), w.ComponentsPage());
        w.ComponentsPage()->WallpaperBox()->setChecked(wallpaper);
        w.ComponentsPage()->ScreensaverBox()->setChecked(screensaver);
        Click(w, IDC_NEXT);
    }

private slots:
    void initTestCase()
    {
        // The environment gets the recording launcher, so whatever is started through it during a
        // case ends up in m_launcher.started.
        m_env = std::make_unique<CPlatformEnvironment>(&m_launcher);
        SetEnvironment(m_env.get());
        // The installations take the screensaver program from this template, so without it every
        // case that ticks the screensaver would fail for the wrong reason.
        QVERIFY(PlaceSaverTemplate());
    }
    // The global environment pointer is cleared while m_env is still alive; otherwise it would
    // point to a destroyed object once the test object goes.
    void cleanupTestCase() { SetEnvironment(nullptr); }
    void init() { m_launcher.started.clear(); }

    void welcomeTextsAndFrame()
    {
        InstallerFields fields;
        auto w = MakeWizard(fields);
        QCOMPARE(w->windowTitle(), QStringLiteral("Aurora Setup"));
        QCOMPARE(Text(w->WelcomePage()->Control(IDC_PAGE_TEXT)), QStringLiteral("Welcome to Aurora Setup Wizard"));
        // The additional information is added to the standard text after a blank line, so the
        // whole note is compared as one string.
        QCOMPARE(Text(w->WelcomePage()->Control(IDC_PAGE_NOTE)),
                 QStringLiteral("This wizard will guide you through the installation of Aurora.\n\n"
                                "It is recommended that you close all other programs before starting Setup.\n\n"
                                "Click Next to continue.\n\nMade for the test."));
        QCOMPARE(w->WelcomePage()->Control(IDC_PAGE_TEXT)->font().pixelSize(), 15);
        QVERIFY(w->WelcomePage()->Control(IDC_PAGE_TEXT)->font().bold());
        QVERIFY(w->Control(IDC_TITLE)->font().bold());
        QCOMPARE(Text(w->Button(IDC_BACK)), QStringLiteral("< &Back"));
        QCOMPARE(Text(w->Button(IDC_PREVIEW)), QStringLiteral("Pre&view"));
        QCOMPARE(Text(w->Control(IDC_FOOTER)), QStringLiteral("(c) 2026 Test Maker"));
        QVERIFY(!w->Control(IDC_FOOTER)->isEnabled());
        QVERIFY(!w->windowIcon().isNull());
        // Welcome state: the page covers the header; the copyright footer shows on it too.
        CheckButtons(*w, {false, true, true, true, "&Next >", "&Cancel"});
        QVERIFY(w->Control(IDC_FOOTER)->isVisible());
        QVERIFY(w->Control(IDC_FOOTER_LINE)->isVisible());
        QVERIFY(w->WelcomePage()->isVisible());
        // The welcome picture is ours, 160 x 314, and not blank.
        const QPixmap picture = CWelcomePage::WelcomePicture();
        QCOMPARE(picture.size(), QSize(160, 314));
        const QImage image = picture.toImage();
        // One point near the corner and one close to the middle of the picture. A picture filled
        // with a single colour would give the same value at both.
        QVERIFY(image.pixelColor(5, 5) != image.pixelColor(80, 150));
    }

    void emptyInstallerNameAndInformation()
    {
        InstallerFields fields;
        fields.installerName.clear();
        fields.additionalInfo.clear();
        auto w = MakeWizard(fields);
        // The name is put in front of " Setup" as it is, so an empty one leaves the leading space.
        // The window title has no fallback name.
        QCOMPARE(w->windowTitle(), QStringLiteral(" Setup"));
        // With no additional information, the note still ends with the blank line that would have
        // separated it.
        QVERIFY(Text(w->WelcomePage()->Control(IDC_PAGE_NOTE)).endsWith(QStringLiteral("Click Next to continue.\n\n")));
        // File names do need a fallback, unlike the texts: an empty name would leave nothing but
        // the extensions.
        QCOMPARE(w->InstalledBaseName(), QStringLiteral("Glowpane"));
        QCOMPARE(QString::fromUtf8(w->Project().Record().name), QStringLiteral("Glowpane"));
    }

    void layoutFollowsTheFormulas_data()
    {
        QTest::addColumn<QSize>("size");
        // A default QSize is invalid, and isEmpty() is true for it. The test takes that as "keep
        // the size the wizard came up with" and checks this size as well.
        QTest::newRow("template") << QSize();
        QTest::newRow("larger") << QSize(820, 560);
        QTest::newRow("smaller") << QSize(420, 330);
    }
    void layoutFollowsTheFormulas()
    {
        QFETCH(QSize, size);
        auto w = MakeWizard(InstallerFields{});
        const CDialogUnits du(InstallerDialogFont());
        if (size.isEmpty()) {
            // The template's 332 x 223 dialog units in the dialog font's average character size.
            const QFontMetrics fm(InstallerDialogFont());
            // Dividing the width of the 52 letters by 26 gives twice the average, and adding 1
            // before halving rounds it. A width of 364 pixels gives 14, then 15 / 2 = 7.
            const int ax = (fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2;
            QCOMPARE(du.BaseX(), ax);
            // A horizontal unit is a quarter of the character width, a vertical one an eighth of
            // the font height; the added 2 and 4 round to the nearest pixel. With ax 7 and a
            // height of 16 this gives 2326 / 4 = 581 by 3572 / 8 = 446.
            QCOMPARE(w->size(), QSize((332 * ax + 2) / 4, (223 * fm.height() + 4) / 8));
        } else {
            w->setFixedSize(size);
            // Lets pending resize and layout events run, so that the geometry read below belongs
            // to the new size.
            QCoreApplication::processEvents();
        }
        const int W = w->width(), H = w->height();
        const QRect cancel = w->Button(IDC_CANCEL)->geometry();
        const int bw = du.X(50), bh = du.Y(14);
        // The button row is built from the right edge. With W = 820 and bw = 88, Cancel starts at
        // 722, Next at 614 and Back at 516. That leaves 20 pixels between Next and Cancel, but
        // only 10 between Back and Next.
        QCOMPARE(cancel, QRect(W - bw - 10, H - bh - 10, bw, bh));
        QCOMPARE(w->Button(IDC_NEXT)->geometry(), QRect(W - 2 * bw - 30, H - bh - 10, bw, bh));
        QCOMPARE(w->Button(IDC_BACK)->geometry(), QRect(W - 3 * bw - 40, H - bh - 10, bw, bh));
        QCOMPARE(w->Button(IDC_PREVIEW)->geometry(), QRect(10, H - bh - 10, bw, bh));
        QCOMPARE(w->Control(IDC_FOOTER_LINE)->geometry(), QRect(10, H - bh - 30, W - 20, 2));
        const QRect footer = w->Control(IDC_FOOTER)->geometry();
        // The footer text is centred on the footer line, so half of its height lies above the
        // line's top edge at H - bh - 30.
        QCOMPARE(footer.top(), H - bh - 30 - footer.height() / 2);
        // The label is only as wide as its text plus 2 pixels; a wider one would cover more of the
        // line it sits on.
        QCOMPARE(footer.width(), QFontMetrics(w->font()).horizontalAdvance(QStringLiteral("(c) 2026 Test Maker")) + 2);
        const QRect sep = w->Control(IDC_HEADER_LINE)->geometry();
        QCOMPARE(sep.width(), W + 2);
        QCOMPARE(w->Control(IDC_HEADER)->geometry(), QRect(0, 0, W, sep.top()));
        const QRect icon = w->Control(IDC_ICON)->geometry();
        const QRect title = w->Control(IDC_TITLE)->geometry();
        // The title starts at 10 and the subtitle at 20, yet both end 5 pixels before the icon: 10
        // + icon.left() - 15 and 20 + icon.left() - 25 are the same. The subtitle's bottom
        // likewise stays 5 pixels above the separator.
        QCOMPARE(title, QRect(10, 5, icon.left() - 15, title.height()));
        QCOMPARE(w->Control(IDC_SUBTITLE)->geometry(),
                 QRect(20, title.height() + 6, icon.left() - 25, sep.top() - title.height() - 11));
        // Pages.
        QCOMPARE(w->WelcomePage()->geometry(), QRect(0, 0, W, H - bh - 30));
        // The casts give the list a single element type, which a braced list of different page
        // classes wouldn't have.
        for (QWidget* page : {static_cast<QWidget*>(w->DestinationPage()), static_cast<QWidget*>(w->ComponentsPage()),
                              static_cast<QWidget*>(w->ProgressPage())})
            QCOMPARE(page->geometry(), QRect(0, sep.bottom() + 1, W, footer.top() - sep.bottom() - 1));
        // The preview alone takes the whole window, buttons and footer included.
        QCOMPARE(w->PreviewPage()->geometry(), QRect(0, 0, W, H));
        // Inside the pages.
        const int pw = W, ph = footer.top() - sep.bottom() - 1;
        CDestinationPage* d = w->DestinationPage();
        const int textHeight = d->Control(IDC_PAGE_TEXT)->height(), editHeight = d->Control(IDC_FOLDER_EDIT)->height();
        const QRect sys = d->Control(IDC_SYSTEM_FOLDER)->geometry();
        const int y0 = textHeight + 20;
        // The 53 is made up of 25 pixels above the edit box, 3 between the box and the buttons,
        // and 25 below the buttons.
        QCOMPARE(d->Control(IDC_GROUP)->geometry(), QRect(20, y0, pw - 40, editHeight + sys.height() + 53));
        QCOMPARE(d->Control(IDC_FOLDER_EDIT)->geometry(), QRect(30, y0 + 25, pw - 60, editHeight));
        // Three buttons of equal width stand 5 pixels apart, with the right one flush with the
        // edit box. With pw = 820 and a width of 90, Browse starts at 700, the system button at
        // 605 and the default button at 510.
        QCOMPARE(d->Control(IDC_BROWSE_FOLDER)->geometry(), QRect(pw - sys.width() - 30, y0 + editHeight + 28, sys.width(), sys.height()));
        QCOMPARE(sys.topLeft(), QPoint(pw - 2 * sys.width() - 35, y0 + editHeight + 28));
        QCOMPARE(d->Control(IDC_DEFAULT_FOLDER)->geometry().left(), pw - 3 * sys.width() - 40);
        // This is the group's bottom edge plus 10 pixels: 53 from the group's own height and 10 of
        // gap. The note fills the rest of the page down to 10 pixels above its end.
        const int y2 = y0 + editHeight + sys.height() + 63;
        QCOMPARE(d->Control(IDC_PAGE_NOTE)->geometry(), QRect(20, y2, pw - 40, ph - y2 - 10));
        CComponentsPage* c = w->ComponentsPage();
        const int ch = c->Control(IDC_SCREENSAVER)->height();
        const int cy0 = c->Control(IDC_PAGE_TEXT)->height() + 20;
        // The 60 is 25 above the first box, 10 between the two and 25 below the second, which puts
        // the second box at cy0 + ch + 35.
        QCOMPARE(c->Control(IDC_GROUP)->geometry(), QRect(20, cy0, pw - 40, 2 * ch + 60));
        QCOMPARE(c->Control(IDC_WALLPAPER)->geometry(), QRect(30, cy0 + 25, pw - 60, ch));
        QCOMPARE(c->Control(IDC_SCREENSAVER)->geometry(), QRect(30, cy0 + ch + 35, pw - 60, ch));
        CProgressPage* p = w->ProgressPage();
        // The bar's height is taken from the bar itself, so only its position and width are
        // checked here.
        QCOMPARE(p->Control(IDC_PROGRESS)->geometry(),
                 QRect(20, p->Control(IDC_PAGE_TEXT)->height() + 20, pw - 40, p->Control(IDC_PROGRESS)->height()));
        CWelcomePage* wp = w->WelcomePage();
        const int wph = H - bh - 30, th = wp->Control(IDC_PAGE_TEXT)->height();
        QCOMPARE(wp->Control(IDC_WELCOME_PICTURE)->geometry(), QRect(0, 0, 160, wph));
        // The text starts 10 pixels right of the 160 pixel picture and ends 10 pixels before the
        // window's edge: 170 + W - 180 = W - 10.
        QCOMPARE(wp->Control(IDC_PAGE_TEXT)->geometry(), QRect(170, 20, W - 180, th));
        QCOMPARE(wp->Control(IDC_PAGE_NOTE)->geometry(), QRect(170, th + 30, W - 180, wph - th - 40));
        QCOMPARE(wp->Control(IDC_WELCOME_LINE)->geometry(), QRect(0, wph - 2, W + 2, 2));
        CPreviewPage* pv = w->PreviewPage();
        const QRect ret = FindControl(pv, IDC_RETURN)->geometry();
        // QRect::bottomRight() names the last pixel inside the rectangle, so 11 stands for a
        // margin of 10 pixels.
        QCOMPARE(ret.bottomRight(), QPoint(W - 11, H - 11));
        QCOMPARE(FindControl(pv, IDC_PAGE_NOTE)->geometry(), QRect(10, H - ret.height() - 10, W - ret.width() - 30, ret.height()));
        // The browser starts at 10 and ends at H - ret.height() - 20, which is 10 pixels above the
        // row with the note and the Return button. Its side margins are 30.
        QCOMPARE(FindControl(pv, IDC_BROWSER)->geometry(), QRect(30, 10, W - 60, H - ret.height() - 30));
    }

    void pageFlowAndButtonStates()
    {
        InstallerFields fields;
        fields.installationFolder = QStringLiteral("/srv/aurora");
        auto w = MakeWizard(fields);
        Click(*w, IDC_NEXT);
        QCOMPARE(w->CurrentPage(), w->DestinationPage());
        // Preview is offered on the welcome page only; here it is switched off while Back comes
        // alive.
        CheckButtons(*w, {true, true, true, false, "&Next >", "&Cancel"});
        QCOMPARE(Header(*w, IDC_TITLE), QStringLiteral("Choose Install Location"));
        QCOMPARE(Header(*w, IDC_SUBTITLE), QStringLiteral("Choose the folder in which to install Aurora."));
        QVERIFY(w->Control(IDC_FOOTER)->isVisible());
        QVERIFY(!w->WelcomePage()->isVisible());
        QCOMPARE(Text(w->DestinationPage()->Control(IDC_PAGE_TEXT)),
                 QStringLiteral("Setup will install Aurora in the following folder. To install in a different "
                                "folder, click Browse and select another folder."));
        QCOMPARE(Text(w->DestinationPage()->Control(IDC_PAGE_NOTE)),
                 QStringLiteral("Note: the screensaver is always installed in the system folder, %1.")
                     .arg(QString::fromStdString(GetEnvironment().GetSystemFolder())));
        QCOMPARE(w->DestinationPage()->Edit()->text(), QStringLiteral("/srv/aurora"));

        w->DestinationPage()->Edit()->setText(QStringLiteral("/opt/typed"));
        Click(*w, IDC_NEXT);
        QCOMPARE(w->CurrentPage(), w->ComponentsPage());
        // The typed text reaches m_strFolder when Next leaves the page, and the installation later
        // uses this value.
        QCOMPARE(w->m_strFolder, QStringLiteral("/opt/typed"));
        // On the last page before the work starts, the same Next button is captioned Install.
        CheckButtons(*w, {true, true, true, false, "&Install", "&Cancel"});
        QCOMPARE(Header(*w, IDC_TITLE), QStringLiteral("Choose Components"));
        QCOMPARE(Header(*w, IDC_SUBTITLE), QStringLiteral("Choose what components you want to install."));

        // Back keeps what was typed and ticked.
        w->ComponentsPage()->WallpaperBox()->setChecked(false);
        Click(*w, IDC_BACK);
        QCOMPARE(w->CurrentPage(), w->DestinationPage());
        QCOMPARE(w->DestinationPage()->Edit()->text(), QStringLiteral("/opt/typed"));
        Click(*w, IDC_NEXT);
        QVERIFY(!w->ComponentsPage()->WallpaperBox()->isChecked());
        Click(*w, IDC_BACK);
        Click(*w, IDC_BACK);
        QCOMPARE(w->CurrentPage(), w->WelcomePage());
        CheckButtons(*w, {false, true, true, true, "&Next >", "&Cancel"});
        QVERIFY(w->Control(IDC_FOOTER)->isVisible());

        // An empty destination: Next does nothing.
        Click(*w, IDC_NEXT);
        w->DestinationPage()->Edit()->clear();
        // An empty box disables Next, so a click would prove nothing. Calling the handler directly
        // shows that it refuses an empty folder by itself.
        w->OnNext();
        QCOMPARE(w->CurrentPage(), w->DestinationPage());

        // Cancel ends at once.
        Click(*w, IDC_CANCEL);
        QVERIFY(!w->isVisible());
        // The dialog's result is the id of the control that ended it.
        QCOMPARE(w->result(), int(IDC_CANCEL));
    }

    void enterKeyPressesNext()
    {
        auto w = MakeWizard(InstallerFields{});
        w->activateWindow();
        // QApplication::focusWidget() is null until the window is active, and the key press needs
        // a widget to go to.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(w->CurrentPage(), w->DestinationPage());
        QLineEdit* edit = w->DestinationPage()->Edit();
        // The click moves the keyboard focus into the box, as a person's click would. Enter
        // pressed there must still work as Next.
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("/opt/by-keyboard"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(w->CurrentPage(), w->ComponentsPage());
        QCOMPARE(w->m_strFolder, QStringLiteral("/opt/by-keyboard"));
        // The folder box went away with its page; Enter still means Next, not Back.
        QCOMPARE(QApplication::focusWidget(), w->Button(IDC_NEXT));
        // With nothing ticked, Install answers with a message box and stays on the page. That
        // tells Enter as Install apart from Enter as Back without installing anything.
        w->ComponentsPage()->WallpaperBox()->setChecked(false);
        w->ComponentsPage()->ScreensaverBox()->setChecked(false);
        MessageBoxWatcher watcher;
        watcher.Arm();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(watcher.seen, 1);
        QCOMPARE(w->CurrentPage(), w->ComponentsPage());
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QVERIFY(!w->isVisible());
    }

    void escapeAndClose()
    {
        auto w = MakeWizard(InstallerFields{});
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QVERIFY(!w->isVisible());

        // In the preview Escape does nothing, the title-bar close still ends the wizard.
        auto v = MakeWizard(InstallerFields{});
        Click(*v, IDC_PREVIEW);
        QTest::keyClick(v.get(), Qt::Key_Escape);
        QVERIFY(v->isVisible());
        // Goes through the window's close event rather than the Escape key, so blocking Escape in
        // the preview must not block this path.
        v->close();
        QVERIFY(!v->isVisible());
    }

    void destinationRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("next");
        QTest::newRow("root") << "/" << false;
        QTest::newRow("root spelt twice") << "//" << false;
        // Four characters would be long enough, but any number of slashes still means the root
        // folder, so the length alone doesn't decide.
        QTest::newRow("root spelt four times") << "////" << false;
        QTest::newRow("two characters") << "/a" << false;
        QTest::newRow("three characters") << "/ab" << false;
        // The shortest absolute path in the table that is accepted; one character less, as in
        // "/ab", is refused.
        QTest::newRow("four characters") << "/opt" << true;
        QTest::newRow("relative") << "aurora/desk" << false;
        QTest::newRow("dot relative") << "./aurora" << false;
        // Three characters pass here although "/ab" doesn't, so the minimum length isn't applied
        // to the text as typed when it starts with the home prefix.
        QTest::newRow("home prefix") << "~/x" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("deep") << "/home/someone/Desktops" << true;
    }
    void destinationRule()
    {
        QFETCH(QString, text);
        QFETCH(bool, next);
        auto w = MakeWizard(InstallerFields{});
        Click(*w, IDC_NEXT);
        // Gives the box a text that can be deleted. In the empty row nothing is typed afterwards,
        // so the deletion is the change that makes the rule run.
        w->DestinationPage()->Edit()->setText(QStringLiteral("/placeholder"));
        w->DestinationPage()->Edit()->selectAll();
        QTest::keyClick(w->DestinationPage()->Edit(), Qt::Key_Delete);
        // Key by key, the rule runs on every intermediate text as well. What counts is the
        // button's state after the last key.
        QTest::keyClicks(w->DestinationPage()->Edit(), text);
        QCOMPARE(w->Button(IDC_NEXT)->isEnabled(), next);
    }

    void homePrefixIsExpandedAndRuleReappliesOnlyOnChange()
    {
        auto w = MakeWizard(InstallerFields{});
        Click(*w, IDC_NEXT);
        w->DestinationPage()->Edit()->setText(QStringLiteral("~/Desks"));
        Click(*w, IDC_NEXT);
        // The box may hold the short form, but the stored folder is the full path, because file
        // functions don't expand "~" themselves.
        QCOMPARE(w->m_strFolder, QDir::homePath() + QStringLiteral("/Desks"));
        // Re-entering the page with a text that breaks the rule: Next stays enabled until it changes.
        Click(*w, IDC_BACK);
        w->DestinationPage()->Edit()->setText(QStringLiteral("rel"));
        QVERIFY(!w->Button(IDC_NEXT)->isEnabled());
        // Goes to the welcome page and back with "rel" still in the box.
        Click(*w, IDC_BACK);
        Click(*w, IDC_NEXT);
        QVERIFY(w->Button(IDC_NEXT)->isEnabled());
        // "relx" is as relative as "rel" was, so it is the change itself, not a better or worse
        // text, that brings the rule back.
        QTest::keyClicks(w->DestinationPage()->Edit(), QStringLiteral("x"));
        QVERIFY(!w->Button(IDC_NEXT)->isEnabled());
    }

    void defaultAndSystemButtons_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("useWindowsFolder");
        QTest::addColumn<bool>("expectWindowsFolder");
        QTest::newRow("own folder") << "/srv/desks" << 0 << false;
        // The flag wins over a stored folder. The next row shows the other way to the Windows
        // folder: no stored folder at all, even with the flag at 0.
        QTest::newRow("use windows folder") << "/srv/desks" << 1 << true;
        QTest::newRow("empty folder") << "" << 0 << true;
    }
    void defaultAndSystemButtons()
    {
        QFETCH(QString, folder);
        QFETCH(int, useWindowsFolder);
        QFETCH(bool, expectWindowsFolder);
        InstallerFields fields;
        fields.installationFolder = folder;
        fields.useWindowsFolder = useWindowsFolder;
        auto w = MakeWizard(fields);
        // Built from the environment variable instead of asking the environment object, so that
        // the object's own answer can be checked against it in the next line.
        const QString windows = QString::fromUtf8(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/glowpane");
        QCOMPARE(QString::fromStdString(GetEnvironment().GetWindowsFolder()), windows);
        Click(*w, IDC_NEXT);
        QLineEdit* edit = w->DestinationPage()->Edit();
        QCOMPARE(edit->text(), expectWindowsFolder ? windows : folder);
        edit->setText(QStringLiteral("/elsewhere"));
        // Despite its id, this button fills in the Windows folder, $XDG_DATA_HOME/glowpane, not
        // the "system" folder below it that takes the screensavers.
        QTest::mouseClick(static_cast<QPushButton*>(w->DestinationPage()->Control(IDC_SYSTEM_FOLDER)), Qt::LeftButton);
        QCOMPARE(edit->text(), windows);
        // Brings back what the page proposed at first, however often the text was changed in
        // between.
        QTest::mouseClick(static_cast<QPushButton*>(w->DestinationPage()->Control(IDC_DEFAULT_FOLDER)), Qt::LeftButton);
        QCOMPARE(edit->text(), expectWindowsFolder ? windows : folder);
        QVERIFY(w->Button(IDC_NEXT)->isEnabled());
    }

    void browseReplacesTheTextOnlyWhenConfirmed()
    {
        auto w = MakeWizard(InstallerFields{});
        Click(*w, IDC_NEXT);
        const QString chosen = QDir::homePath() + QStringLiteral("/Chosen");
        QDir().mkpath(chosen);
        QLineEdit* edit = w->DestinationPage()->Edit();
        edit->setText(QStringLiteral("/before"));
        for (bool confirm : {false, true}) {
            // The click below blocks while the file dialog is open, and the dialog's event loop
            // runs this timer. The captures by reference are sound for that reason: the loop body
            // can't end before the dialog does.
            QTimer::singleShot(200, [&] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                if (confirm) {
                    // "fileNameEdit" is the object name Qt gives the line edit in its own file
                    // dialog; a native dialog has no such child.
                    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(chosen);
                    // QFileDialog makes accept() protected, while it is public in QDialog. The
                    // call is virtual, so the file dialog's version still runs.
                    static_cast<QDialog*>(dialog)->accept();
                } else {
                    dialog->reject();
                }
            });
            QTest::mouseClick(static_cast<QPushButton*>(w->DestinationPage()->Control(IDC_BROWSE_FOLDER)), Qt::LeftButton);
            // A rejected dialog must leave the old text alone instead of clearing it.
            QCOMPARE(edit->text(), confirm ? chosen : QStringLiteral("/before"));
        }
    }

    void componentStates_data()
    {
        QTest::addColumn<int>("wallpaperState");
        QTest::addColumn<int>("screensaverState");
        QTest::addColumn<bool>("wallpaperShown");
        QTest::addColumn<bool>("wallpaperChecked");
        QTest::addColumn<bool>("screensaverShown");
        QTest::addColumn<bool>("screensaverChecked");
        // State 0 shows the box ticked, 1 shows it unticked, and 2 hides it and leaves it
        // unticked, so a hidden component isn't installed. The last row's 7 stands for any unknown
        // number and behaves like 0.
        QTest::newRow("enabled, enabled") << 0 << 0 << true << true << true << true;
        QTest::newRow("unchecked, enabled") << 1 << 0 << true << false << true << true;
        QTest::newRow("hidden, unchecked") << 2 << 1 << false << false << true << false;
        QTest::newRow("unknown, hidden") << 7 << 2 << true << false << false << false;
    }
    void componentStates()
    {
        QFETCH(int, wallpaperState);
        QFETCH(int, screensaverState);
        InstallerFields fields;
        fields.wallpaperState = wallpaperState;
        fields.screensaverState = screensaverState;
        auto w = MakeWizard(fields);
        // isVisible() is true only if the parents are shown as well, so the components page has to
        // be open before its boxes are looked at.
        Click(*w, IDC_NEXT);
        Click(*w, IDC_NEXT);
        CComponentsPage* c = w->ComponentsPage();
        // QTEST compares with the value of the named data column in the current row.
        QTEST(c->WallpaperBox()->isVisible(), "wallpaperShown");
        QTEST(c->WallpaperBox()->isChecked(), "wallpaperChecked");
        QTEST(c->ScreensaverBox()->isVisible(), "screensaverShown");
        QTEST(c->ScreensaverBox()->isChecked(), "screensaverChecked");
        QCOMPARE(c->WallpaperBox()->text(), QStringLiteral("Wallpaper."));
        QCOMPARE(c->ScreensaverBox()->text(), QStringLiteral("Screensaver."));
        QCOMPARE(Text(c->Control(IDC_PAGE_TEXT)),
                 QStringLiteral("Setup will install the following selected components. Check or uncheck any "
                                "item to install or skip it. Click Install to start the installation."));
    }

    void noComponentAnswersWithMessage124EveryTime()
    {
        // Hiding both components is the one setting in which the person can't mend the choice, so
        // Install has to keep refusing.
        InstallerFields fields;
        fields.wallpaperState = 2;
        fields.screensaverState = 2;
        auto w = MakeWizard(fields);
        Click(*w, IDC_NEXT);
        Click(*w, IDC_NEXT);
        QVERIFY(!w->ComponentsPage()->WallpaperBox()->isVisible());
        QVERIFY(!w->ComponentsPage()->ScreensaverBox()->isVisible());
        MessageBoxWatcher watcher;
        // Three rounds show that the refusal leaves nothing behind that lets a later click
        // through. The watcher answers one box per Arm(), so it is armed in every round.
        for (int i = 1; i <= 3; ++i) {
            watcher.Arm();
            Click(*w, IDC_NEXT);
            QCOMPARE(watcher.seen, i);
            QCOMPARE(watcher.text, QStringLiteral("You must select at least one component to be installed."));
            QCOMPARE(watcher.caption, QStringLiteral("Aurora"));
            QCOMPARE(watcher.icon, QMessageBox::Critical);
            QCOMPARE(w->CurrentPage(), w->ComponentsPage());
        }
        Click(*w, IDC_BACK);
        QCOMPARE(w->CurrentPage(), w->DestinationPage());
    }

    void previewNavigatesOnceThenRefreshes()
    {
        auto w = MakeWizard(InstallerFields{});
        CWebBrowser2* browser = w->PreviewPage()->Browser();
        Click(*w, IDC_PREVIEW);
        const QString page = InstallerTempFolder() + QStringLiteral("/Glowpane.htm");
        // The page and the movie are written to the scratch folder while the click is handled, so
        // both can be checked without waiting for the browser.
        QVERIFY(QFileInfo::exists(page));
        QVERIFY(QFileInfo::exists(InstallerTempFolder() + QStringLiteral("/Glowpane.swf")));
        QVERIFY(w->PreviewPage()->isVisible());
        for (int id : {IDC_NEXT, IDC_CANCEL, IDC_BACK,
                       IDC_PREVIEW})
            QVERIFY(!w->Control(id)->isVisible());
        QCOMPARE(w->m_bPreviewLoaded, 1);
        QCOMPARE(browser->PagePath(), page);
        QWebEngineView* view = browser->View();
        QUrl shown;
        // The browser control may come without a web view. In that case only the files, the page
        // path and the buttons are checked.
        if (view) {
            QSignalSpy finished(view, &QWebEngineView::loadFinished);
            QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 1, 20000);
            shown = view->url();
            // A person sees the movie playing in the preview: the browser's area changes from one
            // moment to the next.
            const QRect area(browser->mapToGlobal(QPoint(0, 0)), browser->size());
            int changed = 0;
            // Up to 40 pairs of pictures, each 300 ms apart, so a movie that starts late has at
            // least 12 seconds to show itself. The loop ends with the first pair that differs
            // enough.
            for (int attempt = 0; attempt < 40 && changed < 50; ++attempt) {
                // Grabs the screen area rather than the widget, so the comparison covers what is
                // really displayed there.
                const QImage a = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
                QTest::qWait(300);
                const QImage b = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
                // Reset for each pair, so the 50 differing samples must come from a single pair.
                // Every second pixel in both directions is compared, about a quarter of the area.
                changed = 0;
                for (int y = 0; y < a.height() && y < b.height(); y += 2)
                    for (int x = 0; x < a.width() && x < b.width(); x += 2)
                        changed += a.pixel(x, y) != b.pixel(x, y);
            }
            QVERIFY2(changed >= 50, "the preview shows no moving movie");
            QVERIFY(shown.path().endsWith(InstallerTempFolder() + QStringLiteral("/Glowpane.htm")));
            // Around the browser the preview page covers the wizard: the welcome page's white and
            // its picture do not show through in the margins, where a person's eye goes first.
            const QImage whole = QGuiApplication::primaryScreen()
                                     ->grabWindow(0, w->mapToGlobal(QPoint(0, 0)).x(), w->mapToGlobal(QPoint(0, 0)).y(),
                                                  w->width(), w->height())
                                     .toImage();
            const QColor window = w->PreviewPage()->palette().color(QPalette::Window);
            // The browser starts 30 pixels from the sides and 10 from the top, so these points lie
            // beside, above and below it, on the bare preview page.
            for (const QPoint& margin : {QPoint(15, w->height() / 2), QPoint(w->width() - 15, w->height() / 2),
                                         QPoint(w->width() / 2, 5), QPoint(100, w->height() - 5)})
                QCOMPARE(whole.pixelColor(margin), window);
            // The page's dark blue fills the browser's corner, under the caption-free top.
            const QPoint corner = browser->mapTo(w.get(), QPoint(4, browser->height() - 4));
            QCOMPARE(whole.pixelColor(corner), QColor(0, 0, 0x77));
            // The picture is saved for people to look at; no check depends on it.
            QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
            whole.save(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots/installer-preview.png"));
        }

        QTest::mouseClick(static_cast<QPushButton*>(FindControl(w->PreviewPage(), IDC_RETURN)), Qt::LeftButton);
        QVERIFY(!w->PreviewPage()->isVisible());
        QCOMPARE(w->CurrentPage(), w->WelcomePage());
        // The Return button has to restore the exact welcome state, with Preview enabled again.
        CheckButtons(*w, {false, true, true, true, "&Next >", "&Cancel"});
        for (int id : {IDC_NEXT, IDC_CANCEL, IDC_BACK,
                       IDC_PREVIEW})
            QVERIFY(w->Control(id)->isVisible());

        // The second preview reloads the same page instead of navigating again.
        QFile::remove(page);
        if (view) {
            const int entries = view->history()->count();
            // Set up before the click, because loading may start while the click is still being
            // handled.
            QSignalSpy loads(view, &QWebEngineView::loadStarted);
            Click(*w, IDC_PREVIEW);
            QVERIFY(QFileInfo::exists(page));
            QSignalSpy finished(view, &QWebEngineView::loadFinished);
            QTRY_VERIFY_WITH_TIMEOUT(loads.count() >= 1, 20000);
            QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 1, 20000);
            QCOMPARE(view->history()->count(), entries);  // a reload adds no entry, a navigation would
            QCOMPARE(view->url(), shown);
        } else {
            Click(*w, IDC_PREVIEW);
            QVERIFY(QFileInfo::exists(page));
        }
        QCOMPARE(browser->PagePath(), page);
    }

    void aboutBoxFromTheWindowMenu()
    {
        auto w = MakeWizard(InstallerFields{});
        // The window menu carries "&About..." and opens on a right click on the frame.
        bool sawAbout = false;
        // The menu blocks in its own event loop once it opens, and the timer fires inside that
        // loop. It reads the entries and closes the menu, which lets the event call below return.
        QTimer::singleShot(200, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (QAction* a : menu->actions())
                sawAbout = sawAbout || a->text() == QStringLiteral("&About...");
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), w->mapToGlobal(QPoint(20, 20)));
        // sendEvent() delivers the event directly and returns only after the handler is done, so
        // the flag is final in the next line.
        QApplication::sendEvent(w.get(), &event);
        QVERIFY(sawAbout);
        // Alt+Space opens the same menu from the keyboard.
        sawAbout = false;
        QTimer::singleShot(200, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (QAction* a : menu->actions())
                sawAbout = sawAbout || a->text() == QStringLiteral("&About...");
            menu->close();
        });
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(w.get(), Qt::Key_Space, Qt::AltModifier);
        QVERIFY(sawAbout);

        // Command 16 (with the low bits the system adds) opens the About box.
        QString link, product;
        MessageBoxWatcher credits, plain;
        // The same pattern again, one level deeper: the timer runs inside the About box, and the
        // credits box opens on top of that.
        QTimer::singleShot(300, [&] {
            auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
            QVERIFY(about);
            QCOMPARE(about->windowTitle(), QStringLiteral("About"));
            link = qobject_cast<QLabel*>(FindControl(about, IDC_ABOUT_LINK))->text();
            QWidget* icon = FindControl(about, IDC_ICON);
            // A plain click does nothing; Ctrl+Alt shows the credits.
            QTest::mouseClick(icon, Qt::LeftButton, Qt::ControlModifier);
            QCOMPARE(plain.seen, 0);
            // Armed only now, just before the click that brings the credits up; that click returns
            // once the watcher has answered them.
            credits.Arm();
            QTest::mouseClick(icon, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier);
            // Closes the About box with its button of id 1. Without this, OnSysCommand() below
            // wouldn't return.
            QTest::mouseClick(static_cast<QPushButton*>(FindControl(about, 1)), Qt::LeftButton);
        });
        // 16 | 3 is 19, and it must still be taken for command 16, so the handler can't compare
        // the number as it is.
        w->OnSysCommand(IDM_ABOUTBOX | 0x3);
        QCOMPARE(link, CAboutDlg::WebAddress());
        QCOMPARE(credits.seen, 1);
        QVERIFY(credits.text.startsWith(QStringLiteral("Glowpane.\n")));
        QVERIFY(credits.text.endsWith(QStringLiteral("\n\n") + CAboutDlg::WebAddress()));
        // main() sets the application name, and the credits box uses it as its caption.
        QCOMPARE(credits.caption, QApplication::applicationName());
        QVERIFY(w->isVisible());
    }

    void installBothComponents()
    {
        InstallerFields fields;
        auto w = MakeWizard(fields);
        const QString folder = QDir::homePath() + QStringLiteral("/Installed/Deep/Desks");
        // Collects the bar's value at each paint. A changed value alone doesn't show that anything
        // reached the screen, because the installation runs inside the click and could keep the
        // bar from being redrawn.
        QList<int> painted;
        QSignalSpy values(w->ProgressPage()->ProgressBar(), &QProgressBar::valueChanged);
        struct PaintWatch : QObject {
            QList<int>* out;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                if (e->type() == QEvent::Paint)
                    *out << static_cast<QProgressBar*>(o)->value();
                // False passes the event on, so the bar still paints itself while it is being
                // watched.
                return false;
            }
        } watch;
        watch.out = &painted;
        // The filter is declared after the list it writes to and is therefore destroyed before it.
        w->ProgressPage()->ProgressBar()->installEventFilter(&watch);
        InstallTo(*w, folder + QLatin1Char('/'), true, true);

        QCOMPARE(w->m_strFolder, folder);  // one trailing slash removed
        for (const char* file : {"/Aurora.htm", "/Aurora.swf"})
            QVERIFY2(QFileInfo::exists(folder + QLatin1String(file)), file);
        const QString system = QString::fromUtf8(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/glowpane/system");
        // The installed screensaver is a program that gets started, so it must carry the
        // executable bit, not just exist.
        QVERIFY(QFileInfo(system + QStringLiteral("/Aurora.scr")).isExecutable());
        const QString autostart = QString::fromUtf8(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/autostart");
        QVERIFY(!QDir(autostart).entryList(QDir::Files).isEmpty());
        QFile xscreensaver(QDir::homePath() + QStringLiteral("/.xscreensaver"));
        QVERIFY(xscreensaver.open(QIODevice::ReadOnly));
        QVERIFY(xscreensaver.readAll().contains("Aurora.scr"));
        // The project went into the screensaver, so its temporary file is gone; the template stays.
        QVERIFY(!QFileInfo::exists(InstallerTempFolder() + QStringLiteral("/GlowSS.tmp")));
        QVERIFY(QFileInfo::exists(InstallerTempFolder() + QStringLiteral("/GlowSaver.dat")));

        // The bar went 0, 50, 100 and was painted at 50 and at 100 while the work ran.
        QList<int> seen;
        for (const QList<QVariant>& v : values)
            seen << v.at(0).toInt();
        // Only the last two values are pinned. valueChanged is sent on a change only, so whether a
        // 0 comes first depends on what the bar held before.
        QVERIFY2(seen.size() >= 2 && seen.mid(seen.size() - 2) == (QList<int>{50, 100}), qPrintable(QString::number(seen.size())));
        QVERIFY(painted.contains(50));
        QVERIFY(painted.contains(100));

        // Finished state.
        QCOMPARE(w->CurrentPage(), nullptr);
        // Finish is the former Cancel button with a new caption, and the only one still enabled.
        CheckButtons(*w, {false, false, true, false, "&Next >", "&Finish"});
        QCOMPARE(Header(*w, IDC_TITLE), QStringLiteral("Installed Completely."));
        QCOMPARE(Header(*w, IDC_SUBTITLE), QStringLiteral("Setup has completely installed Aurora."));
        QCOMPARE(w->ProgressPage()->Text()->text(),
                 QStringLiteral("Setup has completely installed Aurora on your computer, please click Finish to exit Setup."));
        QVERIFY(!w->ProgressPage()->ProgressBar()->isVisible());
        QVERIFY(w->ProgressPage()->isVisible());
        // Back is disabled after a complete installation, so this click must change nothing.
        Click(*w, IDC_BACK);
        QCOMPARE(w->CurrentPage(), nullptr);
        Click(*w, IDC_CANCEL);
        QVERIFY(!w->isVisible());
    }

    void installScreensaverOnly()
    {
        InstallerFields fields;
        fields.installerName = QStringLiteral("Nebula");
        auto w = MakeWizard(fields);
        const QString folder = QDir::homePath() + QStringLiteral("/OnlySaver/Sub");
        InstallTo(*w, folder, false, true);
        // The chosen folder is made even without the wallpaper, but nothing may be put into it.
        // The next line counts hidden files too.
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
        const QString system = QString::fromUtf8(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/glowpane/system");
        QVERIFY(QFileInfo::exists(system + QStringLiteral("/Nebula.scr")));
        QCOMPARE(Header(*w, IDC_TITLE), QStringLiteral("Installed Completely."));
    }

    void folderThatCannotBeWrittenIsRefusedOnItsPage()
    {
        InstallerFields fields;
        fields.installerName = QStringLiteral("Comet");
        auto w = MakeWizard(fields);
        // A regular file where a parent folder would have to be.
        const QString blocker = QDir::homePath() + QStringLiteral("/blocker");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString folder = blocker + QStringLiteral("/Desks");
        Click(*w, IDC_NEXT);
        w->DestinationPage()->Edit()->setText(folder);
        QString said;
        // The timer can fire before the box is active, so QTRY_VERIFY keeps looking, with the
        // event loop running, until it is.
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Joining caption and text with a bar lets one comparison cover both.
            said = box->windowTitle() + QLatin1Char('|') + box->text();
            box->accept();
        });
        Click(*w, IDC_NEXT);
        QCOMPARE(said,
                 QStringLiteral("Comet|Setup cannot install into the folder \"%1\": \"%2\" is not a folder.\n\n"
                                "Please choose another folder.")
                     .arg(folder, blocker));
        // The folder is refused before the components page is reached, so nothing has been started
        // or written yet.
        QCOMPARE(w->CurrentPage(), w->DestinationPage());
        QVERIFY(m_launcher.started.isEmpty());
        QVERIFY(!QFileInfo::exists(QString::fromUtf8(qgetenv("XDG_DATA_HOME"))
                                   + QStringLiteral("/glowpane/system/Comet.scr")));
    }

    void folderLostBeforeInstallLeadsBack()
    {
        InstallerFields fields;
        fields.installerName = QStringLiteral("Comet");
        auto w = MakeWizard(fields);
        const QString parent = QDir::homePath() + QStringLiteral("/vanishing");
        // The name is cleared both as a folder and as a file, since either could stand there and
        // would change the outcome of the first Next.
        QDir(parent).removeRecursively();
        QFile::remove(parent);
        const QString folder = parent + QStringLiteral("/Desks");
        Click(*w, IDC_NEXT);
        w->DestinationPage()->Edit()->setText(folder);
        // At this point the folder can still be made, so the destination page lets it pass. The
        // installation has to check once more by itself.
        Click(*w, IDC_NEXT);
        QCOMPARE(w->CurrentPage(), w->ComponentsPage());
        // Between the folder page and Install a file takes the folder's place.
        QFile file(parent);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The spy is set up right before Install, so it sees this attempt only.
        QSignalSpy values(w->ProgressPage()->ProgressBar(), &QProgressBar::valueChanged);
        Click(*w, IDC_NEXT);
        QVERIFY(values.isEmpty());  // the bar was not touched
        QCOMPARE(w->CurrentPage(), nullptr);
        // The person is told that nothing was installed, and can go back.
        QCOMPARE(Header(*w, IDC_TITLE), QStringLiteral("Nothing Installed."));
        QVERIFY(w->ProgressPage()->Text()->text().contains(QStringLiteral("nothing has been installed")));
        QVERIFY(w->ProgressPage()->Text()->text().contains(folder));
        // Unlike after a complete installation, Back is enabled here, so that the person can
        // choose again.
        CheckButtons(*w, {true, false, true, false, "&Next >", "&Finish"});
        Click(*w, IDC_BACK);
        QCOMPARE(w->CurrentPage(), w->ComponentsPage());
        CheckButtons(*w, {true, true, true, false, "&Install", "&Cancel"});
        Click(*w, IDC_BACK);
        QCOMPARE(w->CurrentPage(), w->DestinationPage());
        // With the file out of the way, the same wizard and the same folder now lead to a complete
        // installation. The failed attempt must leave nothing in the wizard that prevents this.
        QFile::remove(parent);
        Click(*w, IDC_NEXT);
        Click(*w, IDC_NEXT);
        QCOMPARE(Header(*w, IDC_TITLE), QStringLiteral("Installed Completely."));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Comet.htm")));
        QVERIFY(w->ProgressPage()->ProgressBar()->isHidden());
    }

    void defaultFolderIsTheInstallingUsersOwn_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("home-relative") << "~/Desks" << QDir::homePath() + QStringLiteral("/Desks");
        // /dev/null is a device, so no folder can be made below it. The page then proposes the
        // Windows folder instead of a path that would be refused.
        QTest::newRow("cannot be written")
            << "/dev/null/Desks" << QString::fromUtf8(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/glowpane");
    }
    void defaultFolderIsTheInstallingUsersOwn()
    {
        QFETCH(QString, stored);
        QFETCH(QString, proposed);
        InstallerFields fields;
        fields.installationFolder = stored;
        auto w = MakeWizard(fields);
        Click(*w, IDC_NEXT);
        QCOMPARE(w->DestinationPage()->Edit()->text(), proposed);
        QVERIFY(w->Button(IDC_NEXT)->isEnabled());
    }

    void installedFilesStayInsideTheirFolders_data()
    {
        QTest::addColumn<QString>("installerName");
        QTest::addColumn<QString>("baseName");
        QTest::newRow("plain") << "Aurora" << "Aurora";
        QTest::newRow("dots and spaces") << "My Desk 2.0" << "My Desk 2.0";
        // The leading dots and every slash turn into underscores, while later dots stay: ".."
        // gives "__", "/" gives "_", ".." is kept, "/" gives "_", and "escape" follows.
        QTest::newRow("climbing out") << "../../escape" << "___.._escape";
        QTest::newRow("a dotfile") << ".profile" << "_profile";
        QTest::newRow("a folder in the name") << "sub/Desk" << "sub_Desk";
        // A name made of dots alone doesn't turn into underscores but falls back to the default,
        // like an empty one.
        QTest::newRow("dot") << "." << "Glowpane";
        QTest::newRow("dot dot") << ".." << "Glowpane";
        QTest::newRow("empty") << "" << "Glowpane";
    }
    void installedFilesStayInsideTheirFolders()
    {
        QFETCH(QString, installerName);
        QFETCH(QString, baseName);
        InstallerFields fields;
        fields.installerName = installerName;
        auto w = MakeWizard(fields);
        QCOMPARE(w->InstalledBaseName(), baseName);
        // Each data row is a separate call of this function; the static counter gives every row a
        // folder of its own, names/1, names/2 and so on.
        static int run = 0;
        const QString folder = QDir::homePath() + QStringLiteral("/names/") + QString::number(++run);
        InstallTo(*w, folder, true, true);
        QVERIFY(QFileInfo::exists(folder + QLatin1Char('/') + baseName + QStringLiteral(".htm")));
        const QString system = QString::fromUtf8(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/glowpane/system");
        QVERIFY(QFileInfo::exists(system + QLatin1Char('/') + baseName + QStringLiteral(".scr")));
        // This is where the third row would land without the cleaning: names/3/../../escape.htm is
        // escape.htm in the home folder.
        QVERIFY(!QFileInfo::exists(QDir::homePath() + QStringLiteral("/escape.htm")));
    }

    void aFailingStepIsNamedOnTheLastPage()
    {
        InstallerFields fields;
        fields.installerName = QStringLiteral("Glacier");
        auto w = MakeWizard(fields);
        // The screensaver cannot be written: a folder stands where it would be. (A ~/.xscreensaver
        // that cannot be written is no failure where the idle watcher starts the screensaver.)
        const QString config =
            QString::fromUtf8(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/glowpane/system/Glacier.scr");
        // Removes a possible file of that name, because mkpath() can't make a folder where a file
        // stands.
        QFile::remove(config);
        QVERIFY(QDir().mkpath(config));
        const QString folder = QDir::homePath() + QStringLiteral("/Failing");
        InstallTo(*w, folder, true, true);
        // Cleared away before the first check. A failed check leaves the function, and the folder
        // would otherwise stay in the way of later cases.
        QDir(config).removeRecursively();

        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Glacier.htm")));
        QVERIFY(w->InstallFailed());
        // The wallpaper is finished although the screensaver failed: one component's failure
        // doesn't take back the other.
        QVERIFY(w->InstallResult().wallpaper.done);
        QVERIFY(w->InstallResult().screensaver.Failed());
        QCOMPARE(Header(*w, IDC_TITLE), QStringLiteral("Not Installed Completely."));
        QCOMPARE(Header(*w, IDC_SUBTITLE), QStringLiteral("Setup could not install all of Glacier."));
        const QString text = w->ProgressPage()->Text()->text();
        QVERIFY2(text.contains(QStringLiteral("The screensaver was not installed: ")), qPrintable(text));
        // This is the system's own wording for the error of writing to a folder as if it were a
        // file; the reason reaches the person unchanged.
        QVERIFY2(text.contains(QStringLiteral("Is a directory")), qPrintable(text));
        // Only the failed component may be named, so the person isn't led to doubt the one that
        // worked.
        QVERIFY(!text.contains(QStringLiteral("wallpaper")));
        // Back leads to the components page to try again.
        CheckButtons(*w, {true, false, true, false, "&Next >", "&Finish"});
    }

    // The installation without any window: each step's outcome and reason.
    void installationRunsWithoutAWindow()
    {
        CProject project;
        InstallerFields fields;
        MakeProject(project, fields);
        const QString saverTemplate = InstallerTempFolder() + QStringLiteral("/GlowSaver.dat");
        const QString folder = QDir::homePath() + QStringLiteral("/Windowless");
        CInstallation good(project, QStringLiteral("Quiet"), saverTemplate);
        QList<int> progress;
        // The folder is passed with a trailing slash on purpose. The callback is the only link to
        // a progress display, which lets the same steps run with or without a window.
        const CInstallation::Result done = good.Run(folder + QLatin1Char('/'), true, true, [&](int p) { progress << p; });
        QVERIFY(done.Complete());
        QCOMPARE(progress, (QList<int>{0, 50, 100}));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Quiet.htm")));
        QVERIFY(QFileInfo::exists(QString::fromUtf8(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/glowpane/system/Quiet.scr")));

        // The wizard would have turned this name into "_hidden". Given directly, the dotted name
        // reaches the installation, which has to refuse it by itself.
        CInstallation hidden(project, QStringLiteral(".hidden"), saverTemplate);
        const CInstallation::Result refused = hidden.Run(folder, true, false);
        // The folder is reported as made even though the only chosen component was refused, so the
        // two outcomes have to be read separately.
        QVERIFY(refused.folderMade);
        QVERIFY(refused.wallpaper.Failed());
        QVERIFY(refused.wallpaper.reason.contains(QStringLiteral("starts with a dot")));
        QVERIFY(!refused.Complete());
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/.hidden.htm")));

        // A relative folder is turned down before anything is created, so folderMade stays false,
        // in contrast to the refusal above.
        const CInstallation::Result relative = good.Run(QStringLiteral("relative/folder"), true, true);
        QVERIFY(!relative.folderMade);
        QVERIFY(!relative.Complete());
    }

    // The record of an installation and its "Remove" menu entry, run as the menu runs it (with
    // --yes for the question): what was installed goes, a file the user put beside it stays.
    void removalTakesBackWhatWasInstalled()
    {
        ForgetInstallations();  // the desktop goes, no earlier installation's page takes over
        CProject project;
        InstallerFields fields;
        MakeProject(project, fields);
        const QString saverTemplate = InstallerTempFolder() + QStringLiteral("/GlowSaver.dat");
        const QString home = QDir::homePath();
        const QString folder = home + QStringLiteral("/Removable/Deeper");
        const QString alone = home + QStringLiteral("/Removable/Alone");
        // Creates Removable/ before the installation does. The record may then list only Deeper as
        // a folder of its own, and the removal must leave the parent alone.
        QVERIFY(QDir().mkpath(alone));
        CInstallation installation(project, QStringLiteral("Removable"), saverTemplate);
        QVERIFY(installation.Run(folder, true, true).Complete());
        // The name starts like the installed files, so a removal that went by the beginning of
        // names instead of by the record would take it along.
        QFile notes(folder + QStringLiteral("/Removable notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("mine\n");
        notes.close();

        // Read before the removal, which deletes the record; the list of files is needed
        // afterwards to check that they are gone.
        const std::optional<CInstallRecord::Contents> record = CInstallRecord::Read(QStringLiteral("Removable"));
        QVERIFY(record);
        QVERIFY(!record->page.isEmpty());
        QVERIFY(!record->screenSaver.isEmpty());
        const QString system = QString::fromUtf8(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/glowpane/system");
        for (const QString& file : {folder + QStringLiteral("/Removable.htm"), folder + QStringLiteral("/Removable.swf"),
                                    system + QStringLiteral("/Removable.scr")})
            QVERIFY2(record->FilePaths().contains(file), qPrintable(record->FilePaths().join(QLatin1Char(' '))));
        QVERIFY(!record->FilePaths().contains(notes.fileName()));
        QCOMPARE(record->folders, QStringList{folder});  // Removable/ existed already
        for (const QString& file : record->FilePaths())
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));

        QFile entry(CInstallRecord::MenuEntryPath(QStringLiteral("Removable")));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(entry.readAll());
        QVERIFY(text.contains(QStringLiteral("\nName=Remove Removable\n")));
        // Cuts out the quoted program path: first everything after the opening quote of the Exec
        // line, then everything before the next quote. Exec="/x/prog" --uninstall "N" gives
        // /x/prog.
        const QString exec = text.section(QStringLiteral("\nExec=\""), 1).section(QLatin1Char('"'), 0, 0);
        QVERIFY(text.contains(QStringLiteral("\" --uninstall \"Removable\"\n")));
        QVERIFY2(QFileInfo(exec).isExecutable(), qPrintable(exec));

        QProcess removal;
        removal.setProcessChannelMode(QProcess::ForwardedChannels);
        // A separate process, as when the menu starts it. It inherits this process's environment
        // variables and so works in the same scratch home.
        removal.start(exec, {QStringLiteral("--uninstall"), QStringLiteral("Removable"), QStringLiteral("--yes")});
        // False after 60 seconds or if the program couldn't be started; only then does the exit
        // code below mean anything.
        QVERIFY(removal.waitForFinished(60000));
        QCOMPARE(removal.exitCode(), 0);
        for (const QString& file : record->FilePaths())
            QVERIFY2(!QFileInfo::exists(file), qPrintable(file));
        QVERIFY(notes.exists());
        QVERIFY(QFileInfo(alone).isDir());
        QVERIFY(!QFileInfo::exists(CInstallRecord::RecordPath(QStringLiteral("Removable"))));
        QVERIFY(!entry.exists());
        QVERIFY(!QFileInfo::exists(QString::fromUtf8(qgetenv("XDG_CONFIG_HOME")) +
                                   QStringLiteral("/autostart/glowpane-desktop.desktop")));
        QFile xscreensaver(home + QStringLiteral("/.xscreensaver"));
        // Passes either if the file is gone or can't be opened, or if it no longer names the
        // screensaver. The second half runs only when the file was opened.
        QVERIFY(!xscreensaver.open(QIODevice::ReadOnly) || !xscreensaver.readAll().contains("Removable.scr"));

        // Removed once: nothing recorded any more.
        QProcess again;
        // Started from the template, because the program in the menu entry goes away with the last
        // installation. The template understands the same arguments.
        again.start(saverTemplate,
                    {QStringLiteral("--uninstall"), QStringLiteral("Removable"), QStringLiteral("--yes")});
        QVERIFY(again.waitForFinished(60000));
        // A name with no record ends with exit code 1, not with a silent success.
        QCOMPARE(again.exitCode(), 1);

        // A folder the installation made and that holds nothing else goes with it.
        CInstallation other(project, QStringLiteral("Tidy"), saverTemplate);
        // Neither Tidy nor Inner exists yet, so the installation makes both, and the removal has
        // to take both levels away again.
        QVERIFY(other.Run(home + QStringLiteral("/Tidy/Inner"), true, false).Complete());
        QVERIFY(CUninstallation(m_launcher).Run(QStringLiteral("Tidy")));
        QVERIFY(!QFileInfo::exists(home + QStringLiteral("/Tidy")));
    }

    // Two installations side by side: removing the first leaves the second's page on the desktop,
    // its screensaver chosen, the shared desktop program and its Remove entry; removing the
    // second takes the desktop away and gives ~/.xscreensaver back byte for byte.
    void installationsLiveSideBySide()
    {
        ForgetInstallations();
        // Unlike m_launcher, this one really starts what it is asked to, so the desktop is
        // switched off through it before the case begins.
        CProcessLauncher real;
        CDesktopControl::Disable(real);
        const QString home = QDir::homePath();
        const QString config = home + QStringLiteral("/.xscreensaver");
        // In the file, each programs line ends with the characters \n and a backslash that
        // continues the line; the doubled backslashes here produce exactly that. The whole text is
        // compared byte for byte at the end.
        const QByteArray mine = "mode: random\nselected: 1\nprograms: \\\n  maze -root \\n\\\n  qix -root\n";
        QVERIFY(WriteBytes(config, mine));
        const QString desk = QString::fromUtf8(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/glowpane/GlowDesk");
        QFile::remove(desk);  // as before the first installation
        CProject project;
        MakeProject(project, InstallerFields());
        const QString saverTemplate = InstallerTempFolder() + QStringLiteral("/GlowSaver.dat");
        QVERIFY(CInstallation(project, QStringLiteral("Alpha"), saverTemplate)
                    .Run(home + QStringLiteral("/Side/A"), true, true)
                    .Complete());
        QVERIFY(CInstallation(project, QStringLiteral("Beta"), saverTemplate)
                    .Run(home + QStringLiteral("/Side/B"), true, true)
                    .Complete());
        const QString betaPage = home + QStringLiteral("/Side/B/Beta.htm");
        const QString system = QString::fromUtf8(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/glowpane/system");
        // The installation made last owns the desktop page, which is what makes the removal of the
        // first one interesting.
        QCOMPARE(CSettingsStore().DesktopPage(), betaPage);

        // Forgets the launches of both installations, so that what the list holds later comes from
        // removing Alpha alone.
        m_launcher.started.clear();
        CUninstallation alpha(m_launcher);
        QVERIFY2(alpha.Run(QStringLiteral("Alpha")), qPrintable(alpha.Why()));
        // Side/A goes but Side has to stay, since B is still in it. It disappears only after
        // Beta's removal, as checked at the end.
        QVERIFY(!QFileInfo::exists(home + QStringLiteral("/Side/A")));
        QCOMPARE(CSettingsStore().DesktopPage(), betaPage);
        QVERIFY(CDesktopControl::IsActive());
        // Alpha's page wasn't on the desktop any more, so removing it gives no reason to start any
        // program.
        QVERIFY2(m_launcher.started.isEmpty(), qPrintable(m_launcher.started.join(QLatin1Char('\n'))));
        const CXScreenSaverConfig between(ReadBytes(config), true);
        // The file has to select Beta's screensaver while its entry list loses only Alpha's.
        QCOMPARE(QFile::decodeName(between.SelectedProgram()), system + QStringLiteral("/Beta.scr"));
        QVERIFY(!between.Text().contains("Alpha.scr"));
        QVERIFY(QFileInfo::exists(system + QStringLiteral("/Beta.scr")));
        QVERIFY2(QFileInfo(desk).isExecutable(), "Beta's Remove entry runs it");
        QVERIFY(QFileInfo::exists(CInstallRecord::MenuEntryPath(QStringLiteral("Beta"))));

        CUninstallation beta(m_launcher);
        QVERIFY2(beta.Run(QStringLiteral("Beta")), qPrintable(beta.Why()));
        // Not just without the two screensavers: spacing, order and the old selection must be back
        // as well.
        QCOMPARE(ReadBytes(config), mine);
        QVERIFY(CSettingsStore().DesktopPage().isEmpty());
        QVERIFY(!CDesktopControl::IsActive());
        QVERIFY(!QFileInfo::exists(desk));
        QVERIFY(!QFileInfo::exists(home + QStringLiteral("/Side")));
        QVERIFY(CInstallRecord::All().isEmpty());
    }

    // A file of the user's where the installation would write: the question, and each answer.
    void filesInTheWayAreAskedAbout_data()
    {
        QTest::addColumn<int>("answer");
        // The answer travels as a plain number and is turned back into the enum in the test, so
        // the data table needs nothing but an int column.
        QTest::newRow("keep both") << int(CInstallation::Conflict::KeepBoth);
        QTest::newRow("replace") << int(CInstallation::Conflict::Replace);
        QTest::newRow("cancel") << int(CInstallation::Conflict::Cancel);
    }
    void filesInTheWayAreAskedAbout()
    {
        QFETCH(int, answer);
        ForgetInstallations();
        CProject project;
        MakeProject(project, InstallerFields());
        // The answer's number is part of the folder name, so the three rows don't meet each
        // other's files.
        const QString folder = QDir::homePath() + QStringLiteral("/Pictures-") + QString::number(answer);
        QVERIFY(QDir().mkpath(folder));
        const QString users = folder + QStringLiteral("/Holiday.htm");
        QVERIFY(WriteBytes(users, "my own page\n"));
        CInstallation installation(project, QStringLiteral("Holiday"),
                                   InstallerTempFolder() + QStringLiteral("/GlowSaver.dat"));
        QStringList asked;
        // Stands in for the message box: it notes which paths were in question and returns the
        // row's answer.
        installation.SetQuestion([&](const QStringList& paths) {
            asked << paths;
            return CInstallation::Conflict(answer);
        });
        const CInstallation::Result result = installation.Run(folder, true, true);
        // One question with just the one file that was in the way. The other files to be written
        // don't exist yet and must not be mentioned.
        QCOMPARE(asked, QStringList{users});
        // The record is looked up under the name that was asked for. With "keep both" the files
        // are called "Holiday (2)", but record and removal still go by "Holiday".
        const std::optional<CInstallRecord::Contents> record = CInstallRecord::Read(QStringLiteral("Holiday"));
        switch (CInstallation::Conflict(answer)) {
        case CInstallation::Conflict::KeepBoth: {
            QVERIFY(result.Complete());
            QCOMPARE(result.baseName, QStringLiteral("Holiday (2)"));
            QCOMPARE(ReadBytes(users), QByteArray("my own page\n"));
            QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Holiday (2).htm")));
            // A file that was kept for the user must not be in the record, because the removal
            // deletes what the record lists.
            QVERIFY(record && !record->FilePaths().contains(users));
            QVERIFY(CUninstallation(m_launcher).Run(QStringLiteral("Holiday")));
            QCOMPARE(ReadBytes(users), QByteArray("my own page\n"));
            QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/Holiday (2).htm")));
            break;
        }
        case CInstallation::Conflict::Replace:
            QVERIFY(result.Complete());
            // The user's text began with a letter, so a leading "<" shows that the installed page
            // has taken its place.
            QVERIFY(ReadBytes(users).startsWith("<"));
            // A replaced file counts as the installation's own from then on, and the removal below
            // deletes it.
            QVERIFY(record && record->FilePaths().contains(users));
            QVERIFY(CUninstallation(m_launcher).Run(QStringLiteral("Holiday")));
            QVERIFY(!QFileInfo::exists(users));
            break;
        case CInstallation::Conflict::Cancel:
            QVERIFY(result.cancelled);
            // Cancelling stops before the folder step, so this is false although the folder has
            // been there all along.
            QVERIFY(!result.folderMade);
            QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Holiday.htm")});
            QVERIFY(!record);
            break;
        }
        // Run again, the installation's own files are no question.
        if (CInstallation::Conflict(answer) == CInstallation::Conflict::Replace) {
            QVERIFY(installation.Run(folder, true, false).Complete());
            QCOMPARE(asked.size(), 1);
            QVERIFY(CUninstallation(m_launcher).Run(QStringLiteral("Holiday")));
        }
    }

    // The wizard asks with a message box; Cancel ends it with nothing installed.
    void wizardAsksAboutFilesInTheWay()
    {
        InstallerFields fields;
        fields.installerName = QStringLiteral("Asked");
        auto w = MakeWizard(fields);
        const QString folder = QDir::homePath() + QStringLiteral("/AskedFolder");
        QVERIFY(QDir().mkpath(folder));
        // Here the movie is in the way and not the page, so the question has to cover each file
        // the wallpaper writes.
        QVERIFY(WriteBytes(folder + QStringLiteral("/Asked.swf"), "mine"));
        QString text;
        QTimer::singleShot(50, [&] {
            std::function<void()> poll = [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box) {
                    QTimer::singleShot(50, poll);
                    return;
                }
                text = box->text();
                box->button(QMessageBox::Cancel)->click();
            };
            poll();
        });
        // Returns only after the message box has been answered, so the text and the result can be
        // checked right away.
        InstallTo(*w, folder, true, false);
        QVERIFY2(text.contains(folder + QStringLiteral("/Asked.swf")), qPrintable(text));
        QVERIFY(w->InstallResult().cancelled);
        QCOMPARE(Header(*w, IDC_TITLE), QStringLiteral("Nothing Installed."));
        QCOMPARE(ReadBytes(folder + QStringLiteral("/Asked.swf")), QByteArray("mine"));
        // The page wasn't in the way itself, but a cancelled installation must not leave half of
        // its files behind.
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/Asked.htm")));
    }

    // A file the user edited after installing stays; a folder swapped for a link is not followed.
    void editedFilesAndLinksSurviveRemoval()
    {
        ForgetInstallations();
        CProject project;
        MakeProject(project, InstallerFields());
        const QString saverTemplate = InstallerTempFolder() + QStringLiteral("/GlowSaver.dat");
        const QString home = QDir::homePath();
        QVERIFY(CInstallation(project, QStringLiteral("Edited"), saverTemplate)
                    .Run(home + QStringLiteral("/Ed"), true, false)
                    .Complete());
        const QString edited = home + QStringLiteral("/Ed/Edited.htm");
        // Adding a line makes the page differ from what was installed, though its name and place
        // stay the same. The movie beside it is left as it was.
        QVERIFY(WriteBytes(edited, ReadBytes(edited) + "<!-- my note -->\n"));
        CUninstallation first(m_launcher);
        // A kept file doesn't make the removal fail; it is reported through Notes() instead, which
        // must name the path.
        QVERIFY2(first.Run(QStringLiteral("Edited")), qPrintable(first.Why()));
        QVERIFY(ReadBytes(edited).endsWith("<!-- my note -->\n"));
        QVERIFY(!QFileInfo::exists(home + QStringLiteral("/Ed/Edited.swf")));
        QVERIFY2(first.Notes().join(QLatin1Char(' ')).contains(edited),
                 qPrintable(first.Notes().join(QLatin1Char(' '))));

        QVERIFY(CInstallation(project, QStringLiteral("Linked"), saverTemplate)
                    .Run(home + QStringLiteral("/Ln/Sub"), true, false)
                    .Complete());
        // The recorded folder is moved aside, and a link to another folder takes its name below.
        // The recorded paths then still lead to files, but to those in Victim.
        QVERIFY(QDir().rename(home + QStringLiteral("/Ln/Sub"), home + QStringLiteral("/Ln/Moved")));
        const QString victim = home + QStringLiteral("/Victim");
        QVERIFY(QDir().mkpath(victim));
        // Exact copies of the installed files, so a check of their contents alone would find
        // nothing wrong. Only noticing the link protects them.
        for (const char* name : {"/Linked.htm", "/Linked.swf"})
            QVERIFY(
                QFile::copy(home + QStringLiteral("/Ln/Moved") + QLatin1String(name), victim + QLatin1String(name)));
        QVERIFY(QFile::link(victim, home + QStringLiteral("/Ln/Sub")));
        CUninstallation second(m_launcher);
        // Unlike the edited file, the link makes the whole removal fail, with the reason in Why().
        QVERIFY(!second.Run(QStringLiteral("Linked")));
        QVERIFY2(second.Why().contains(QStringLiteral("link")), qPrintable(second.Why()));
        QVERIFY(QFileInfo::exists(victim + QStringLiteral("/Linked.htm")));
        QVERIFY(QFileInfo::exists(victim + QStringLiteral("/Linked.swf")));
        QVERIFY(QFileInfo(home + QStringLiteral("/Ln/Sub")).isSymLink());
    }

    // A line break in the installer's name: a safe name, an escaped record, and a removal that
    // touches no other screensaver.
    void lineBreakInTheNameForgesNothing()
    {
        ForgetInstallations();
        InstallerFields fields;
        fields.installerName = QStringLiteral("Nice\nscreensaver\nx");
        auto w = MakeWizard(fields);
        const QString base = w->InstalledBaseName();
        // Each line break becomes an underscore, just as slashes do, so the name fits on one line
        // in every file that mentions it.
        QCOMPARE(base, QStringLiteral("Nice_screensaver_x"));
        const QString config = QDir::homePath() + QStringLiteral("/.xscreensaver");
        const QByteArray other = "\"Other\" /opt/Other.scr -root";
        QByteArray text = ReadBytes(config);
        // Makes sure another screensaver is listed whatever earlier cases left in the file. It is
        // put right behind an existing "programs:" if there is one; otherwise replace() changes
        // nothing and a whole section is appended.
        if (!text.contains(other)) {
            text.replace("programs:", "programs: \\\n  " + other + " \\n\\");
            if (!text.contains(other))
                text += "programs: \\\n  " + other + " \\n\\\n\n";
            QVERIFY(WriteBytes(config, text));
        }
        const QString folder = QDir::homePath() + QStringLiteral("/Nice");
        InstallTo(*w, folder, true, true);
        QVERIFY(!w->InstallFailed());
        const QByteArray record = ReadBytes(CInstallRecord::RecordPath(base));
        // If the name had been written raw, its middle part would stand on a line of its own,
        // reading just "screensaver". Splitting at line breaks finds such a line.
        QVERIFY(!record.split('\n').contains("screensaver"));
        QVERIFY(CUninstallation(m_launcher).Run(base));
        // The other entry has to survive both the installation and the removal, while the removed
        // name may not remain anywhere in the file.
        QVERIFY(ReadBytes(config).contains(other));
        QVERIFY(!ReadBytes(config).contains(base.toUtf8()));
        QVERIFY(!QFileInfo::exists(folder + QLatin1Char('/') + base + QStringLiteral(".htm")));
    }

    void createFolderPath()
    {
        const QString base = QDir::homePath() + QStringLiteral("/cfp");
        // All missing levels are created in one call, including cfp itself. The function answers 1
        // for success and 0 for failure.
        QCOMPARE(CInstallWizardDlg::CreateFolderPath(base + QStringLiteral("/a/b/c")), 1);
        QVERIFY(QFileInfo(base + QStringLiteral("/a/b/c")).isDir());
        QCOMPARE(CInstallWizardDlg::CreateFolderPath(base + QStringLiteral("/a/b/c")), 1);  // exists: no error
        // No folder can be created below /proc, not even by root, so this fails whoever runs the
        // tests.
        QCOMPARE(CInstallWizardDlg::CreateFolderPath(QStringLiteral("/proc/no-such/folder")), 0);
    }
};

int main(int argc, char** argv)
{
    // A fresh home with its XDG folders, as on another user's machine, before QApplication exists.
    const ScratchHome home(ScratchHome::Xdg::Set);
    // Has to run before the QApplication is constructed, since the web engine's set-up takes
    // effect at that moment.
    WebEngineSetup::PrepareApplication(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("GlowInst"));
    // Created last and so destroyed first, while the application object and the scratch home still
    // exist.
    InstallerWizardTest test;
    // The exit code is zero only if no test failed, which is what the caller of the program goes
    // by.
    return QTest::qExec(&test, argc, argv);
}

#include "InstallerWizardTest.moc"
