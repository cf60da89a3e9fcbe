// EditorDocumentTest: the editor's commands, their update rules, dialogs and the preview, as run
// from the main window with the real browser engine.
#include "CDropDownButton.h"
#include "CGlowpaneDoc.h"
#include "CGlowpaneView.h"
#include "CIdleDelay.h"
#include "CIdleWatcherRegistration.h"
#include "CInstallerInfoDlg.h"
#include "CKeyIndicators.h"
#include "CMainFrame.h"
#include "CRecentFileList.h"
#include "CTaskbarBanner.h"
#include "CSelfExe.h"
#include "CWebBrowser2.h"
#include "CSettingsStore.h"
#include "EditorCommands.h"
#include "EditorTestSupport.h"
#include "RecordFields.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QWindow>

#include <memory>

namespace {
// Answers an installer information dialog: optionally checks what it proposes, then fills it.
struct InstallerAnswer {
    // Used in both directions: ReadInstallerDialog fills one with what the dialog shows,
    // FillInstallerDialog enters one into it.
    QString name, additional, folder, copyright;
    bool useWindows = false;
    // Combo box positions, which are also the component states: 0 enabled, 1 unchecked, 2 hidden.
    int wallpaper = 0, screensaver = 0;
};

// Copies the values out, so a test can keep them after the dialog is gone. The controls are found
// by their ids as object names; renaming one in the dialog breaks this helper and
// FillInstallerDialog.
InstallerAnswer ReadInstallerDialog(QDialog& dialog)
{
    InstallerAnswer seen;
    seen.name = dialog.findChild<QLineEdit*>(QStringLiteral("1009"))->text();
    seen.additional = dialog.findChild<QLineEdit*>(QStringLiteral("1010"))->text();
    seen.folder = dialog.findChild<QLineEdit*>(QStringLiteral("1011"))->text();
    seen.copyright = dialog.findChild<QLineEdit*>(QStringLiteral("1012"))->text();
    seen.useWindows = dialog.findChild<QCheckBox*>(QStringLiteral("1023"))->isChecked();
    seen.wallpaper = dialog.findChild<QComboBox*>(QStringLiteral("1003"))->currentIndex();
    seen.screensaver = dialog.findChild<QComboBox*>(QStringLiteral("1015"))->currentIndex();
    return seen;
}

// Enters every field and then clicks OK, so the dialog is already finished when this returns;
// anything to be read from it has to be read before.
void FillInstallerDialog(QDialog& dialog, const InstallerAnswer& answer)
{
    dialog.findChild<QLineEdit*>(QStringLiteral("1009"))->setText(answer.name);
    dialog.findChild<QLineEdit*>(QStringLiteral("1010"))->setText(answer.additional);
    dialog.findChild<QLineEdit*>(QStringLiteral("1011"))->setText(answer.folder);
    dialog.findChild<QLineEdit*>(QStringLiteral("1012"))->setText(answer.copyright);
    // The order against the folder text does not matter, because setText also works on an edit
    // that the check box has disabled.
    dialog.findChild<QCheckBox*>(QStringLiteral("1023"))->setChecked(answer.useWindows);
    dialog.findChild<QComboBox*>(QStringLiteral("1003"))->setCurrentIndex(answer.wallpaper);
    dialog.findChild<QComboBox*>(QStringLiteral("1015"))->setCurrentIndex(answer.screensaver);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("IDOK")), Qt::LeftButton);
}

// Popup menus are top-level widgets, and the list also holds menus that exist but are not open,
// hence the visibility test. Null means that no menu is open, which the callers wait for as well.
QMenu* VisibleMenu()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible()) return menu;
    return nullptr;
}

// Sends input through the X server, as a real mouse or keyboard would, where QTest hands events
// straight to a widget. It waits for the tool to end, and a missing tool also counts as failure,
// because execute() then returns a negative number.
bool XdoTool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}
}  // namespace

// Runs the whole editor against scripted dialogs. init() starts a fresh editor for each slot, and
// a slot queues its answers in m_dialogs before it triggers a command, since the command asks
// while it runs. A dialog without a queued answer counts as cancelled, but its request or title is
// still recorded. The slots then compare the record, the modified flag and the view's counters of
// rebuilds, navigations and refreshes, the last of these with a value noted beforehand.
class EditorDocumentTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void newProjectShowsDefaultsAndNavigatesOnce();
    void unchangedPositionLeavesDocumentAlone();
    void positionChangeCommitsAndOnlyRefreshes();
    void editsKeepingTheMovieShowInPlace();
    void customPositionOkCommitsCancelKeepsPosition();
    void backgroundColorDropsPictureAndChecksFollow();
    void removeFlashWithoutMovieStillMarksModified();
    void textAndFontCommit();
    void exportCommandsLeaveModifiedFlag();
    void activateScreensaverAsksTheIdleDelay();
    void exportDialogsProposeTitle();
    void createInstallerFirstUseProposesDefaults();
    void createInstallerCancelInSaveDialogKeepsInformation();
    void createInstallerProjectOwnValues();
    void dropDownFaceAndArrowOpenSubmenu_data();
    void dropDownFaceAndArrowOpenSubmenu();
    void rightClickInPreviewShowsNoMenu();
    void taskbarStripScalesWithView();
    void taskbarPiecesKeepProportion();
    void menusHaveTheirTextsAndKeys();
    void promptsAndTooltips();
    void deactivateCommandsTakeBackActivation();
    void pauseOnBatteryTogglesTheSetting();
    void acceleratorsRunCommands();
    void saveOpenAndRecentFiles();
    void newAsksBeforeDiscardingChanges();
    void droppedFileOpens();
    void commandLineWithNonProjectEndsQuietly();
    void lockKeyIndicatorsFollowKeyboard();

private:
    // The accessors ask the running editor on each call, so they follow a restarted m_run, but
    // they must not be used once cleanup() has reset it.
    CMainFrame* frame() const { return m_run->app()->MainWindow(); }
    CGlowpaneDoc* doc() const { return m_run->app()->Document(); }
    CGlowpaneView* view() const { return frame()->View(); }
    // Gives write access past the commands: a change made through it neither marks the document
    // modified nor rebuilds the preview.
    ProjectRecord& record() const { return doc()->Project().Record(); }
    // Returns when the command has finished, dialogs included, so results can be checked on the
    // next line. A disabled action does nothing when triggered.
    void trigger(int id) const { frame()->Action(id)->trigger(); }

    // Declared before m_run and therefore destroyed after it, so the dialogs still exist while the
    // editor goes down.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<EditorRun> m_run;
    // One folder for all slots of the class, removed at the end. Files of earlier slots are still
    // there, so a test that needs a missing file must use a name that no other slot writes.
    QTemporaryDir m_files;
};

// The order matters: the settings are emptied before the editor can read them, and the scripted
// dialogs exist before it starts, so that a question at startup is recorded too.
void EditorDocumentTest::init()
{
    g_home->ClearSettings();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_run = std::make_unique<EditorRun>(*g_home);
    QVERIFY(m_run->started);
    QVERIFY(QTest::qWaitForWindowExposed(frame()));
}

