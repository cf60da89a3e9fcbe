// EditorHabitsTest: what a person relies on — a refused Open or drop loses nothing, inputs are
// checked, undo and redo give back each state, long actions answer, Help always shows the guide.
#include "CCustomPositionDlg.h"
#include "CFontColorDialog.h"
#include "CGlowpaneDoc.h"
#include "CGlowpaneView.h"
#include "CHelpWindow.h"
#include "CMainFrame.h"
#include "CProcessLauncher.h"
#include "EditorCommands.h"
#include "EditorTestSupport.h"
#include "RecordFields.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QWebEngineView>
#include <QWindow>

#include <memory>

namespace {
// A file that can't be opened reads as an empty array, so it looks the same as an empty file. The
// tests that compare saved files therefore rely on the save having worked; one checks for more
// than 1000 bytes first.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly truncates, so a second call with the same path replaces the content instead of
// appending to it.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Dark pixels (text) in the left half of an image.
int TextPixels(const QImage& image)
{
    // A pixel counts as dark when its grey value is below 100 on the scale of 0 to 255: black text
    // counts, a light grey background of 240 does not. In an image 641 pixels wide the columns 0
    // to 319 are examined.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width() / 2; ++x)
            if (qGray(image.pixel(x, y)) < 100)
                ++count;
    return count;
}
}  // namespace

// Each test drives a complete editor in this process. QTest calls init before and cleanup after
// every test function, so each one starts with cleared settings, a fresh dialog script and a new
// run. A test queues its dialog answers first, then triggers a command by id or sends a drop or a
// key, and finally compares the record, the messages or the bytes of saved files.
class EditorHabitsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void refusedOpenLeavesDocumentAndFileAlone();
    void dropsDoWhatTheyMean();
    void textMovieAndWordWidthAreRefused();
    void undoAndRedoRestoreEachState();
    void activationAnswersInTheStatusBar();
    void installerBuiltIsSaid();
    void helpShowsTheGuideWithoutBrowser();
    void enterInFontDialogPressesOk();

private:
    // The accessors go through m_run and are usable only between init and cleanup. They look the
    // objects up on each call and keep no pointer from an earlier run.
    CMainFrame* frame() const { return m_run->app()->MainWindow(); }
    CGlowpaneDoc* doc() const { return m_run->app()->Document(); }
    ProjectRecord& record() const { return doc()->Project().Record(); }
    void trigger(int id) const { frame()->Action(id)->trigger(); }
    QString file(const QString& name) const { return m_files.path() + QLatin1Char('/') + name; }
    void drop(const QString& path) const
    {
        // sendEvent delivers synchronously, so the frame has handled the drop when this returns,
        // and the mime data can live on the stack. The enter event goes first, as in a real drag.
        // Nothing is returned: the tests judge a drop by the document and the messages.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame(), &enter);
        QDropEvent event(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame(), &event);
    }
    // Reads the title of the native window, where Qt has already resolved a modification
    // placeholder; QWidget::windowTitle() would return the text as it was set. The window handle
    // exists once the window has been created, which init ensures by waiting for exposure.
    QString shownTitle() const { return frame()->windowHandle()->title(); }

    // Declared before m_run so that the run, which asks its questions through these dialogs, is
    // destroyed first. cleanup keeps the same order explicitly.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<EditorRun> m_run;
    // Lives as long as the test object, so files stay from one test function to the next.
    // QFile::copy does not overwrite, which is why init also accepts a movie.swf that already
    // exists.
    QTemporaryDir m_files;
};

void EditorHabitsTest::init()
{
    // The order matters: settings are cleared before the start that could read them, and the
    // scripted dialogs are installed before the run so that a dialog during startup is answered
    // too.
    g_home->ClearSettings();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_run = std::make_unique<EditorRun>(*g_home);
    QVERIFY(m_run->started);
    QVERIFY(QTest::qWaitForWindowExposed(frame()));
    // Fixtures: a real movie, a text file dressed as one, a picture.
    QVERIFY(QFile::copy(g_home->AppFolder() + QStringLiteral("/Glowpane.swf"), file(QStringLiteral("movie.swf")))
            || QFile::exists(file(QStringLiteral("movie.swf"))));
    // The name says movie but the content begins with "jus", so a check of the extension would let
    // it pass and only a look at the first bytes can refuse it.
    WriteBytes(file(QStringLiteral("notes.swf")), "just some notes\n");
    WriteBytes(file(QStringLiteral("notes.txt")), "just some notes\n");
    WriteSolidPng(m_files.path(), QStringLiteral("sky.png"), QColor(10, 200, 30));
}

