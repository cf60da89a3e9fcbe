// EditorEndToEndTest: the editor used as a person would, across two starts; the built installer.
#include "CGlowpaneDoc.h"
#include "CGlowpaneView.h"
#include "CMainFrame.h"
#include "EditorCommands.h"
#include "EditorTestSupport.h"
#include "RecordFields.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace {
// A small movie: the build's default movie when there is one, else a one-frame SWF.
QString MovieFile(const QString& folder)
{
    const QString shipped = g_home->AppFolder() + QStringLiteral("/Glowpane.swf");
    // The shipped movie wins whenever it exists, and nothing is then written to the folder. Later
    // checks must therefore hold for either movie, which is why they look only at a non-zero size
    // and at pixels outside the movie.
    if (QFile::exists(shipped)) return shipped;
    // Header "FWS" 6, length, a 0..550 × 0..400 twips frame, 12 fps, one frame; then
    // SetBackgroundColor, ShowFrame and End.
    const QByteArray swf = QByteArray::fromHex("465753061e000000" "7800055f00000fa00000" "0c0100"
                                               "4302ffffff" "4000" "0000");
    const QString path = folder + QStringLiteral("/tiny.swf");
    // The local QFile closes as the function returns, which flushes the bytes before a caller
    // hands the path to the editor.
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(swf);
    return path;
}

// The bounds leave room for small colour shifts from scaling: the test picture's (0, 230, 0)
// passes, while white fails on red and blue.
bool IsGreen(const QColor& c) { return c.green() > 200 && c.red() < 60 && c.blue() < 60; }
}  // namespace

// Qt Test runs the private slots in declaration order, and the second test opens the project the
// first one saved. Keep them in this order.
class EditorEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test. Settings are not cleared between the two tests, so what
    // the first leaves behind is still there for the second.
    void initTestCase() { g_home->ClearSettings(); }
    void composeSaveQuitAndReopen();
    void createInstallerWritesTwoEntries();

private:
    // Both tests share this folder; it is removed with the test object, so the saved project
    // outlives the first test.
    QTemporaryDir m_files;
    QString m_project;
};

void EditorEndToEndTest::composeSaveQuitAndReopen()
{
    // Declared before any EditorRun so that it is destroyed after them and can answer dialogs for
    // as long as an editor runs.
    ScriptedDialogs dialogs;
    m_project = m_files.path() + QStringLiteral("/Meadow.glw");
    const QString movie = MovieFile(m_files.path());
    const QString picture = WriteSolidPng(m_files.path(), QStringLiteral("meadow.png"), QColor(0, 230, 0));
    {
        // The enclosing block ends this run before the second one is constructed, so the reopened
        // state can come only from what was saved.
        EditorRun run(*g_home);
        QVERIFY(run.started);
        CMainFrame* frame = run.app()->MainWindow();
        frame->activateWindow();
        // Shortcuts are delivered only to an active window; without this wait the key clicks below
        // could be lost.
        QVERIFY(QTest::qWaitForWindowActive(frame));

        // Answers are queued in the order of the shortcuts: the movie for Ctrl+L, then the picture
        // for Ctrl+P.
        dialogs.openAnswers << movie << picture;
        QTest::keyClick(frame, Qt::Key_L, Qt::ControlModifier);  // Load Flash File
        QTest::keyClick(frame, Qt::Key_P, Qt::ControlModifier);  // Background Picture
        QCOMPARE(dialogs.openRequests.size(), 2);
        // Position through the toolbar's drop-down: Bottom Right.
        frame->Action(cmd::kDropPosition)->trigger();
        QTRY_VERIFY(frame->LastDropDown() && frame->LastDropDown()->isVisible());
        QMenu* position = frame->LastDropDown();
        QAction* bottomRight = frame->Action(cmd::kPositionFull + kPositionBottomRight);
        // A real click at the centre of the item's rectangle, rather than a trigger on the action,
        // also exercises the menu's layout and its closing.
        QTest::mouseClick(position, Qt::LeftButton, {}, position->actionGeometry(bottomRight).center());
        QTRY_VERIFY(!position->isVisible());
        // The caption, typed into the real dialog.
        dialogs.dialogAnswers.append([](QDialog& dialog) {
            auto* edit = dialog.findChild<QPlainTextEdit*>(QStringLiteral("1009"));
            QTest::keyClicks(edit, QStringLiteral("Good"));
            // Ctrl+Return supplies the one line break in the expected "Good\nmorning"; the plain
            // Return further down must add nothing to the text.
            QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
            QTest::keyClicks(edit, QStringLiteral("morning"));
            QTest::keyClick(edit, Qt::Key_Return);
            return true;
        });
        QTest::keyClick(frame, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(dialogs.dialogTitles, QStringList{QStringLiteral("Specify text information")});
        // Focus has to be back on the main window after the dialog, or Ctrl+S would not reach it.
        QTRY_VERIFY(frame->isActiveWindow());
        dialogs.saveAnswers << m_project;
        QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(QFile::exists(m_project));
        QCOMPARE(frame->windowHandle()->title(), QStringLiteral("Meadow.glw - Glowpane"));
        frame->close();
    }

    // Start again with the file.
    EditorRun run(*g_home, {m_project});
    QVERIFY(run.started);
    CGlowpaneDoc* doc = run.app()->Document();
    const ProjectRecord& record = doc->Project().Record();
    // QCOMPARE needs both sides to have the same type, hence the cast of the enumerator.
    QCOMPARE(record.position, std::int32_t(kPositionBottomRight));
    QCOMPARE(CaptionFromRecord(record), QStringLiteral("Good\nmorning"));
    QVERIFY(record.movieSize > 0);
    QVERIFY(record.backgroundSize > 0);
    QVERIFY(!doc->IsModified());

    CGlowpaneView* view = run.app()->MainWindow()->View();
    QVERIFY(WaitForPreview(view));
    QTest::qWait(1500);  // the movie's first frames
    const QImage shot = GrabScreen(view);
    // Saved before the pixel checks, so a failed run still leaves the picture to look at.
    shot.save(QDir::currentPath() + QStringLiteral("/EditorEndToEnd.png"));
    // The background picture fills the page outside the movie's quarter.
    QVERIFY(IsGreen(shot.pixelColor(shot.width() / 4, shot.height() / 2)));
    // The caption is drawn at the top in white.
    int white = 0;
    // Only the top fifth is scanned, for instance rows 0 to 119 of 600. High lightness with low
    // saturation accepts near-white text edges but not the green background.
    for (int y = 0; y < shot.height() / 5; ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y).lightness() > 230 && shot.pixelColor(x, y).saturation() < 30) ++white;
    QVERIFY2(white > 20, qPrintable(QString::number(white)));
    // The taskbar strip along the bottom.
    const QColor strip = shot.pixelColor(shot.width() / 2, shot.height() - 3);
    QVERIFY(strip.blue() > strip.red() + 40);
}