// Some slots have already called Quit() to look at what was stored, so Quit() must bear a second
// call. The dialogs go last, after the editor that may still ask them something.
void EditorDocumentTest::cleanup()
{
    if (m_run) m_run->Quit();
    m_run.reset();
    m_dialogs.reset();
}

void EditorDocumentTest::newProjectShowsDefaultsAndNavigatesOnce()
{
    QCOMPARE(doc()->GetTitle(), QStringLiteral("NewProject"));
    // The title is read from the native window, so it is the text the window system was really
    // given.
    QCOMPARE(frame()->windowHandle()->title(), QStringLiteral("NewProject - Glowpane"));
    QVERIFY(!doc()->IsModified());
    // The colour is stored with red in the low byte, so 0x770000 is a dark blue, the QColor(0, 0,
    // 0x77) compared below.
    QCOMPARE(record().backgroundColour, 0x770000u);
    QCOMPARE(record().textColour, 0xFFFFFFu);
    QCOMPARE(QByteArray(record().name), QByteArray("Glowpane"));
    QCOMPARE(view()->NavigationCount(), 1);
    QVERIFY(QFile::exists(view()->PagePath()));
    // The editor's own scratch folder in the private temporary folder: two editors never share it.
    QCOMPARE(view()->PagePath(), CGlowpaneApp::PreviewFolder() + QStringLiteral("/Glowpane.htm"));
    // The dot after the process number belongs to the test: without it process 12 would also match
    // a folder of process 123.
    QVERIFY(view()->PagePath().contains(QStringLiteral("/Glowpane/") + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('.')));
    QVERIFY(WaitForPreview(view()));
    // The page shows the dark blue background (the strip covers only the bottom).
    const QImage shot = GrabScreen(view());
    QCOMPARE(shot.pixelColor(5, 5), QColor(0, 0, 0x77));
}

void EditorDocumentTest::unchangedPositionLeavesDocumentAlone()
{
    // Starting the editor has already rebuilt the page, so the tests compare with a noted count
    // and not with zero.
    const int rebuilds = view()->RebuildCount();
    // Both commands choose what a new project already has. A command must compare before it
    // commits, or a mere click would bring up the question about saving.
    trigger(cmd::kPositionFull);
    trigger(cmd::kTextTop);
    QVERIFY(!doc()->IsModified());
    QCOMPARE(view()->RebuildCount(), rebuilds);
}

void EditorDocumentTest::positionChangeCommitsAndOnlyRefreshes()
{
    QVERIFY(WaitForPreview(view()));
    const int rebuilds = view()->RebuildCount();
    // The position commands are numbered in the order of the position values, so the first id plus
    // a position gives its command. Inserting an id between them would break this sum.
    trigger(cmd::kPositionFull + kPositionBottomRight);
    // The cast is needed because QCOMPARE takes only operands of the same type.
    QCOMPARE(record().position, std::int32_t(kPositionBottomRight));
    QVERIFY(doc()->IsModified());
    QCOMPARE(view()->RebuildCount(), rebuilds + 1);
    trigger(cmd::kTextBottom);
    QCOMPARE(record().textPosition, std::int32_t(kTextBottom));
    // Later edits reload the same page: one navigation for the whole run.
    QCOMPARE(view()->NavigationCount(), 1);
    // The first page was a navigation and the two edits are refreshes. With rebuilds at 1 when the
    // slot started, that makes 2 refreshes, which is 1 + 1.
    QCOMPARE(view()->RefreshCount(), rebuilds + 1);
    QVERIFY(WaitForPreview(view()));
    // Runs the update rules at once, so the check marks below reflect the record. Exactly one
    // entry of each group may be checked, so the former choice is tested too.
    frame()->UpdateCommandUI();
    QVERIFY(frame()->Action(cmd::kPositionFull + kPositionBottomRight)->isChecked());
    QVERIFY(!frame()->Action(cmd::kPositionFull)->isChecked());
    QVERIFY(frame()->Action(cmd::kTextBottom)->isChecked());
    QVERIFY(!frame()->Action(cmd::kTextTop)->isChecked());
}

void EditorDocumentTest::editsKeepingTheMovieShowInPlace()
{
    // The movie has to be running before the edit; otherwise there would be nothing to move in
    // place.
    QVERIFY(WaitForPreview(view()));
    CWebBrowser2* browser = view()->Browser();
    const int reloads = browser->ReloadCount();
    const int inPlace = browser->InPlaceCount();
    // The running movie moves into the top-left quarter without a reload.
    trigger(cmd::kPositionFull + kPositionTopLeft);
    QVERIFY(WaitForPreview(view()));
    QCOMPARE(browser->InPlaceCount(), inPlace + 1);
    QCOMPARE(browser->ReloadCount(), reloads);
    const QImage shot = GrabScreen(view());
    // The two points lie in the top-right and bottom-left quarters, at 600, 150 and 200, 450 for a
    // picture of 800 by 600. Both must show the background once the movie fills only the top-left
    // quarter.
    QCOMPARE(shot.pixelColor(shot.width() * 3 / 4, shot.height() / 4), QColor(0, 0, 0x77));
    QCOMPARE(shot.pixelColor(shot.width() / 4, shot.height() * 3 / 4), QColor(0, 0, 0x77));

    // Another movie restarts the page.
    const QString movie = m_files.path() + QStringLiteral("/white.swf");
    QFile file(movie);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromHex("465753061e000000" "7800055f00000fa00000" "0c0100" "4302ffffff" "4000" "0000"));
    // Closing writes the buffered bytes to disk, which has to happen before the load command reads
    // the file.
    file.close();
    m_dialogs->openAnswers << movie;
    trigger(cmd::kLoadFlash);
    QVERIFY(WaitForPreview(view()));
    QCOMPARE(browser->ReloadCount(), reloads + 1);
    // The count stays at the one move from above, so an edit is shown either in place or by a
    // reload, never by both. Even the reload is no new navigation.
    QCOMPARE(browser->InPlaceCount(), inPlace + 1);
    QCOMPARE(view()->NavigationCount(), 1);
}

void EditorDocumentTest::customPositionOkCommitsCancelKeepsPosition()
{
    const int rebuilds = view()->RebuildCount();
    // A null answer cancels the dialog, while its title is still recorded.
    m_dialogs->dialogAnswers.append(nullptr);  // Cancel
    trigger(cmd::kPositionCustom);
    QCOMPARE(m_dialogs->dialogTitles.value(0), QStringLiteral("Custom Flash Position"));
    QCOMPARE(record().position, std::int32_t(kPositionFullScreen));
    QVERIFY(!doc()->IsModified());
    QCOMPARE(view()->RebuildCount(), rebuilds);

    m_dialogs->dialogAnswers.append([](QDialog& dialog) {
        auto* left = dialog.findChild<QLineEdit*>(QStringLiteral("1009"));
        // Returning false cancels the dialog, so a wrong proposal shows up below as a position
        // that never became custom.
        if (left->text() != QStringLiteral("0")) return false;  // proposes the record's texts
        left->setText(QStringLiteral("10%"));
        dialog.findChild<QLineEdit*>(QStringLiteral("1011"))->setText(QStringLiteral("120"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("IDOK")), Qt::LeftButton);
        return true;
    });
    trigger(cmd::kPositionCustom);
    QCOMPARE(record().position, std::int32_t(kPositionCustom));
    QCOMPARE(FieldQString(record().customLeft), QStringLiteral("10%"));
    QCOMPARE(FieldQString(record().customWidth), QStringLiteral("120"));
    // The height was not touched in the dialog; its proposed text is committed along with the
    // edited ones.
    QCOMPARE(FieldQString(record().customHeight), QStringLiteral("100%"));
    QVERIFY(doc()->IsModified());
    // Position and texts are committed together: one rebuild, not one for each changed field.
    QCOMPARE(view()->RebuildCount(), rebuilds + 1);
}

