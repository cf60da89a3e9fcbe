// CGlowpaneApp: the editor's application object — folders, settings, the document and its frame.
#pragma once

#include "EditorSettings.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class CGlowpaneDoc;
class CHelpWindow;
class CMainFrame;
class CRecentFileList;
class IDialogProvider;

class CGlowpaneApp : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultWidth = 672;
    static constexpr int kDefaultHeight = 598;

    // appFolder empty: the running program's folder.
    explicit CGlowpaneApp(const QString& appFolder = QString());
    ~CGlowpaneApp() override;

    // The one application object of the process (null before construction and after exit).
    static CGlowpaneApp* Instance();
    // The dialogs every part of the editor asks through; tests install their own.
    static IDialogProvider& Dialogs();
    static void SetDialogs(IDialogProvider* provider);  // nullptr: the real dialogs

    // The product's web address (a setting; by default the bundled help) and its label text.
    static QString WebAddress();
    static QString WebAddressText();
    // The folder the preview page is written to.
    static QString PreviewFolder();

    // Start-up: folders, file type, document and frame, command line, placement.
    // False ends the program (the command line could not be processed).
    bool InitInstance(const QStringList& arguments);
    // Writes the settings record and the recent-file list.
    void ExitInstance();

    // Standard file commands.
    void OnFileNew();
    void OnFileOpen();
    void OnRecentFile(int index);
    // Opens a project in the one document, after asking about unsaved changes. A file that is
    // no project changes nothing and is refused with a message (unless report is false).
    bool OpenDocumentFile(const QString& path, bool report = true);
    void OnAppAbout();
    void OnHelp();
    void OnWebSite();

    QString m_strAppFolder;      // no trailing slash
    EditorSettings m_settings;   // read at start, written at exit

    CGlowpaneDoc* Document() const { return m_pDoc.get(); }
    CMainFrame* MainWindow() const { return m_pFrame.get(); }
    CRecentFileList& RecentFiles() const { return *m_pRecent; }
    // The guide's own window, once Help has needed it.
    CHelpWindow* HelpWindow() const { return m_pHelp.get(); }

private:
    void CenterMainWindow();

    std::unique_ptr<CRecentFileList> m_pRecent;
    std::unique_ptr<CGlowpaneDoc> m_pDoc;
    std::unique_ptr<CMainFrame> m_pFrame;
    std::unique_ptr<CHelpWindow> m_pHelp;
    bool m_bExited = false;
};