void EditorHabitsTest::cleanup()
{
    // Closes the window while the scripted dialogs are still installed. A question about unsaved
    // changes then meets an empty queue and gets No, so a test may end with a modified document.
    if (m_run)
        m_run->Quit();
    m_run.reset();
    m_dialogs.reset();
}

// Open on a movie, a truncated project and a folder: a message naming the file and why, no
// "Save changes?" question, and the open project saves byte for byte as before.
void EditorHabitsTest::refusedOpenLeavesDocumentAndFileAlone()
{
    // Command ids for positions are a base plus the position value, so this sum selects top right.
    // The position serves below as the mark of the saved state.
    trigger(cmd::kPositionFull + kPositionTopRight);
    const QString victim = file(QStringLiteral("victim.glw"));
    m_dialogs->saveAnswers << victim;
    trigger(cmd::kFileSaveAs);
    const QByteArray saved = Bytes(victim);
    // Shows that the save produced a real file, and that the first 600 bytes taken next are a
    // proper prefix of it rather than the whole project.
    QVERIFY(saved.size() > 1000);
    WriteBytes(file(QStringLiteral("truncated.glw")), saved.left(600));
    QDir().mkpath(file(QStringLiteral("folder.glw")));

    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"movie.swf", "not a Glowpane project file"},
        {"truncated.glw", ""},
        {"folder.glw", "it is a folder"},
    };
    // The first pass runs on an unmodified document. The second has an unsaved change to the
    // centre position, so a refused Open must keep that edit in memory and also leave the older
    // state in the file.
    for (bool modified : {false, true}) {
        if (modified)
            trigger(cmd::kPositionFull + kPositionCenter);
        const QByteArray before = Bytes(victim);
        for (const auto& c : cases) {
            const QString name = QString::fromLatin1(c.name);
            // Emptied for each case, so that a size of 1 and index 0 refer to this refusal alone.
            m_dialogs->messages.clear();
            m_dialogs->openAnswers << file(name);
            trigger(cmd::kFileOpen);
            QCOMPARE(m_dialogs->messages.size(), 1);
            QVERIFY2(m_dialogs->messages[0].startsWith(QStringLiteral("Cannot open \"%1\": ").arg(name)),
                     qPrintable(m_dialogs->messages[0]));
            QVERIFY2(m_dialogs->messages[0].contains(QLatin1String(c.why)), qPrintable(m_dialogs->messages[0]));
            // The count runs over both passes, so even with unsaved changes the file has to be
            // refused before the user is asked about saving.
            QCOMPARE(m_dialogs->saveChangesQuestions, 0);
            QCOMPARE(doc()->GetTitle(), QStringLiteral("victim.glw"));
            QCOMPARE(doc()->IsModified(), modified);
            QCOMPARE(record().position, std::int32_t(modified ? kPositionCenter : kPositionTopRight));
            QVERIFY(doc()->Project().HasMovie());
            QCOMPARE(Bytes(victim), before);
        }
    }
    // The following Save writes the open project, not an empty one.
    trigger(cmd::kFileSave);
    // The Save before this wrote the centre position. Going back to top right and saving again
    // must give exactly the first file, which shows that the refusals left no trace in the rest of
    // the record.
    trigger(cmd::kPositionFull + kPositionTopRight);
    trigger(cmd::kFileSave);
    QCOMPARE(Bytes(victim), saved);
}