void EditorDocumentTest::backgroundColorDropsPictureAndChecksFollow()
{
    // The picture has a single colour, so one pixel of the screen is enough to recognise it,
    // however it is placed.
    const QString picture = WriteSolidPng(m_files.path(), QStringLiteral("red.png"), Qt::red);
    m_dialogs->openAnswers << picture;
    trigger(cmd::kBackgroundPicture);
    const FileDialogRequest request = m_dialogs->openRequests.value(0);
    QCOMPARE(request.title, QStringLiteral("Load Background Picture"));
    QCOMPARE(request.filter, QStringLiteral("Picture Files (*.gif *.jpg *.jpeg *.png *.bmp);;All Files (*)"));
    QVERIFY(record().backgroundSize > 0);
    frame()->UpdateCommandUI();
    QVERIFY(frame()->Action(cmd::kBackgroundPicture)->isChecked());
    QVERIFY(!frame()->Action(cmd::kBackgroundColor)->isChecked());
    QVERIFY(WaitForPreview(view()));
    QCOMPARE(GrabScreen(view()).pixelColor(20, 20), QColor(Qt::red));

    // Cleared so that the flag checked below can only come from the colour command.
    doc()->SetModifiedFlag(false);
    const int rebuilds = view()->RebuildCount();
    // With the colour unchanged, dropping the picture is the only change left, and it must still
    // count as one and rebuild the page.
    m_dialogs->colourAnswers << ColorFromRef(record().backgroundColour);  // the same colour
    trigger(cmd::kBackgroundColor);
    QCOMPARE(m_dialogs->colourRequests.value(0), QColor(0, 0, 0x77));
    QCOMPARE(record().backgroundSize, 0);
    QVERIFY(!doc()->Project().HasBackgroundPicture());
    // The extension stays behind when the picture goes. Whether there is a picture must be judged
    // by backgroundSize, as HasBackgroundPicture shows, and not by this field.
    QCOMPARE(QByteArray(record().backgroundExtension), QByteArray(".png"));
    QVERIFY(doc()->IsModified());
    QCOMPARE(view()->RebuildCount(), rebuilds + 1);
    frame()->UpdateCommandUI();
    QVERIFY(frame()->Action(cmd::kBackgroundColor)->isChecked());
    QVERIFY(!frame()->Action(cmd::kBackgroundPicture)->isChecked());

    // Cancel changes nothing.
    doc()->SetModifiedFlag(false);
    // No colour answer is queued any more, so the colour dialog counts as cancelled.
    trigger(cmd::kBackgroundColor);
    QVERIFY(!doc()->IsModified());
}

void EditorDocumentTest::removeFlashWithoutMovieStillMarksModified()
{
    // Takes away whatever movie the project started with, so that the second removal below meets
    // an empty project.
    trigger(cmd::kRemoveFlash);
    QCOMPARE(record().movieSize, 0);
    doc()->SetModifiedFlag(false);
    const int rebuilds = view()->RebuildCount();
    trigger(cmd::kRemoveFlash);
    QVERIFY(doc()->IsModified());
    // Unlike the position commands, this one does not compare first: removing nothing still marks
    // the document and rebuilds the page.
    QCOMPARE(view()->RebuildCount(), rebuilds + 1);

    // A movie that cannot be read changes nothing, and the person is told why.
    doc()->SetModifiedFlag(false);
    // The comparison at the end takes the whole list, so messages from before must not be in it.
    m_dialogs->messages.clear();
    m_dialogs->openAnswers << m_files.path() + QStringLiteral("/missing.swf");
    trigger(cmd::kLoadFlash);
    QCOMPARE(m_dialogs->openRequests.value(0).title, QStringLiteral("Load Flash File"));
    QCOMPARE(m_dialogs->openRequests.value(0).filter, QStringLiteral("Flash Files (*.swf);;All Files (*)"));
    QVERIFY(!doc()->IsModified());
    // Still the count after the removal: the failed load caused no rebuild.
    QCOMPARE(view()->RebuildCount(), rebuilds + 1);
    QCOMPARE(m_dialogs->messages,
             QStringList{QStringLiteral("Cannot load the Flash file \"missing.swf\": No such file or directory.")});
}

void EditorDocumentTest::textAndFontCommit()
{
    m_dialogs->dialogAnswers.append([](QDialog& dialog) {
        auto* edit = dialog.findChild<QPlainTextEdit*>(QStringLiteral("1009"));
        edit->setPlainText(QStringLiteral("Happy\nHolidays"));
        // The caption dialog takes Return without Ctrl as OK, so this key closes it.
        QTest::keyClick(edit, Qt::Key_Return);
        return true;
    });
    trigger(cmd::kText);
    // The edit holds a single line feed; the record stores CR LF.
    QCOMPARE(QByteArray(record().caption), QByteArray("Happy\r\nHolidays"));
    QVERIFY(doc()->IsModified());

    doc()->SetModifiedFlag(false);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    font.setBold(true);
    // The font dialog answers with font and colour together, and one command commits both.
    m_dialogs->fontAnswers.append({font, QColor(0x11, 0x22, 0x33)});
    trigger(cmd::kFont);
    // 20 pixels become -20, bold becomes weight 700, and the colour 11 22 33 is stored backwards
    // as 0x332211.
    QCOMPARE(record().font.height, -20);
    QCOMPARE(record().font.weight, 700);
    QCOMPARE(QByteArray(record().font.faceName), QByteArray("DejaVu Sans"));
    QCOMPARE(record().textColour, 0x332211u);
    QVERIFY(doc()->IsModified());
}

// Activate Screensaver asks the idle delay first: Cancel installs nothing; OK keeps the delay,
// installs the screensaver, starts the idle watcher (no XScreenSaver daemon here) and says so.
void EditorDocumentTest::activateScreensaverAsksTheIdleDelay()
{
    qunsetenv("XDG_CURRENT_DESKTOP");  // no desktop's own delay to propose: ten minutes
    const QString saver = QString::fromStdString(GetEnvironment().GetSystemFolder()) + QStringLiteral("/Glowpane.scr");
    // An earlier run may have left the file. It has to be gone, so that its absence after Cancel
    // and its presence after OK prove something.
    QFile::remove(saver);
    // No answer is queued, so the delay dialog is cancelled although its title is recorded.
    trigger(cmd::kActivateScreensaver);
    QCOMPARE(m_dialogs->dialogTitles.value(0), QStringLiteral("Activate Screensaver"));
    QVERIFY(!QFileInfo::exists(saver));

    // The lambda runs inside trigger(), so it may write to this local variable, which is read
    // after the command has returned.
    int proposed = 0;
    m_dialogs->dialogAnswers << [&proposed](QDialog& dialog) {
        auto* minutes = dialog.findChild<QSpinBox*>(QStringLiteral("IdleMinutes"));
        proposed = minutes->value();
        minutes->setValue(3);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("IDOK")), Qt::LeftButton);
        return true;
    };
    trigger(cmd::kActivateScreensaver);
    QCOMPARE(proposed, 10);
    // The dialog works in minutes and the stored delay is in seconds: 3 * 60 = 180.
    QCOMPARE(CIdleDelay::StoredDelay(), 180);
    QVERIFY(QFileInfo(saver).isExecutable());
    // The launcher that notes started programs exists only in the test environment, so the general
    // interface has to be cast down to it.
    auto* env = dynamic_cast<TestEnvironment*>(&GetEnvironment());
    QVERIFY(env);
    QVERIFY(env->m_launcher.started.contains(CIdleWatcherRegistration::ProgramPath()));
    QCOMPARE(frame()->statusBar()->currentMessage(),
             QStringLiteral("Glowpane's idle watcher starts the screensaver after 3 min idle"));
    QVERIFY(m_dialogs->messages.isEmpty());
}

