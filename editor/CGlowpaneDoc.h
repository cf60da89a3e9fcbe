// CGlowpaneDoc: the editor's one document — the open project and the commands that change it.
#pragma once

#include "CProject.h"

#include <QObject>
#include <QString>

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
    bool OnOpenDocument(const QString& path);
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

    // The name the export dialogs propose: the title without its extension.
    QString ExportFileName() const;

signals:
    void TitleChanged();
    void ModifiedChanged(bool modified);

private:
    // Marks the document modified and updates every view.
    void Commit();
    // Shows "<what>: <the engine's reason>." in a message box.
    void ReportFailure(const QString& what) const;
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
};