void EditorHabitsTest::dropsDoWhatTheyMean()
{
    // Removed first, so that the movie size checked after the drop can come only from the dropped
    // file.
    trigger(cmd::kRemoveFlash);
    QVERIFY(!doc()->Project().HasMovie());
    drop(file(QStringLiteral("movie.swf")));
    QCOMPARE(record().movieSize, std::int32_t(QFileInfo(file(QStringLiteral("movie.swf"))).size()));
    drop(file(QStringLiteral("sky.png")));
    QCOMPARE(record().backgroundSize, std::int32_t(QFileInfo(file(QStringLiteral("sky.png"))).size()));
    QCOMPARE(QByteArray(record().backgroundExtension), QByteArray(".png"));
    QVERIFY(m_dialogs->messages.isEmpty());

    // A project opens (after the question about the changes).
    m_dialogs->saveAnswers << file(QStringLiteral("Dropped.glw"));
    trigger(cmd::kFileSaveAs);
    trigger(cmd::kFileNew);
    // The new project has no background, so a size above zero after the next drop shows that the
    // project's content was loaded and not just its title.
    QCOMPARE(record().backgroundSize, 0);
    drop(file(QStringLiteral("Dropped.glw")));
    QCOMPARE(doc()->GetTitle(), QStringLiteral("Dropped.glw"));
    QVERIFY(record().backgroundSize > 0);

    // Anything else is refused with a message and changes nothing.
    const std::int32_t movie = record().movieSize;
    // Both files hold the same text. The first is refused under its .txt name, the second for its
    // content despite the .swf name. No message came before these two, so the indices 0 and 1
    // follow the order of the drops.
    drop(file(QStringLiteral("notes.txt")));
    drop(file(QStringLiteral("notes.swf")));
    QCOMPARE(m_dialogs->messages.size(), 2);
    QVERIFY(m_dialogs->messages[0].startsWith(QStringLiteral("Cannot use \"notes.txt\"")));
    QVERIFY(m_dialogs->messages[1].contains(QStringLiteral("not a Flash movie")));
    QCOMPARE(record().movieSize, movie);
    QVERIFY(!doc()->IsModified());
}

void EditorHabitsTest::textMovieAndWordWidthAreRefused()
{
    const std::int32_t movie = record().movieSize;
    m_dialogs->openAnswers << file(QStringLiteral("notes.swf"));
    trigger(cmd::kLoadFlash);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages[0],
             QStringLiteral("Cannot load the Flash file \"notes.swf\": not a Flash movie "
                            "(a Flash file begins with FWS, CWS or ZWS)."));
    QCOMPARE(record().movieSize, movie);
    m_dialogs->openAnswers << file(QStringLiteral("notes.txt"));
    trigger(cmd::kBackgroundPicture);
    // Messages pile up through this test: 0 is the movie, 1 the picture, 2 the width. value()
    // gives an empty string when the index is missing, so an absent message fails the check
    // instead of stopping the program.
    QVERIFY(m_dialogs->messages.value(1).contains(QStringLiteral("not a GIF, JPEG, PNG or BMP picture")));
    QVERIFY(!doc()->IsModified());

    // "abc" as width keeps the dialog open with the reason; a length is taken.
    bool stayedOpen = false;
    // The answer runs inside the trigger call below, while the dialog is open, so capturing
    // stayedOpen by reference is valid. The first click on OK must leave the dialog visible; the
    // second, with "40%", closes it. Returning true merely means that the dialog need not be
    // rejected.
    m_dialogs->dialogAnswers.append([&](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("1011"))->setText(QStringLiteral("abc"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("IDOK")), Qt::LeftButton);
        stayedOpen = dialog.isVisible();
        dialog.findChild<QLineEdit*>(QStringLiteral("1011"))->setText(QStringLiteral("40%"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("IDOK")), Qt::LeftButton);
        return true;
    });
    trigger(cmd::kPositionCustom);
    QVERIFY(stayedOpen);
    QCOMPARE(m_dialogs->messages.value(2), QStringLiteral("Width: 'abc' is not a length such as 120, 120px or 10%."));
    QCOMPARE(QByteArray(record().customWidth), QByteArray("40%"));
    QCOMPARE(record().position, std::int32_t(kPositionCustom));
}