void EditorDocumentTest::exportCommandsLeaveModifiedFlag()
{
    const int rebuilds = view()->RebuildCount();
    m_dialogs->messages.clear();
    trigger(cmd::kActivateWallpaper);
    QVERIFY(!doc()->IsModified());
    const QString page = QString::fromStdString(GetEnvironment().GetWindowsFolder()) + QStringLiteral("/Web/Wallpaper/Glowpane.htm");
    // The size of a missing file is 0, so this covers both a page that was not written and an
    // empty one.
    QVERIFY2(QFileInfo(page).size() > 0, qPrintable(page));
    QVERIFY(QFileInfo(page).dir().exists(QStringLiteral("Glowpane.swf")));

    const QString saver = m_files.path() + QStringLiteral("/Out.scr");
    m_dialogs->saveAnswers << saver;
    trigger(cmd::kCreateScreensaver);
    QVERIFY(!doc()->IsModified());
    QVERIFY(QFileInfo(saver).isExecutable());
    {
        // The block closes the package before the test goes on. The screensaver is a program that
        // can also be opened as a package, here with exactly one entry.
        CSelfExe package;
        QVERIFY(package.Open(QFile::encodeName(saver).toStdString(), false));
        QCOMPARE(package.GetEntryCount(), 1u);
    }
    // The only message says where the screensaver went.
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY2(m_dialogs->messages[0].startsWith(QStringLiteral("The screensaver was created:\n") + saver),
             qPrintable(m_dialogs->messages[0]));
    m_dialogs->messages.clear();
    // Exporting reads the project and changes nothing in it, so neither the activation nor the
    // build may rebuild the preview.
    QCOMPARE(view()->RebuildCount(), rebuilds);

    // A build that fails says why and changes nothing.
    m_dialogs->saveAnswers << m_files.path() + QStringLiteral("/missing/Out.scr");
    trigger(cmd::kCreateScreensaver);
    QCOMPARE(m_dialogs->messages,
             QStringList{QStringLiteral("Cannot create the screensaver \"Out.scr\": No such file or directory.")});
    QVERIFY(!doc()->IsModified());
}

void EditorDocumentTest::exportDialogsProposeTitle()
{
    // No save answer is queued: the command is cancelled, but what it proposed can still be read
    // from the recorded request.
    trigger(cmd::kCreateScreensaver);
    FileDialogRequest request = m_dialogs->saveRequests.value(0);
    QCOMPARE(request.fileName, QStringLiteral("NewProject"));
    QCOMPARE(request.title, QStringLiteral("Create Screensaver"));
    QCOMPARE(request.defaultSuffix, QStringLiteral("scr"));
    QCOMPARE(request.filter, QStringLiteral("Screensaver file (*.scr);;All Files (*)"));

    // Saved as Holiday.glw: both export dialogs propose Holiday.
    m_dialogs->saveAnswers << m_files.path() + QStringLiteral("/Holiday.glw");
    trigger(cmd::kFileSaveAs);
    QCOMPARE(doc()->GetTitle(), QStringLiteral("Holiday.glw"));
    trigger(cmd::kCreateScreensaver);
    // The document's title now carries .glw, and the proposal must drop it, or the output would be
    // named Holiday.glw.scr.
    QCOMPARE(m_dialogs->saveRequests.last().fileName, QStringLiteral("Holiday"));
    // The installer command asks for its information first, and only OK there leads on to the save
    // dialog whose request is checked below.
    m_dialogs->dialogAnswers.append([](QDialog& dialog) {
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("IDOK")), Qt::LeftButton);
        return true;
    });
    trigger(cmd::kCreateInstaller);
    request = m_dialogs->saveRequests.last();
    QCOMPARE(request.fileName, QStringLiteral("Holiday"));
    QCOMPARE(request.title, QStringLiteral("Create Installer"));
    QCOMPARE(request.defaultSuffix, QStringLiteral("run"));
    QCOMPARE(request.filter, QStringLiteral("Installer (*.run);;All Files (*)"));
}

void EditorDocumentTest::createInstallerFirstUseProposesDefaults()
{
    // Lives outside the lambda, because the dialog is gone when the values are compared.
    InstallerAnswer seen;
    m_dialogs->dialogAnswers.append([&seen](QDialog& dialog) {
        seen = ReadInstallerDialog(dialog);
        // Every value differs from the default, so the second dialog below can show which of them
        // were remembered.
        InstallerAnswer answer;
        answer.name = QStringLiteral("Sunset");
        answer.additional = QStringLiteral("Evening colours");
        answer.folder = QStringLiteral("/opt/sunset");
        answer.copyright = QStringLiteral("(c) Ann");
        answer.useWindows = true;
        answer.wallpaper = kComponentUnchecked;
        answer.screensaver = kComponentHidden;
        FillInstallerDialog(dialog, answer);
        return true;
    });
    trigger(cmd::kCreateInstaller);
    QCOMPARE(m_dialogs->dialogTitles.value(0), QStringLiteral("Specify information for installer"));
    QCOMPARE(seen.name, QStringLiteral("Glowpane"));
    QCOMPARE(seen.additional, QString());
    // The data folder below the home folder, written so that an installer finds its own user's.
    QVERIFY(
        QString::fromStdString(GetEnvironment().GetWindowsFolder()).startsWith(QDir::homePath() + QLatin1Char('/')));
    // The folder is proposed relative to the home folder, so it starts with ~/ and does not carry
    // this user's path into the installer.
    QCOMPARE(seen.folder, CGlowpaneDoc::HomeRelative(QString::fromStdString(GetEnvironment().GetWindowsFolder())));
    QVERIFY(seen.folder.startsWith(QStringLiteral("~/")));
    QCOMPARE(seen.copyright, QStringLiteral("Created by <Your name>"));
    QCOMPARE(seen.wallpaper, int(kComponentEnabled));
    QCOMPARE(seen.screensaver, int(kComponentEnabled));
    QVERIFY(!seen.useWindows);

    // A new project proposes what was entered, except the name.
    m_dialogs->saveChangesAnswers << IDialogProvider::No;
    trigger(cmd::kFileNew);
    m_dialogs->dialogAnswers.append([&seen](QDialog& dialog) {
        seen = ReadInstallerDialog(dialog);
        // False cancels the dialog: this time it is only read.
        return false;
    });
    trigger(cmd::kCreateInstaller);
    QCOMPARE(seen.name, QStringLiteral("Glowpane"));
    QCOMPARE(seen.additional, QStringLiteral("Evening colours"));
    QCOMPARE(seen.folder, QStringLiteral("/opt/sunset"));
    QCOMPARE(seen.copyright, QStringLiteral("(c) Ann"));
    QVERIFY(seen.useWindows);
    QCOMPARE(seen.wallpaper, int(kComponentUnchecked));
    QCOMPARE(seen.screensaver, int(kComponentHidden));
    QVERIFY(!doc()->IsModified());  // cancelled: nothing changed

    // The defaults outlive the run.
    m_run->Quit();
    // A new environment on the same application folder finds the settings that the ended editor
    // wrote.
    EditorEnvironment env(std::make_unique<TestEnvironment>(g_home->AppFolder()));
    EditorSettings stored;
    stored.Read();
    QCOMPARE(FieldQString(stored.defaults.installationFolder), QStringLiteral("/opt/sunset"));
    QCOMPARE(stored.defaults.screensaverState, std::int32_t(kComponentHidden));
}

