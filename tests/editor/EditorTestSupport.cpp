// EditorTestSupport: the private test home, the scripted dialog provider and screen grabs.
#include "EditorTestSupport.h"

#include "CGlowpaneView.h"
#include "CMainFrame.h"
#include "CWebBrowser2.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <QWindow>

// EDITOR_TEST_MAIN points this at a local object of main before the QApplication exists. It is
// null until then and valid while the tests run.
EditorHome* g_home = nullptr;

QString EditorHome::DataFile(const QString& name) const
{
    // The folder comes from the environment of the test run, so GLOW_TEST_DATA must be set for the
    // path to lead to the fixtures.
    return QString::fromLocal8Bit(qgetenv("GLOW_TEST_DATA")) + QLatin1Char('/') + name;
}

QString EditorHome::AppFolder() const
{
    return QString::fromLocal8Bit(qgetenv("GLOW_APP_DIR"));
}

void EditorHome::ClearSettings() const
{
    QSettings settings(QStringLiteral("Norvane"), QStringLiteral("Glowpane"));
    settings.clear();
    // Writes the removal out at once, so a run started directly afterwards finds no old values.
    settings.sync();
}

// ---- ScriptedDialogs ----------------------------------------------------------------------

ScriptedDialogs::ScriptedDialogs() { CGlowpaneApp::SetDialogs(this); }
// Leaves the application without a provider, so this object must outlive every run that may still
// ask something.
ScriptedDialogs::~ScriptedDialogs() { CGlowpaneApp::SetDialogs(nullptr); }

bool ScriptedDialogs::GetOpenFileName(QWidget*, const FileDialogRequest& request, QString& path)
{
    // The request is recorded before the answer is chosen, so a cancelled dialog shows up in the
    // list too. On Cancel the caller's path is emptied.
    openRequests.append(request);
    path = openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
    return !path.isEmpty();
}

bool ScriptedDialogs::GetSaveFileName(QWidget*, const FileDialogRequest& request, QString& path)
{
    saveRequests.append(request);
    path = saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    return !path.isEmpty();
}

bool ScriptedDialogs::ChooseColor(QWidget*, QColor& colour)
{
    // Records the colour offered as the starting value. When the answer is invalid, the caller's
    // colour stays untouched.
    colourRequests.append(colour);
    const QColor answer = colourAnswers.isEmpty() ? QColor() : colourAnswers.takeFirst();
    if (!answer.isValid()) return false;
    colour = answer;
    return true;
}

bool ScriptedDialogs::ChooseFont(QWidget*, QFont& font, QColor& colour)
{
    if (fontAnswers.isEmpty()) return false;
    const auto answer = fontAnswers.takeFirst();
    font = answer.first;
    colour = answer.second;
    return true;
}

bool ScriptedDialogs::RunDialog(QDialog& dialog)
{
    // The title is kept even when no answer is queued; in that case the dialog is never shown and
    // counts as cancelled.
    dialogTitles.append(dialog.windowTitle());
    auto answer = dialogAnswers.isEmpty() ? std::function<bool(QDialog&)>() : dialogAnswers.takeFirst();
    if (!answer) return false;
    // The dialog runs modally as it would for a person; the answer works on it once shown.
    bool result = false;
    // Queued before exec() blocks and run by its event loop. The captured references stay valid
    // because this function cannot return before the dialog closes. An answer that returns true
    // must have closed the dialog itself, for example by clicking IDOK; otherwise exec() keeps
    // waiting.
    QTimer::singleShot(0, &dialog, [&] {
        if (!QTest::qWaitForWindowExposed(&dialog)) qWarning("dialog not shown");
        if (!answer(dialog)) dialog.reject();
    });
    result = dialog.exec() == QDialog::Accepted;
    return result;
}

IDialogProvider::Answer ScriptedDialogs::AskSaveChanges(QWidget*, const QString&)
{
    // With no answer queued the reply is No, so changes are discarded and a run can close without
    // a script.
    ++saveChangesQuestions;
    return saveChangesAnswers.isEmpty() ? No : saveChangesAnswers.takeFirst();
}

// Returns at once instead of waiting for a person, so the command that reported something runs on
// to its end.
void ScriptedDialogs::ShowMessage(QWidget*, const QString& text) { messages.append(text); }

// ---- EditorRun ----------------------------------------------------------------------------

EditorRun::EditorRun(const EditorHome& home, const QStringList& arguments, const QString& templateFolder)
    : m_env(std::make_unique<EditorEnvironment>(
        std::make_unique<TestEnvironment>(templateFolder.isEmpty() ? home.AppFolder() : templateFolder))),
      m_app(std::make_unique<CGlowpaneApp>(home.AppFolder()))
{
    // By now the environment exists, since m_env is declared before m_app. The program name goes
    // in front of the arguments, as in a real command line.
    started = m_app->InitInstance(QStringList{QStringLiteral("GlowEd")} + arguments);
}

EditorRun::~EditorRun() { Quit(); }

void EditorRun::Quit()
{
    // A second call does nothing, so a test may call Quit itself and leave the destructor to call
    // it again.
    if (!m_app) return;
    if (m_app->MainWindow() && m_app->MainWindow()->isVisible()) m_app->MainWindow()->close();
    // The application goes before the environment it was started in. The events still pending are
    // handled last, before another run begins.
    m_app.reset();
    m_env.reset();
    QCoreApplication::processEvents();
}

// ---- Waiting and grabbing -----------------------------------------------------------------

bool WaitForPreview(CGlowpaneView* view, int timeoutMs)
{
    // Keeps the event loop running while it waits, which the page needs in order to load. On a
    // timeout the counts of rebuilds and loads go to the log.
    if (!QTest::qWaitFor([view] { return !view->IsLoadPending(); }, timeoutMs)) {
        qWarning("preview: %d rebuilds, %d loads", view->RebuildCount(), view->LoadCount());
        return false;
    }
    QTest::qWait(400);  // a few frames for the page to be painted
    return true;
}

QImage GrabScreen(QWidget* widget)
{
    // Window 0 stands for the whole screen, cut down to the widget's global rectangle. Whatever
    // covers the widget is therefore in the picture too, and the widget must be visible.
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    return screen->grabWindow(0, origin.x(), origin.y(), widget->width(), widget->height()).toImage();
}

QString WriteSolidPng(const QString& folder, const QString& name, const QColor& colour, QSize size)
{
    // RGB32 has no transparency, so the picture is opaque. An existing file of that name is
    // replaced.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = folder + QLatin1Char('/') + name;
    image.save(path, "PNG");
    return path;
}