// A sequence of edits, each state saved; undo walks back and redo forward through the same files.
void EditorHabitsTest::undoAndRedoRestoreEachState()
{
    const QString path = file(QStringLiteral("u.glw"));
    m_dialogs->saveAnswers << path;
    trigger(cmd::kFileSaveAs);
    // State 0 is the project before any edit. Every later entry holds the file's bytes after one
    // more edit.
    QList<QByteArray> states{Bytes(path)};
    QVERIFY(!frame()->Action(cmd::kEditUndo)->isEnabled());
    frame()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame()));

    const std::function<void()> edits[] = {
        [&] { trigger(cmd::kPositionFull + kPositionBottomLeft); },
        [&] {
            // The answer has to be queued before the trigger, because the dialog is asked for
            // while the command runs; with an empty queue the choice counts as cancelled.
            m_dialogs->colourAnswers << QColor(1, 2, 3);
            trigger(cmd::kBackgroundColor);
        },
        [&] {
            m_dialogs->openAnswers << file(QStringLiteral("sky.png"));
            trigger(cmd::kBackgroundPicture);
        },
        [&] { trigger(cmd::kRemoveFlash); },
        [&] {
            m_dialogs->dialogAnswers.append([](QDialog& dialog) {
                dialog.findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("Happy holidays"));
                QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("IDOK")), Qt::LeftButton);
                return true;
            });
            trigger(cmd::kText);
        },
        [&] { trigger(cmd::kTextBottom); },
    };
    for (const auto& edit : edits) {
        edit();
        QVERIFY2(doc()->IsModified(),
                 qPrintable(
                     QStringLiteral("edit %1: %2").arg(states.size()).arg(m_dialogs->messages.join(QLatin1Char('|')))));
        QCOMPARE(shownTitle(), QStringLiteral("u.glw* - Glowpane"));
        trigger(cmd::kFileSave);
        QCOMPARE(shownTitle(), QStringLiteral("u.glw - Glowpane"));
        states << Bytes(path);
        // Each edit must change the file. If two neighbouring states were equal, an undo that did
        // nothing would pass the comparison below.
        QVERIFY(states.last() != states[states.size() - 2]);
    }
    // The keys, as a person presses them in the active window (the caption dialog had the focus last).
    frame()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame()));
    // Six edits give seven states, numbered 0 to 6. The document stands at 6, so undo starts by
    // comparing with 5 (7 - 2) and ends at 0; redo then runs from 1 to 6.
    for (int i = states.size() - 2; i >= 0; --i) {
        QVERIFY(frame()->Action(cmd::kEditUndo)->isEnabled());
        QTest::keyClick(frame(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(doc()->IsModified());
        // Saving after each step makes the state comparable as bytes and also requires that a Save
        // keeps the undo and redo history.
        trigger(cmd::kFileSave);
        QVERIFY2(Bytes(path) == states[i], qPrintable(QStringLiteral("undo to state %1").arg(i)));
    }
    QVERIFY(!frame()->Action(cmd::kEditUndo)->isEnabled());
    for (int i = 1; i < states.size(); ++i) {
        QTest::keyClick(frame(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        trigger(cmd::kFileSave);
        QVERIFY2(Bytes(path) == states[i], qPrintable(QStringLiteral("redo to state %1").arg(i)));
    }
    // Back at the saved state by undo, the document counts as unmodified again; the keys work
    // also while the preview has the focus.
    QWidget* preview = frame()->View()->findChild<QWebEngineView*>()->focusProxy();
    // A web view hands its keyboard focus to an inner widget, so the keys must be sent to that
    // widget to arrive as they do for a person clicking in the preview.
    QVERIFY(preview);
    preview->setFocus();
    QTRY_VERIFY(preview->hasFocus());
    // The document is at the saved state 6. Undo leaves it, so the document is modified; redo
    // returns to it, so the mark goes away without a save.
    QTest::keyClick(preview, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(doc()->IsModified());
    QTest::keyClick(preview, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!doc()->IsModified());
    // Opening another project starts a new history.
    trigger(cmd::kFileNew);
    QVERIFY(!frame()->Action(cmd::kEditUndo)->isEnabled());
}

void EditorHabitsTest::activationAnswersInTheStatusBar()
{
    m_dialogs->saveAnswers << file(QStringLiteral("Holiday.glw"));
    trigger(cmd::kFileSaveAs);
    QVERIFY(WaitForPreview(frame()->View()));
    // The reference picture, taken before the activation, with which the later one is compared.
    const QImage ready = GrabScreen(frame()->statusBar());
    trigger(cmd::kActivateWallpaper);
    QCOMPARE(frame()->statusBar()->currentMessage(), QStringLiteral("The desktop plays Holiday"));
    QVERIFY(m_dialogs->messages.isEmpty());
    // The grab reads the screen and not the widget, so the status bar needs time to be repainted
    // with the new message.
    QTest::qWait(200);
    const QImage shot = GrabScreen(frame()->statusBar());
    // The message is longer than "Ready": more text where a person looks, at the left.
    QVERIFY2(TextPixels(shot) > TextPixels(ready) * 2,
             qPrintable(QStringLiteral("%1 vs %2").arg(TextPixels(shot)).arg(TextPixels(ready))));
    // QImage::save does not create folders, so the target folder is made first.
    QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    GrabScreen(frame()).save(QCoreApplication::applicationDirPath()
                             + QStringLiteral("/screenshots/editor-activated.png"));
    // A null override cursor means that a wait cursor set during the activation has been taken
    // back.
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void EditorHabitsTest::installerBuiltIsSaid()
{
    // OK is pressed without entering anything. That alone marks the installer information as set,
    // which the checks at the end rely on.
    m_dialogs->dialogAnswers.append([](QDialog& dialog) {
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("IDOK")), Qt::LeftButton);
        return true;
    });
    const QString target = file(QStringLiteral("Holiday.run"));
    m_dialogs->saveAnswers << target;
    trigger(cmd::kCreateInstaller);
    QVERIFY(QFile::exists(target));
    QCOMPARE(m_dialogs->messages.size(), 1);
    // Only the beginning is compared, up to the opening bracket after the path, because the text
    // that follows is not fixed here.
    QVERIFY2(m_dialogs->messages[0].startsWith(QStringLiteral("The installer was created:\n") + target
                                               + QStringLiteral(" (")),
             qPrintable(m_dialogs->messages[0]));
    // The information entered is an edit like any other: it can be undone.
    QVERIFY(doc()->IsModified());
    trigger(cmd::kEditUndo);
    QCOMPARE(record().installerInfoSet, 0);
}

void EditorHabitsTest::helpShowsTheGuideWithoutBrowser()
{
    if (CHelpWindow::BrowserAvailable(CProcessLauncher()))
        QSKIP("a web browser can show the guide here");
    frame()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame()));
    // The key goes to the frame, which must be the active window for a shortcut to fire; hence the
    // activation and wait before it.
    QTest::keyClick(frame(), Qt::Key_F1);
    CHelpWindow* help = m_run->app()->HelpWindow();
    QVERIFY(help);
    QVERIFY(QTest::qWaitForWindowExposed(help));
    QVERIFY(help->Browser()->toPlainText().contains(QStringLiteral("The command-line tool")));
}

void EditorHabitsTest::enterInFontDialogPressesOk()
{
    CFontColorDialog dialog(QFont(QStringLiteral("Verdana"), 9), Qt::white, frame());
    // exec() blocks until the dialog closes, so the key press is posted with a zero timer and runs
    // inside the dialog's own event loop.
    QTimer::singleShot(0, &dialog, [&] {
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* colour = dialog.findChild<QPushButton*>(QStringLiteral("color"));
        // In a Qt dialog a focused push button normally takes Return for itself. With the focus on
        // the colour button, the test requires that Return still accepts the dialog.
        colour->setFocus();
        QTest::keyClick(colour, Qt::Key_Return);
        // If Return did not close the dialog, rejecting it ends exec() and the comparison fails,
        // instead of the test hanging.
        if (dialog.isVisible())
            dialog.reject();
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
}

EDITOR_TEST_MAIN(EditorHabitsTest)
#include "EditorHabitsTest.moc"