void EditorDocumentTest::createInstallerCancelInSaveDialogKeepsInformation()
{
    m_dialogs->dialogAnswers.append([](QDialog& dialog) {
        // Starts from what the dialog proposes and changes two fields, so the others go back as
        // they came.
        InstallerAnswer answer = ReadInstallerDialog(dialog);
        answer.name = QStringLiteral("Aurora");
        answer.additional = QStringLiteral("North");
        FillInstallerDialog(dialog, answer);
        return true;
    });
    const int rebuilds = view()->RebuildCount();
    trigger(cmd::kCreateInstaller);  // no save answer: the save dialog is cancelled
    QCOMPARE(m_dialogs->saveRequests.size(), 1);
    QCOMPARE(record().installerInfoSet, 1);
    QCOMPARE(FieldQString(record().installerName), QStringLiteral("Aurora"));
    QCOMPARE(FieldQString(record().additionalInfo), QStringLiteral("North"));
    // OK writes the information to two places, the project's record and the defaults for later
    // projects. Cancelling the save dialog afterwards takes back neither.
    QCOMPARE(FieldQString(m_run->app()->m_settings.defaults.additionalInfo), QStringLiteral("North"));
    QVERIFY(doc()->IsModified());
    QCOMPARE(view()->RebuildCount(), rebuilds);  // the page does not show these fields
    // The folder is shared by all slots, so this also relies on no other slot leaving an installer
    // in it.
    QVERIFY(QDir(m_files.path()).entryList({QStringLiteral("*.run")}, QDir::Files).isEmpty());
}

void EditorDocumentTest::createInstallerProjectOwnValues()
{
    // The defaults and the record get different texts, so the dialog shows which of them won.
    SetFieldTextCut(m_run->app()->m_settings.defaults.additionalInfo, QStringLiteral("from settings"));
    // This flag makes the dialog take the project's own values and not the defaults.
    record().installerInfoSet = 1;
    SetFieldTextCut(record().installerName, QStringLiteral("Own"));
    SetFieldTextCut(record().additionalInfo, QStringLiteral("from project"));
    SetFieldTextCut(record().installationFolder, QStringLiteral(""));
    InstallerAnswer seen;
    m_dialogs->dialogAnswers.append([&seen](QDialog& dialog) {
        seen = ReadInstallerDialog(dialog);
        return false;
    });
    trigger(cmd::kCreateInstaller);
    QCOMPARE(seen.name, QStringLiteral("Own"));
    QCOMPARE(seen.additional, QStringLiteral("from project"));
    // The folder falls back to the home-relative data folder, while the name and the additional
    // information come from the record.
    QCOMPARE(seen.folder, CGlowpaneDoc::HomeRelative(QString::fromStdString(GetEnvironment().GetWindowsFolder())));
    // The record was filled directly and the dialog was cancelled, so nothing has set the flag.
    QVERIFY(!doc()->IsModified());
}

// Each row names a drop-down button, the title of the menu it must open and that menu's first
// command. Title and first command together tell a wrong menu from the right one.
void EditorDocumentTest::dropDownFaceAndArrowOpenSubmenu_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("menuTitle");
    QTest::addColumn<int>("firstItem");
    QTest::newRow("Position") << cmd::kDropPosition << QStringLiteral("&Position") << cmd::kPositionFull;
    QTest::newRow("Background") << cmd::kDropBackground << QStringLiteral("&Background") << cmd::kBackgroundColor;
    QTest::newRow("Text Position") << cmd::kDropTextPosition << QStringLiteral("Text Position") << cmd::kTextTop;
    QTest::newRow("Export") << cmd::kDropExport << QStringLiteral("&Export") << cmd::kActivateWallpaper;
}

void EditorDocumentTest::dropDownFaceAndArrowOpenSubmenu()
{
    QFETCH(int, id);
    QFETCH(QString, menuTitle);
    QFETCH(int, firstItem);
    CDropDownButton* button = frame()->DropDownButton(id);
    QVERIFY(button);
    QMenu* expected = frame()->DropDownMenu(id);
    QCOMPARE(expected->title(), menuTitle);
    // Compares the action objects themselves: the menu has to use the frame's own action, so that
    // check marks and greying apply there too.
    QCOMPARE(expected->actions().first(), frame()->Action(firstItem));
    QVERIFY(!button->ArrowRect().isEmpty());  // the arrow is its own part of the button

    for (const bool onArrow : {false, true}) {
        const QRect arrow = button->ArrowRect();
        // The face is hit halfway between the left edge and the arrow: with the arrow starting at
        // 40 the click is at x = 20.
        const QPoint at = onArrow ? arrow.center() : QPoint(arrow.left() / 2, button->height() / 2);
        QTest::mouseClick(button, Qt::LeftButton, {}, at);
        QTRY_VERIFY(VisibleMenu() == expected);
        // The menu opens at the button's lower left corner, whichever part was clicked.
        QCOMPARE(expected->pos(), button->mapToGlobal(QPoint(0, button->height())));
        expected->close();
        // The next round must not find this menu still open and take it for its own result.
        QTRY_VERIFY(!VisibleMenu());
    }
}

void EditorDocumentTest::rightClickInPreviewShowsNoMenu()
{
    // The first round looks at the starting project and the second at the page that New has built,
    // which must suppress the menu as well.
    for (int round = 0; round < 2; ++round) {
        QVERIFY(WaitForPreview(view()));
        // The engine creates its inner window some time after the page is ready, so it is waited
        // for and not just checked.
        QTRY_VERIFY(view()->Browser()->InnerWindow());
        // The view has to be attached to the current inner window; one taken over before the page
        // changed would miss the click.
        QTRY_COMPARE(view()->InputWindow().GetSafeHwnd(), view()->Browser()->InnerWindow());
        QTest::qWait(300);
        const QPoint centre = view()->mapToGlobal(view()->rect().center());
        // The click has to come from the X server, because the engine's window is not a widget
        // that QTest could send it to. Button 3 is the right one.
        QVERIFY(XdoTool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
                         QStringLiteral("click"), QStringLiteral("3")}));
        // The absence of a menu cannot be waited for with a condition, so a menu gets a fixed time
        // to appear before the check.
        QTest::qWait(700);
        QVERIFY(!VisibleMenu());
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(frame()->isVisible());
        // Also after New.
        m_dialogs->saveChangesAnswers << IDialogProvider::No;
        trigger(cmd::kFileNew);
    }
}

