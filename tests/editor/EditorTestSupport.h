// EditorTestSupport: a private home for each test run, scripted dialogs and small waits.
#pragma once

#include "CGlowpaneApp.h"
#include "CProcessLauncher.h"
#include "EditorStartup.h"
#include "IDialogProvider.h"
#include "ScratchHome.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Points HOME and the XDG folders into a temporary folder (before the application starts),
// so the tests never touch the real user's settings.
class EditorHome : public ScratchHome {
public:
    EditorHome() : ScratchHome(Xdg::Set) {}
    QString DataFile(const QString& name) const;  // a fixture from tests/data or tests/editor/data
    QString AppFolder() const;                     // the build's application folder
    // Removes every setting, the recent files and the preview folder.
    void ClearSettings() const;
};

// The platform environment with the application folder of the build instead of the test's.
class TestEnvironment : public EditorPlatformEnvironment {
public:
    explicit TestEnvironment(QString appFolder)
        : EditorPlatformEnvironment(&m_launcher), m_appFolder(std::move(appFolder))
    {
        SetApplicationFolder(m_appFolder);
    }
    std::string GetApplicationFolder() const override { return m_appFolder.toStdString(); }

    // Activations run for real but start nothing: no live desktop, no settings program.
    struct QuietLauncher : CProcessLauncher {
        QStringList started;
        bool StartDetached(const QString& program, const QStringList&, const QString&) override
        {
            started << program;
            return true;
        }
        QString FindProgram(const QString&) const override { return {}; }
    };
    QuietLauncher m_launcher;

private:
    QString m_appFolder;
};

// Answers the editor's dialogs from queues; records what each dialog was asked with.
class ScriptedDialogs : public IDialogProvider {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Answers: an empty string / invalid value / empty function means Cancel.
    QStringList openAnswers;
    QStringList saveAnswers;
    QList<QColor> colourAnswers;
    QList<std::pair<QFont, QColor>> fontAnswers;
    // Runs against the dialog once shown; returns true for OK. Without one: Cancel.
    QList<std::function<bool(QDialog&)>> dialogAnswers;
    QList<Answer> saveChangesAnswers;

    // What was asked.
    QList<FileDialogRequest> openRequests;
    QList<FileDialogRequest> saveRequests;
    QList<QColor> colourRequests;
    QStringList dialogTitles;
    QStringList messages;
    int saveChangesQuestions = 0;

    bool GetOpenFileName(QWidget*, const FileDialogRequest& request, QString& path) override;
    bool GetSaveFileName(QWidget*, const FileDialogRequest& request, QString& path) override;
    bool ChooseColor(QWidget*, QColor& colour) override;
    bool ChooseFont(QWidget*, QFont& font, QColor& colour) override;
    bool RunDialog(QDialog& dialog) override;
    Answer AskSaveChanges(QWidget*, const QString& title) override;
    void ShowMessage(QWidget*, const QString& text) override;
};

// One start of the editor in this process: the application object with its window.
class EditorRun {
public:
    // arguments without the program name; false from InitInstance is kept in started.
    // templateFolder: where the engine finds the program templates (default: the build's).
    EditorRun(const EditorHome& home, const QStringList& arguments = {}, const QString& templateFolder = {});
    ~EditorRun();
    // Closes the window as the person would and ends the run (settings written).
    void Quit();

    CGlowpaneApp* app() const { return m_app.get(); }
    bool started = false;

private:
    std::unique_ptr<EditorEnvironment> m_env;
    std::unique_ptr<CGlowpaneApp> m_app;
};

// Waits until the view's browser has finished loading its page after the last rebuild.
bool WaitForPreview(class CGlowpaneView* view, int timeoutMs = 20000);
// The screen's pixels of a widget as X shows them (the page included).
QImage GrabScreen(QWidget* widget);
// Writes a small solid PNG.
QString WriteSolidPng(const QString& folder, const QString& name, const QColor& colour, QSize size = {64, 64});

// main() for the editor's tests: private home, browser engine prepared, then the test class.
#define EDITOR_TEST_MAIN(TestClass)                      \
    int main(int argc, char* argv[])                     \
    {                                                    \
        EditorHome home;                                 \
        g_home = &home;                                  \
        PrepareEditorProcess(argc, argv);                \
        QApplication application(argc, argv);            \
        application.setAttribute(Qt::AA_Use96Dpi, true); \
        TestClass test;                                  \
        return QTest::qExec(&test, argc, argv);          \
    }

extern EditorHome* g_home;