void EditorEndToEndTest::createInstallerWritesTwoEntries()
{
    const QString tool = g_home->AppFolder() + QStringLiteral("/glowpane");
    if (!QFile::exists(tool)) QSKIP("the glowpane tool is not built");
    // The build's templates when they exist, else small programs standing in for them.
    const QString templates = m_files.path() + QStringLiteral("/templates");
    QDir().mkpath(templates);
    // Yields false when the copy fails, which includes a target that already exists, since
    // QFile::copy does not overwrite.
    const auto place = [&](const char* name, const char* standIn) {
        const QString built = g_home->AppFolder() + QLatin1Char('/') + QLatin1String(name);
        return QFile::copy(QFile::exists(built) ? built : QString::fromLatin1(standIn),
                           templates + QLatin1Char('/') + QLatin1String(name));
    };
    QVERIFY(place("GlowInst.dat", "/bin/true"));
    QVERIFY(place("GlowSaver.dat", "/bin/false"));

    ScriptedDialogs dialogs;
    EditorRun run(*g_home, {m_project}, templates);
    QVERIFY(run.started);
    const QString target = m_files.path() + QStringLiteral("/Meadow.run");
    QString proposed;
    // The handler runs while the installer dialog is open, so the proposed name is filled in only
    // once that command has been triggered.
    dialogs.dialogAnswers.append([&proposed](QDialog& dialog) {
        proposed = dialog.findChild<QLineEdit*>(QStringLiteral("1009"))->text();
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("IDOK")), Qt::LeftButton);
        return true;
    });
    // The name field shows the record's name: the file's name right after a save.
    dialogs.saveAnswers << m_files.path() + QStringLiteral("/Pasture.glw") << target;
    run.app()->MainWindow()->Action(cmd::kFileSaveAs)->trigger();
    run.app()->MainWindow()->Action(cmd::kCreateInstaller)->trigger();
    QCOMPARE(proposed, QStringLiteral("Pasture"));
    // value(1) returns a default entry if there was no second request, so the comparison fails
    // instead of the program asserting.
    QCOMPARE(dialogs.saveRequests.value(1).fileName, QStringLiteral("Pasture"));
    QVERIFY(QFile::exists(target));
    QVERIFY(QFileInfo(target).isExecutable());

    // Returns false on a timeout of 30 seconds or a non-zero exit code, and leaves the output
    // argument untouched then.
    const auto run_tool = [&tool](const QStringList& arguments, QByteArray& out) {
        QProcess process;
        process.start(tool, arguments);
        if (!process.waitForFinished(30000) || process.exitCode() != 0) return false;
        out = process.readAllStandardOutput();
        return true;
    };
    QByteArray listing;
    QVERIFY(run_tool({QStringLiteral("package"), QStringLiteral("list"), target}, listing));
    // Skipping empty parts drops the piece after a final newline, so two terminated lines count as
    // 2 and not 3.
    const QStringList lines = QString::fromUtf8(listing).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].startsWith(QStringLiteral("0 ")));
    QVERIFY(lines[1].startsWith(QStringLiteral("1 ")));
    // Entry 0 is the project, entry 1 the screensaver template.
    QByteArray project, saver;
    QVERIFY(run_tool({QStringLiteral("package"), QStringLiteral("read"), target, QStringLiteral("0")}, project));
    QVERIFY(project.startsWith("GlowEd400"));
    QVERIFY(run_tool({QStringLiteral("package"), QStringLiteral("read"), target, QStringLiteral("1")}, saver));
    QFile saverTemplate(templates + QStringLiteral("/GlowSaver.dat"));
    QVERIFY(saverTemplate.open(QIODevice::ReadOnly));
    // The packed template must match byte for byte, including its length.
    QCOMPARE(saver, saverTemplate.readAll());
    // The information entered went into the project: it is modified, the installer built.
    QVERIFY(run.app()->Document()->IsModified());
}

// The moc output is included after this because a Q_OBJECT class defined in a .cpp file needs it
// in the same translation unit.
EDITOR_TEST_MAIN(EditorEndToEndTest)
#include "EditorEndToEndTest.moc"