void EditorDocumentTest::taskbarStripScalesWithView()
{
    // The strip is 30 pixels high when the view is as high as the screen, and shrinks with it: 30
    // * 400 / 800 = 15, while 30 * 399 / 800 = 14.96 gives 14.
    QCOMPARE(CGlowpaneView::TaskbarHeight(800, 800), 30);
    QCOMPARE(CGlowpaneView::TaskbarHeight(400, 800), 15);
    QCOMPARE(CGlowpaneView::TaskbarHeight(399, 800), 14);  // truncated
    frame()->resize(600, 500);
    // The new size arrives through window system events after resize() has returned, so the height
    // is polled.
    QTRY_COMPARE(view()->TaskbarStrip()->height(),
                 CGlowpaneView::TaskbarHeight(view()->height(), QGuiApplication::primaryScreen()->geometry().height()));
    QCOMPARE(view()->TaskbarStrip()->geometry().bottom(), view()->rect().bottom());
    QCOMPARE(view()->TaskbarStrip()->width(), view()->width());
    // The browser fills the whole view and the strip lies on top of its lower edge; it takes no
    // height away from the page.
    QCOMPARE(view()->Browser()->geometry(), view()->rect());
}

void EditorDocumentTest::taskbarPiecesKeepProportion()
{
    const QSize end(100, 30);
    // Height 15 is half of the pieces' 30, so each end shrinks from 100 to 50. The right one
    // starts at 600 - 50 = 550, and 500 remain for the middle.
    CTaskbarBanner::Layout layout = CTaskbarBanner::Compute(QSize(600, 15), end, end);
    QCOMPARE(layout.left, QRect(0, 0, 50, 15));
    QCOMPARE(layout.right, QRect(550, 0, 50, 15));
    QCOMPARE(layout.middle, QRect(50, 0, 500, 15));
    layout = CTaskbarBanner::Compute(QSize(1000, 30), end, end);
    QCOMPARE(layout.left.width(), 100);  // only the middle stretches
    // 1000 - 2 * 100 = 800.
    QCOMPARE(layout.middle.width(), 800);
    layout = CTaskbarBanner::Compute(QSize(40, 30), end, end);  // narrower than the ends
    // The two ends need 200 of only 40 pixels; the middle must stop at zero and not become
    // negative.
    QCOMPARE(layout.middle.width(), 0);
}

void EditorDocumentTest::menusHaveTheirTextsAndKeys()
{
    // Makes one line for each entry: the text, then a tab and the shortcut if there is one. A
    // separator becomes "-", so the order and the grouping are compared in one go.
    const auto texts = [](const QMenu* menu) {
        QStringList list;
        for (QAction* action : menu->actions()) {
            QString text = action->isSeparator() ? QStringLiteral("-") : action->text();
            if (!action->shortcut().isEmpty()) text += QLatin1Char('\t') + action->shortcut().toString();
            list << text;
        }
        return list;
    };
    const QList<QAction*> top = frame()->menuBar()->actions();
    QCOMPARE(top.size(), 4);
    QCOMPARE(top[0]->text(), QStringLiteral("&File"));
    // Only the first seven entries are fixed; the recent files that follow depend on what has been
    // opened.
    QStringList file = texts(top[0]->menu()).mid(0, 7);
    QCOMPARE(file, (QStringList{"&New\tCtrl+N", "&Open...\tCtrl+O", "&Save\tCtrl+S", "Save &As...", "-",
                                "&Export", "-"}));
    QCOMPARE(texts(top[0]->menu()).last(), QStringLiteral("E&xit"));
    QCOMPARE(texts(frame()->DropDownMenu(cmd::kDropExport)),
             (QStringList{"Activate &Wallpaper\tCtrl+W", "Activate &Screensaver\tCtrl+E", "&Deactivate Wallpaper",
                          "Deac&tivate Screensaver", "Create Scre&ensaver...", "Create &Installer...\tCtrl+I", "-",
                          "Pause the Desktop on &Battery"}));
    QCOMPARE(
        texts(top[1]->menu()),
        (QStringList{"&Undo\tCtrl+Z", "&Redo\tCtrl+Shift+Z", "-", "&Flash File", "&Position", "&Background", "&Text"}));
    // Separators count as entries, so Flash File has index 3 and Text, further below, index 6.
    QCOMPARE(texts(top[1]->menu()->actions()[3]->menu()),
             (QStringList{"Load &Flash File...\tCtrl+L", "&Remove Flash File\tCtrl+R"}));
    QCOMPARE(texts(frame()->DropDownMenu(cmd::kDropPosition)),
             (QStringList{"&Full Screen", "Top Left", "Top Center", "Top Right", "Center Left", "Center",
                          "Center Right", "Bottom Left", "Bottom Center", "Bottom Right", "-", "C&ustom..."}));
    QCOMPARE(texts(frame()->DropDownMenu(cmd::kDropBackground)),
             (QStringList{"Background &Color\tCtrl+C", "Background &Picture...\tCtrl+P"}));
    QCOMPARE(texts(top[1]->menu()->actions()[6]->menu()),
             (QStringList{"Text...\tCtrl+A", "Text Position", "Font...\tCtrl+F"}));
    QCOMPARE(texts(top[2]->menu()), (QStringList{"&Toolbar", "&Status Bar"}));
    QCOMPARE(texts(top[3]->menu()), (QStringList{"&Help\tF1", "Web Site", "-", "&About Glowpane..."}));

    // The recent-file list: one grey entry until a file is used.
    emit top[0]->menu()->aboutToShow();
    // The list is brought up to date when the File menu is about to open, so the signal is emitted
    // by hand in place of opening the menu.
    QVERIFY(frame()->Action(cmd::kFileMru1)->isVisible());
    QVERIFY(!frame()->Action(cmd::kFileMru1)->isEnabled());
    QCOMPARE(frame()->Action(cmd::kFileMru1)->text(), QStringLiteral("Recent File"));

    // The toolbar: eleven buttons in their order, three separators.
    QList<int> ids;
    int separators = 0;
    for (QAction* action : frame()->ToolBar()->actions()) {
        if (action->isSeparator()) { ++separators; continue; }
        QWidget* widget = frame()->ToolBar()->widgetForAction(action);
        auto* dropDown = qobject_cast<CDropDownButton*>(widget);
        // A drop-down button carries its command id itself; for a plain button the id is kept in
        // the action's data.
        ids << (dropDown ? dropDown->CommandId() : action->data().toInt());
    }
    QCOMPARE(ids, (QList<int>{cmd::kFileNew, cmd::kFileOpen, cmd::kFileSave, cmd::kLoadFlash, cmd::kDropPosition,
                              cmd::kDropBackground, cmd::kText, cmd::kDropTextPosition, cmd::kFont,
                              cmd::kDropExport, cmd::kHelpIndex}));
    QCOMPARE(separators, 3);
    QCOMPARE(frame()->ToolBar()->iconSize(), QSize(32, 32));
}

