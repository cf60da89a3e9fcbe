// CGlowpaneDoc: the editor's one document — the open project and the commands that change it.
#pragma once

#include "CProject.h"
#include "CProjectSnapshot.h"

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <memory>

class CGlowpaneView;
class QAction;
class QWidget;

class CGlowpaneDoc : public QObject {
    Q_OBJECT
public:
    CGlowpaneDoc();
    ~CGlowpaneDoc() override;

    CProject& Project() { return m_project; }
    const CProject& Project() const { return m_project; }

    // Document state: title, path name and modified flag.
    QString GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& title);
    QString GetPathName() const { return m_strPathName; }
    // Sets the path, the title (the file's name) and puts the file on the recent list.
    void SetPathName(const QString& path);
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true);

    void AddView(CGlowpaneView* view);
    void RemoveView(CGlowpaneView* view);
    // Asks every view but sender to show the document again.
    void UpdateAllViews(CGlowpaneView* sender);

    // The overrides of the document framework.
    bool OnNewDocument();
    // Takes the project read by ReadCandidate (or reads path now); false leaves the open
    // document exactly as it was.
    bool OnOpenDocument(const QString& path);
    // Reads path into a project apart from the open one. A file that is no project is refused
    // with a message naming it and why (when report is set), before anything else happens.
    bool ReadCandidate(const QString& path, bool report = true);
    void DropCandidate() { m_pCandidate.reset(); }
    bool OnSaveDocument(const QString& path);

    // The whole New and Open flows of the framework: state, title, views.
    bool OnFileNewDocument();
    bool OnFileOpenDocument(const QString& path);
    // Before New, Open and closing: asks whether to save a modified document.
    // False when the user cancels or the save fails.
    bool SaveModified();
    // Saves to path, or asks for a name (Save As, or a document without a path).
    bool DoSave(const QString& path);

    // Routes a command to its handler; false when the document has none for id.
    bool OnCommand(int id);
    // The update rule of a command: enabled and checked state of its action.
    bool OnUpdateCommand(int id, QAction* action) const;

    // The handlers.
    void OnPosition(int code);
    void OnPositionCustom();
    void OnBackgroundColor();
    void OnBackgroundPicture();
    void OnLoadFlash();
    void OnRemoveFlash();
    void OnText();
    void OnFont();
    void OnTextPosition(int code);
    void OnActivateWallpaper();
    // Asks the idle delay (CIdleDelayDlg), then builds and activates; says in the status bar who starts it.
    void OnActivateScreensaver();
    static constexpr int kStatusNoteMs = 15000;
    void OnCreateScreensaver();
    void OnCreateInstaller();
    void OnDropDown(int id);
    // A file dropped on the window: a project opens, a movie or picture is taken into the
    // project, anything else is refused with a message.
    void OnDropFile(const QString& path);
    // Load a movie or background picture from path after checking that it is one.
    void LoadMovieFile(const QString& path);
    void LoadPictureFile(const QString& path);

    QUndoStack& UndoStack() { return m_undo; }

    // The name the export dialogs propose: the title without its extension.
    QString ExportFileName() const;
    // A folder below the home folder written as "~/..."; any other folder as it is.
    static QString HomeRelative(const QString& folder);

signals:
    void TitleChanged();
    void ModifiedChanged(bool modified);
    // Undo or redo became possible or impossible.
    void UndoStateChanged();

private:
    // Marks the document modified, puts the edit on the undo stack and (unless told not to)
    // updates every view.
    void Commit(bool updateViews = true);
    // Puts a state from the undo stack back into the project.
    void ApplySnapshot(const CProjectSnapshot& snapshot, bool updateViews);
    // A new history starts from the project as it is now (New, Open).
    void ResetHistory();
    // Shows "<what>: <the engine's reason>." in a message box.
    void ReportFailure(const QString& what) const;
    void ReportReason(const QString& what, const QString& why) const;
    // Shows text in the status bar for a while.
    void ShowStatus(const QString& text) const;
    // Says that a program was built, with its path and size.
    void ReportBuilt(const QString& what, const QString& path) const;
    // After loading a movie or picture: says why it failed, and marks the document modified
    // only when something changed.
    void CommitLoad(int loaded, std::int32_t sizeBefore, std::int32_t sizeAfter, const QString& what,
                    const QString& path);
    QWidget* Owner() const;

    CProject m_project;
    QString m_strTitle;
    QString m_strPathName;
    bool m_bModified = false;
    QList<CGlowpaneView*> m_views;
    QUndoStack m_undo;
    CProjectSnapshot m_baseline;             // the state the last edit (or New, Open) left
    std::unique_ptr<CProject> m_pCandidate;  // read by ReadCandidate, taken by OnOpenDocument
    QString m_strCandidatePath;
};
