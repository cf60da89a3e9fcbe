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
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

namespace {
// A small movie: the build's default movie when there is one, else a one-frame SWF.
QString MovieFile(const QString& folder)
{
    const QString shipped = g_home->AppFolder() + QStringLiteral("/Glowpane.swf");
    if (QFile::exists(shipped)) return shipped;
    // Header "FWS" 6, length, a 0..550 × 0..400 twips frame, 12 fps, one frame; then
    // SetBackgroundColor, ShowFrame and End.
    const QByteArray swf = QByteArray::fromHex("465753061e000000" "7800055f00000fa00000" "0c0100"
                                               "4302ffffff" "4000" "0000");
    const QString path = folder + QStringLiteral("/tiny.swf");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(swf);
    return path;
}

bool IsGreen(const QColor& c) { return c.green() > 200 && c.red() < 60 && c.blue() < 60; }
}  // namespace

class EditorEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { g_home->ClearSettings(); }
    void composeSaveQuitAndReopen();
    void createInstallerWritesTwoEntries();

private:
    QTemporaryDir m_files;
    QString m_project;
};

void EditorEndToEndTest::composeSaveQuitAndReopen()
{
    ScriptedDialogs dialogs;
    m_project = m_files.path() + QStringLiteral("/Meadow.glw");
    const QString movie = MovieFile(m_files.path());
    const QString picture = WriteSolidPng(m_files.path(), QStringLiteral("meadow.png"), QColor(0, 230, 0));
    {
        EditorRun run(*g_home);
        QVERIFY(run.started);
        CMainFrame* frame = run.app()->MainWindow();
        frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame));

        dialogs.openAnswers << movie << picture;
        QTest::keyClick(frame, Qt::Key_L, Qt::ControlModifier);  // Load Flash File
        QTest::keyClick(frame, Qt::Key_P, Qt::ControlModifier);  // Background Picture
        QCOMPARE(dialogs.openRequests.size(), 2);
        // Position through the toolbar's drop-down: Bottom Right.
        frame->Action(cmd::kDropPosition)->trigger();
        QTRY_VERIFY(frame->LastDropDown() && frame->LastDropDown()->isVisible());
        QMenu* position = frame->LastDropDown();
        QAction* bottomRight = frame->Action(cmd::kPositionFull + kPositionBottomRight);
        QTest::mouseClick(position, Qt::LeftButton, {}, position->actionGeometry(bottomRight).center());
        QTRY_VERIFY(!position->isVisible());
        // The caption, typed into the real dialog.
        dialogs.dialogAnswers.append([](QDialog& dialog) {
            auto* edit = dialog.findChild<QPlainTextEdit*>(QStringLiteral("1009"));
            QTest::keyClicks(edit, QStringLiteral("Good"));
            QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
            QTest::keyClicks(edit, QStringLiteral("morning"));
            QTest::keyClick(edit, Qt::Key_Return);
            return true;
        });
        QTest::keyClick(frame, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(dialogs.dialogTitles, QStringList{QStringLiteral("Specify text information")});
        QTRY_VERIFY(frame->isActiveWindow());
        dialogs.saveAnswers << m_project;
        QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(QFile::exists(m_project));
        QCOMPARE(frame->windowTitle(), QStringLiteral("Meadow.glw - Glowpane"));
        frame->close();
    }

    // Start again with the file.
    EditorRun run(*g_home, {m_project});
    QVERIFY(run.started);
    CGlowpaneDoc* doc = run.app()->Document();
    const ProjectRecord& record = doc->Project().Record();
    QCOMPARE(record.position, std::int32_t(kPositionBottomRight));
    QCOMPARE(CaptionFromRecord(record), QStringLiteral("Good\nmorning"));
    QVERIFY(record.movieSize > 0);
    QVERIFY(record.backgroundSize > 0);
    QVERIFY(!doc->IsModified());

    CGlowpaneView* view = run.app()->MainWindow()->View();
    QVERIFY(WaitForPreview(view));
    QTest::qWait(1500);  // the movie's first frames
    const QImage shot = GrabScreen(view);
    shot.save(QDir::currentPath() + QStringLiteral("/EditorEndToEnd.png"));
    // The background picture fills the page outside the movie's quarter.
    QVERIFY(IsGreen(shot.pixelColor(shot.width() / 4, shot.height() / 2)));
    // The caption is drawn at the top in white.
    int white = 0;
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
    if (!QFile::exists(g_home->AppFolder() + QStringLiteral("/GlowInst.dat")))
        QSKIP("the installer template is not built");
    ScriptedDialogs dialogs;
    EditorRun run(*g_home, {m_project});
    QVERIFY(run.started);
    const QString target = m_files.path() + QStringLiteral("/Meadow.run");
    dialogs.dialogAnswers.append([](QDialog& dialog) {
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("IDOK")), Qt::LeftButton);
        return true;
    });
    dialogs.saveAnswers << target;
    run.app()->MainWindow()->Action(cmd::kCreateInstaller)->trigger();
    QVERIFY(QFile::exists(target));
    QProcess list;
    list.start(tool, {QStringLiteral("package"), QStringLiteral("list"), target});
    QVERIFY(list.waitForFinished(30000));
    QCOMPARE(list.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].startsWith(QStringLiteral("0 ")));
    QVERIFY(lines[1].startsWith(QStringLiteral("1 ")));
}

EDITOR_TEST_MAIN(EditorEndToEndTest)
#include "EditorEndToEndTest.moc"