// Export › Deactivate Wallpaper and Deactivate Screensaver: greyed while nothing is active, and
// they take back exactly what the Activate commands did.
void EditorDocumentTest::deactivateCommandsTakeBackActivation()
{
    m_dialogs->messages.clear();
    // Earlier slots may have activated both, and init() clears only the settings, so what they
    // left is taken back first.
    trigger(cmd::kDeactivateWallpaper);
    trigger(cmd::kDeactivateScreensaver);
    const QString config = QDir::homePath() + QStringLiteral("/.xscreensaver");
    // A user's own settings, with values of their own, so that the restored file can be told from
    // a freshly written one.
    const QByteArray users = "timeout:\t0:07:00\nmode:\t\tblank\nselected:\t-1\n";
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(users);
    file.close();
    frame()->UpdateCommandUI();
    QVERIFY(!frame()->Action(cmd::kDeactivateWallpaper)->isEnabled());
    QVERIFY(!frame()->Action(cmd::kDeactivateScreensaver)->isEnabled());

    trigger(cmd::kActivateWallpaper);
    m_dialogs->dialogAnswers << [](QDialog& dialog) {  // the idle delay: as proposed
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("IDOK")), Qt::LeftButton);
        return true;
    };
    trigger(cmd::kActivateScreensaver);
    // No UpdateCommandUI() stands between: the Activate commands must refresh the greying
    // themselves.
    QVERIFY(frame()->Action(cmd::kDeactivateWallpaper)->isEnabled());
    QVERIFY(frame()->Action(cmd::kDeactivateScreensaver)->isEnabled());
    const QString autostart = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart/glowpane-desktop.desktop");
    const QString menuEntry = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications/glowpane-desktop.desktop");
    QVERIFY(QFileInfo::exists(autostart));
    QVERIFY(QFileInfo::exists(menuEntry));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Proves that activation did change the file; otherwise finding the old content later would
    // say nothing.
    QVERIFY(file.readAll() != users);
    file.close();

    trigger(cmd::kDeactivateScreensaver);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file must come back byte for byte, tabs and order included, and not just with equal
    // settings.
    QCOMPARE(file.readAll(), users);
    file.close();
    trigger(cmd::kDeactivateWallpaper);
    // Both entries have to go: one starts the desktop at login, the other stands in the
    // applications menu.
    QVERIFY(!QFileInfo::exists(autostart));
    QVERIFY(!QFileInfo::exists(menuEntry));
    QVERIFY(!frame()->Action(cmd::kDeactivateWallpaper)->isEnabled());
    QVERIFY(!frame()->Action(cmd::kDeactivateScreensaver)->isEnabled());
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.join(QLatin1Char('\n'))));
}

// Export › Pause the Desktop on Battery: checked while the setting is on (the default), and each
// trigger turns the setting the running desktop reads.
void EditorDocumentTest::pauseOnBatteryTogglesTheSetting()
{
    QAction* action = frame()->Action(cmd::kPauseOnBattery);
    QVERIFY(action->isCheckable());
    frame()->UpdateCommandUI();
    // Each CSettingsStore() is a new object, so the check mark is compared with the stored setting
    // and not with a value the editor keeps.
    QCOMPARE(action->isChecked(), CSettingsStore().PauseOnBattery());
    const bool before = CSettingsStore().PauseOnBattery();
    trigger(cmd::kPauseOnBattery);
    QCOMPARE(CSettingsStore().PauseOnBattery(), !before);
    // The check mark has to follow the trigger at once, without a call to UpdateCommandUI().
    QCOMPARE(action->isChecked(), !before);
    // The second trigger tests the way back and also leaves the setting as it was found.
    trigger(cmd::kPauseOnBattery);
    QCOMPARE(CSettingsStore().PauseOnBattery(), before);
    QCOMPARE(action->isChecked(), before);
}

void EditorDocumentTest::promptsAndTooltips()
{
    // Every command of the string table that has an action shows its prompt and tooltip.
    int shown = 0;
    for (const CommandString& row : CommandStrings()) {
        const QAction* action = frame()->Action(row.id);
        if (!action)
            continue;
        ++shown;
        // A null prompt in the table stands for the web address, which is not a fixed text there.
        QCOMPARE(action->statusTip(), row.prompt ? QString::fromLatin1(row.prompt) : CGlowpaneApp::WebAddress());
        // An action without a tooltip of its own returns one made from its text, so rows with an
        // empty tooltip are not compared.
        if (*row.tooltip)
            QCOMPARE(action->toolTip(), QString::fromLatin1(row.tooltip));
    }
    // Rows without an action are skipped, so a lower bound is needed: without it a frame with no
    // actions at all would pass.
    QVERIFY2(shown >= 25, qPrintable(QString::number(shown)));
    QCOMPARE(frame()->Action(cmd::kPositionFull + 5)->statusTip(), QString());
    QCOMPARE(frame()->Action(cmd::kWebSite)->statusTip(), CGlowpaneApp::WebAddress());
    QVERIFY(CGlowpaneApp::WebAddress().endsWith(QStringLiteral("/GlowHelp.html")));

    // The message pane: "Ready" while idle, the prompt while a command is highlighted.
    QVERIFY(frame()->MessagePane()->isVisible());
    QCOMPARE(frame()->MessagePane()->text(), QStringLiteral("Ready"));
    // Sends the same status event as hovering over the menu entry, without opening the menu.
    frame()->Action(cmd::kLoadFlash)->showStatusText(frame());
    QCOMPARE(frame()->statusBar()->currentMessage(), QStringLiteral("Load Flash media file"));
    frame()->statusBar()->clearMessage();
    // A temporary message hides the status bar's normal widgets; once it is cleared, the pane must
    // be back.
    QVERIFY(frame()->MessagePane()->isVisible());
}

void EditorDocumentTest::acceleratorsRunCommands()
{
    frame()->activateWindow();
    // Shortcuts are only matched in the active window, so the keys would be lost before this.
    QVERIFY(QTest::qWaitForWindowActive(frame()));
    m_dialogs->openAnswers << QString();
    QTest::keyClick(frame(), Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(m_dialogs->openRequests.size(), 1);
    QTest::keyClick(frame(), Qt::Key_R, Qt::ControlModifier);
    // Removing the movie marks the document in any case, so the flag shows that Ctrl+R arrived.
    QVERIFY(doc()->IsModified());
    QTest::keyClick(frame(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(m_dialogs->dialogTitles.value(0), QStringLiteral("Specify text information"));
}

void EditorDocumentTest::saveOpenAndRecentFiles()
{
    // A position that no new project has, so it can be recognised when the file is read back.
    trigger(cmd::kPositionFull + kPositionCenter);
    const QString path = m_files.path() + QStringLiteral("/Beach.glw");
    m_dialogs->saveAnswers << path;
    trigger(cmd::kFileSave);  // no path yet: asks for one
    QCOMPARE(m_dialogs->saveRequests.value(0).fileName, QStringLiteral("NewProject.glw"));
    QCOMPARE(m_dialogs->saveRequests.value(0).filter, QStringLiteral("Glowpane Files (*.glw);;All Files (*)"));
    QVERIFY(QFile::exists(path));
    QVERIFY(!doc()->IsModified());
    QCOMPARE(frame()->windowHandle()->title(), QStringLiteral("Beach.glw - Glowpane"));
    QCOMPARE(m_run->app()->RecentFiles().Files(), QStringList{path});

    trigger(cmd::kFileSave);  // has a path: no dialog
    QCOMPARE(m_dialogs->saveRequests.size(), 1);

    m_dialogs->saveChangesAnswers << IDialogProvider::No;
    trigger(cmd::kFileNew);
    // Back at the default, so the centre position found further below can only have come from the
    // file.
    QCOMPARE(record().position, std::int32_t(kPositionFullScreen));
    // Opens the menu in name only: the signal makes the editor write the recent files into the
    // entries.
    emit frame()->menuBar()->actions()[0]->menu()->aboutToShow();
    QCOMPARE(frame()->Action(cmd::kFileMru1)->text(), QStringLiteral("&1 ") + path);
    trigger(cmd::kFileMru1);
    QCOMPARE(record().position, std::int32_t(kPositionCenter));
    QCOMPARE(doc()->GetTitle(), QStringLiteral("Beach.glw"));

    // A file that is not a project fails to open and leaves the recent list.
    const QString bogus = m_files.path() + QStringLiteral("/notes.glw");
    QFile file(bogus);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("just some notes");
    file.close();
    m_dialogs->openAnswers << bogus;
    trigger(cmd::kFileOpen);
    QCOMPARE(m_dialogs->openRequests.last().filter, QStringLiteral("Glowpane Files (*.glw);;All Files (*)"));
    // A failed open must leave the current project in place, so the bogus file is not allowed to
    // replace it halfway.
    QCOMPARE(doc()->GetTitle(), QStringLiteral("Beach.glw"));
    // Added by hand to make it the first entry. Choosing that entry fails as before, and the file
    // is then taken off the list, leaving only the real project.
    m_run->app()->RecentFiles().Add(bogus);
    trigger(cmd::kFileMru1);
    QCOMPARE(m_run->app()->RecentFiles().Files(), QStringList{path});

    // The list outlives the run.
    m_run->Quit();
    // A second list object reads what the ended editor stored, so nothing is taken from its
    // memory.
    CRecentFileList stored(4);
    stored.ReadList();
    QCOMPARE(stored.Files(), QStringList{path});
}

void EditorDocumentTest::newAsksBeforeDiscardingChanges()
{
    trigger(cmd::kPositionFull + kPositionTopLeft);
    m_dialogs->saveChangesAnswers << IDialogProvider::Cancel;
    trigger(cmd::kFileNew);
    QCOMPARE(m_dialogs->saveChangesQuestions, 1);
    // Cancel stops the whole command: the project and its modified flag stay as they were.
    QCOMPARE(record().position, std::int32_t(kPositionTopLeft));
    QVERIFY(doc()->IsModified());

    // Yes saves first; cancelling that save keeps the project.
    m_dialogs->saveChangesAnswers << IDialogProvider::Yes;
    // Yes leads to a save dialog for which no answer is queued. That cancelled save must cancel
    // New as well, or the changes would be lost.
    trigger(cmd::kFileNew);
    QCOMPARE(record().position, std::int32_t(kPositionTopLeft));

    m_dialogs->saveChangesAnswers << IDialogProvider::Yes;
    m_dialogs->saveAnswers << m_files.path() + QStringLiteral("/Kept.glw");
    trigger(cmd::kFileNew);
    QVERIFY(QFile::exists(m_files.path() + QStringLiteral("/Kept.glw")));
    // The save succeeded this time, so New goes on and the position is back at the default.
    QCOMPARE(record().position, std::int32_t(kPositionFullScreen));
    QCOMPARE(doc()->GetTitle(), QStringLiteral("NewProject"));
    QVERIFY(!doc()->IsModified());
}

void EditorDocumentTest::droppedFileOpens()
{
    trigger(cmd::kPositionFull + kPositionTopRight);
    const QString path = m_files.path() + QStringLiteral("/Dropped.glw");
    m_dialogs->saveAnswers << path;
    trigger(cmd::kFileSaveAs);
    m_dialogs->saveChangesAnswers << IDialogProvider::No;
    // Starts an empty project, so the title and position at the end can only come from the dropped
    // file.
    trigger(cmd::kFileNew);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame(), &enter);
    // A real drag delivers the drop only if the enter event was accepted, so this is checked on
    // its own and not just the drop.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent returns after the event has been handled, so the opened document can be checked at
    // once.
    QApplication::sendEvent(frame(), &drop);
    QCOMPARE(doc()->GetTitle(), QStringLiteral("Dropped.glw"));
    QCOMPARE(record().position, std::int32_t(kPositionTopRight));
}

void EditorDocumentTest::commandLineWithNonProjectEndsQuietly()
{
    // Ends the editor that init() started, because this slot starts its own with a command line.
    // cleanup() will call Quit() on it again.
    m_run->Quit();
    const QString notes = m_files.path() + QStringLiteral("/notes.txt");
    QFile file(notes);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a project");
    file.close();
    {
        EditorRun run(*g_home, {notes});
        QVERIFY(!run.started);
        QVERIFY(!run.app()->MainWindow()->isVisible());
        // The file exists but is no project: the editor gives up without a window and without a
        // message, unlike the missing file below.
        QVERIFY(m_dialogs->messages.isEmpty());
    }
    {
        // A file that cannot be opened at all gets a message naming it and why.
        EditorRun run(*g_home, {m_files.path() + QStringLiteral("/missing.glw")});
        QVERIFY(!run.started);
        // The list was empty after the first run, so its single entry belongs to this one.
        QCOMPARE(m_dialogs->messages,
                 QStringList{QStringLiteral("Cannot open \"missing.glw\": No such file or directory.")});
    }
}

void EditorDocumentTest::lockKeyIndicatorsFollowKeyboard()
{
    CKeyIndicators* indicators = frame()->Indicators();
    // Reads the current state first, so the test works whether Caps Lock is on or off at the
    // start.
    indicators->Update();
    const bool capsBefore = !indicators->Caps()->text().isEmpty();
    // The lock state belongs to the X server, so the key has to be pressed there; a key event sent
    // to a widget would not change it.
    QVERIFY(XdoTool({QStringLiteral("key"), QStringLiteral("Caps_Lock")}));
    QTRY_COMPARE(!indicators->Caps()->text().isEmpty(), !capsBefore);
    // The text is empty while the lock is off, so CAP can only be expected if this press switched
    // it on.
    if (!capsBefore) QCOMPARE(indicators->Caps()->text(), QStringLiteral("CAP"));
    // The second press tests the way back and leaves the keyboard as it was, since the state would
    // outlast this program.
    QVERIFY(XdoTool({QStringLiteral("key"), QStringLiteral("Caps_Lock")}));
    QTRY_COMPARE(!indicators->Caps()->text().isEmpty(), capsBefore);
}

EDITOR_TEST_MAIN(EditorDocumentTest)
#include "EditorDocumentTest.moc"
