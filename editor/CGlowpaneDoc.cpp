// CGlowpaneDoc: New, Open and Save of the project file, and the editing and export commands.
#include "CGlowpaneDoc.h"

#include "CCaptionTextDlg.h"
#include "CCustomPositionDlg.h"
#include "CDesktopActivation.h"
#include "CPlatformEnvironment.h"
#include "CGlowpaneApp.h"
#include "CGlowpaneView.h"
#include "CIdleDelayDlg.h"
#include "CIdleDelay.h"
#include "CInstallerInfoDlg.h"
#include "CMainFrame.h"
#include "CProcessLauncher.h"
#include "CProjectEditCommand.h"
#include "CRecentFileList.h"
#include "EditorCommands.h"
#include "Environment.h"
#include "IDialogProvider.h"
#include "InputChecks.h"
#include "RecordFields.h"
#include "CScreenMetrics.h"
#include "CWallpaperScreenDlg.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStatusBar>

namespace {
// Shows the busy cursor while it lives.
struct BusyCursor {
    // Qt keeps override cursors on a stack, so each push here needs the one pop in the destructor.
    // The users of this struct open a block of their own around the long call, so the cursor is
    // back to normal before a message box appears.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// Compares exactly, without the dot and in lower case, so the caller has to lower the suffix
// first, as OnDropFile does: "PNG" would fail here, "png" passes.
bool IsPictureExtension(const QString& suffix)
{
    for (const char* known : {"gif", "jpg", "jpeg", "png", "bmp"})
        if (suffix == QLatin1String(known))
            return true;
    return false;
}
}  // namespace

CGlowpaneDoc::CGlowpaneDoc()
{
    // The modified flag follows the history: back at the saved state, the document is unmodified.
    connect(&m_undo, &QUndoStack::cleanChanged, this, [this](bool clean) { SetModifiedFlag(!clean); });
    // indexChanged comes with each push, undo, redo and clear that moves the position in the
    // history, so the signal is passed on more often than undo or redo really switches between
    // possible and impossible. A receiver should ask the stack for the present state.
    connect(&m_undo, &QUndoStack::indexChanged, this, &CGlowpaneDoc::UndoStateChanged);
}
CGlowpaneDoc::~CGlowpaneDoc() = default;

void CGlowpaneDoc::SetTitle(const QString& title)
{
    m_strTitle = title;
    emit TitleChanged();
}

// Stores the absolute path, so a later change of the working directory cannot make Save write
// elsewhere. Called only after an open or save has succeeded, which keeps failed paths out of the
// title and the recent list.
void CGlowpaneDoc::SetPathName(const QString& path)
{
    m_strPathName = QFileInfo(path).absoluteFilePath();
    SetTitle(QFileInfo(path).fileName());
    if (CGlowpaneApp* app = CGlowpaneApp::Instance()) app->RecentFiles().Add(m_strPathName);
}

void CGlowpaneDoc::SetModifiedFlag(bool modified)
{
    // The new value is stored before the signal goes out, so a slot that calls IsModified sees it,
    // and the signal is sent only on a real change. That makes repeated calls harmless, which
    // Commit and OnSaveDocument rely on, since the undo stack's cleanChanged may already have set
    // the same value.
    const bool changed = m_bModified != modified;
    m_bModified = modified;
    if (changed) emit ModifiedChanged(modified);
}

// The list holds plain pointers and owns nothing: a view has to be removed before it is destroyed,
// or the loops over m_views would call through a dead pointer.
void CGlowpaneDoc::AddView(CGlowpaneView* view) { m_views.append(view); }
void CGlowpaneDoc::RemoveView(CGlowpaneView* view) { m_views.removeAll(view); }

// The sender is skipped because it already shows its own change; nullptr matches no view, so
// Commit and ApplySnapshot reach them all.
void CGlowpaneDoc::UpdateAllViews(CGlowpaneView* sender)
{
    for (CGlowpaneView* view : m_views)
        if (view != sender) view->OnUpdate(sender);
}

QWidget* CGlowpaneDoc::Owner() const
{
    CGlowpaneApp* app = CGlowpaneApp::Instance();
    // A null result means the dialogs are asked for without a parent window, which happens when
    // there is no application object or it has no frame yet.
    return app ? app->MainWindow() : nullptr;
}

// ---- New, Open, Save -------------------------------------------------------------------

bool CGlowpaneDoc::OnNewDocument()
{
    // Resets state only; the title and the views are left to OnFileNewDocument. With the path
    // cleared, the next Save has to ask for a name.
    m_strPathName.clear();
    SetModifiedFlag(false);
    CGlowpaneApp* app = CGlowpaneApp::Instance();
    const std::string appFolder = app ? app->m_strAppFolder.toStdString() : std::string();
    // The project's defaults: full screen, dark blue under white 9-point Verdana, the default movie.
    SetNewProjectDefaults(m_project, appFolder, GetEnvironment().GetDisplayMetrics().logPixelsY);
    // Has to come after the defaults are set, because the history takes its starting snapshot from
    // m_project as it stands at that moment.
    ResetHistory();
    return true;
}

// First half of a two-step open: the file is loaded into m_pCandidate while m_project stays
// untouched, so a caller can refuse a bad file before it asks about unsaved changes. The path is
// kept with the candidate so that OnOpenDocument can tell whether it was read for the same file.
bool CGlowpaneDoc::ReadCandidate(const QString& path, bool report)
{
    m_pCandidate = std::make_unique<CProject>();
    m_strCandidatePath = path;
    const QString what = QStringLiteral("Cannot open \"%1\"").arg(QFileInfo(path).fileName());
    // A folder is refused before Load is tried, and this message appears even when report is
    // false.
    if (QFileInfo(path).isDir()) {
        ReportReason(what, QStringLiteral("it is a folder, not a Glowpane project file"));
        m_pCandidate.reset();
        return false;
    }
    if (!m_pCandidate->Load(QFile::encodeName(path).toStdString())) {
        // A file that cannot be opened at all is always said; one that is no project only when asked.
        const GlowErr code = m_pCandidate->GetError().Code();
        if (report || code == GlowErr::kOpen || code == GlowErr::kNotRegular)
            ReportReason(what, QString::fromStdString(m_pCandidate->GetError().Message()));
        // A failed candidate must not stay behind: OnOpenDocument takes any non-null candidate
        // with a matching path as successfully read.
        m_pCandidate.reset();
        return false;
    }
    return true;
}

// Uses the waiting candidate only if its path is the very same string; another spelling of the
// same file is simply read again. Path, title and views are not touched here, OnFileOpenDocument
// sees to them.
bool CGlowpaneDoc::OnOpenDocument(const QString& path)
{
    // Nothing of the open document changes until the new one has been read whole.
    if ((!m_pCandidate || m_strCandidatePath != path) && !ReadCandidate(path))
        return false;
    m_project = std::move(*m_pCandidate);
    m_pCandidate.reset();
    // The old undo steps hold states of the project just replaced, so they have to go; undoing one
    // would put the former project's content into the new one.
    ResetHistory();
    SetModifiedFlag(false);
    return true;
}

bool CGlowpaneDoc::OnSaveDocument(const QString& path)
{
    // The modified flag is cleared only when the project really reached the file.
    if (!m_project.Save(QFile::encodeName(path).toStdString())) {
        ReportFailure(QStringLiteral("Cannot save \"%1\"").arg(QFileInfo(path).fileName()));
        return false;
    }
    // Marks this point of the history as the saved one, so undoing past it sets the modified flag
    // and coming back clears it. The explicit call below also covers a flag that was set while the
    // stack was already clean, where cleanChanged stays silent.
    m_undo.setClean();
    SetModifiedFlag(false);
    return true;
}

bool CGlowpaneDoc::OnFileNewDocument()
{
    // The title has no extension, so ExportFileName returns it whole and Save As proposes
    // "NewProject.glw".
    SetTitle(QStringLiteral("NewProject"));
    if (!OnNewDocument()) return false;
    for (CGlowpaneView* view : m_views) view->OnInitialUpdate();
    return true;
}

bool CGlowpaneDoc::OnFileOpenDocument(const QString& path)
{
    if (!OnOpenDocument(path)) return false;
    // Path and title follow only after the open has succeeded, and before the views start afresh,
    // so a view that asks for them gets the new ones.
    SetPathName(path);
    for (CGlowpaneView* view : m_views) view->OnInitialUpdate();
    return true;
}

// True means the caller may go on and replace or close the document. Answering No leaves the
// modified flag set, since nothing has been saved; after Yes, a cancelled name dialog or a failed
// write returns false just like Cancel, so the changes are not lost.
bool CGlowpaneDoc::SaveModified()
{
    if (!m_bModified) return true;
    const QString name = m_strPathName.isEmpty() ? m_strTitle : QFileInfo(m_strPathName).fileName();
    switch (CGlowpaneApp::Dialogs().AskSaveChanges(Owner(), name)) {
    case IDialogProvider::Cancel: return false;
    case IDialogProvider::No: return true;
    case IDialogProvider::Yes: break;
    }
    return DoSave(m_strPathName);
}

// An empty path means "ask": Save passes m_strPathName, which is empty for a new document, and
// Save As always passes an empty string. The dialog then proposes the present path, or the title
// with .glw if there is none.
bool CGlowpaneDoc::DoSave(const QString& path)
{
    QString target = path;
    if (target.isEmpty()) {
        FileDialogRequest request;
        request.title = QStringLiteral("Save As");
        request.filter = QStringLiteral("Glowpane Files (*.glw);;All Files (*)");
        request.defaultSuffix = QStringLiteral("glw");
        request.fileName = m_strPathName.isEmpty() ? ExportFileName() + QStringLiteral(".glw") : m_strPathName;
        if (!CGlowpaneApp::Dialogs().GetSaveFileName(Owner(), request, target)) return false;
    }
    if (!OnSaveDocument(target)) return false;
    // Only now does the document take the new name; after a failed Save As it still belongs to its
    // former file.
    SetPathName(target);
    return true;
}

// ---- Command routing --------------------------------------------------------------------

bool CGlowpaneDoc::OnCommand(int id)
{
    // The fixed positions have consecutive ids, and the distance from kPositionFull is the code
    // stored in the record: the first id gives 0, the next 1. The custom id ends the range and is
    // left out, because it needs its dialog first.
    if (id >= cmd::kPositionFull && id < cmd::kPositionCustom) {
        OnPosition(id - cmd::kPositionFull);
        return true;
    }
    switch (id) {
    case cmd::kEditUndo: m_undo.undo(); return true;
    case cmd::kEditRedo: m_undo.redo(); return true;
    // The command counts as handled whether or not the save went through; a caller who needs the
    // outcome has to use DoSave itself.
    case cmd::kFileSave: DoSave(m_strPathName); return true;
    case cmd::kFileSaveAs: DoSave(QString()); return true;
    case cmd::kPositionCustom: OnPositionCustom(); return true;
    case cmd::kBackgroundColor: OnBackgroundColor(); return true;
    case cmd::kBackgroundPicture: OnBackgroundPicture(); return true;
    case cmd::kLoadFlash: OnLoadFlash(); return true;
    case cmd::kRemoveFlash: OnRemoveFlash(); return true;
    case cmd::kText: OnText(); return true;
    case cmd::kFont: OnFont(); return true;
    case cmd::kTextTop: OnTextPosition(kTextTop); return true;
    case cmd::kTextBottom: OnTextPosition(kTextBottom); return true;
    case cmd::kActivateWallpaper: OnActivateWallpaper(); return true;
    case cmd::kActivateScreensaver: OnActivateScreensaver(); return true;
    case cmd::kCreateScreensaver: OnCreateScreensaver(); return true;
    case cmd::kCreateInstaller: OnCreateInstaller(); return true;
    case cmd::kDropPosition:
    case cmd::kDropBackground:
    case cmd::kDropTextPosition:
    case cmd::kDropExport: OnDropDown(id); return true;
    default: return false;
    }
}

bool CGlowpaneDoc::OnUpdateCommand(int id, QAction* action) const
{
    const ProjectRecord& record = m_project.Record();
    // Here the custom id is included, so its check mark is right only while the record's
    // kPositionCustom equals the distance between the two command ids. Keep both numberings in
    // step when adding a position.
    if (id >= cmd::kPositionFull && id <= cmd::kPositionCustom) {
        action->setEnabled(true);
        action->setChecked(record.position == id - cmd::kPositionFull);
        return true;
    }
    switch (id) {
    case cmd::kEditUndo: action->setEnabled(m_undo.canUndo()); return true;
    case cmd::kEditRedo: action->setEnabled(m_undo.canRedo()); return true;
    // The size of the stored picture decides between the two: 0 or less ticks the colour command,
    // anything above ticks the picture command, so exactly one of them is checked.
    case cmd::kBackgroundColor: action->setChecked(record.backgroundSize <= 0); return true;
    case cmd::kBackgroundPicture: action->setChecked(record.backgroundSize > 0); return true;
    case cmd::kTextTop: action->setChecked(record.textPosition == kTextTop); return true;
    case cmd::kTextBottom: action->setChecked(record.textPosition == kTextBottom); return true;
    default: return false;
    }
}

// Called after a handler has already changed m_project. m_baseline still holds the state before
// the edit, so the two together make one undo step, however many fields the handler wrote. A
// handler that changes the record without calling this would have its change swallowed by the next
// step.
void CGlowpaneDoc::Commit(bool updateViews)
{
    CProjectSnapshot after = CProjectSnapshot::Take(m_project, &m_baseline);
    // QUndoStack takes ownership of the command, drops any steps that could still be redone and
    // calls the command's redo at once. The callback may keep this, since the stack is a member of
    // the document and its commands cannot outlive it.
    m_undo.push(new CProjectEditCommand(
        QString(), m_baseline, after, updateViews,
        [this](const CProjectSnapshot& snapshot, bool update) { ApplySnapshot(snapshot, update); }));
    // The state after this edit is the state before the next one.
    m_baseline = std::move(after);
    SetModifiedFlag(true);
    if (updateViews)
        UpdateAllViews(nullptr);
}

void CGlowpaneDoc::ApplySnapshot(const CProjectSnapshot& snapshot, bool updateViews)
{
    snapshot.Restore(m_project);
    // Moves the baseline along with undo and redo. After edits A and B, undoing B makes A's state
    // the baseline, so a new edit C is recorded as going from A to C and not from B. The modified
    // flag is left to the stack's cleanChanged.
    m_baseline = snapshot;
    if (updateViews)
        UpdateAllViews(nullptr);
}

void CGlowpaneDoc::ResetHistory()
{
    m_undo.clear();
    m_baseline = CProjectSnapshot::Take(m_project, nullptr);
}

void CGlowpaneDoc::ReportFailure(const QString& what) const
{
    ReportReason(what, QString::fromStdString(m_project.GetError().Message()));
}

void CGlowpaneDoc::ReportReason(const QString& what, const QString& why) const
{
    // Adds the colon and the final full stop itself, so both parts have to come without closing
    // punctuation.
    CGlowpaneApp::Dialogs().ShowMessage(Owner(), what + QStringLiteral(": ") + why + QLatin1Char('.'));
}

void CGlowpaneDoc::ShowStatus(const QString& text) const
{
    CGlowpaneApp* app = CGlowpaneApp::Instance();
    if (!app || !app->MainWindow())
        return;
    app->MainWindow()->statusBar()->showMessage(text, kStatusNoteMs);
    // Painted now: a long action follows on this thread.
    app->MainWindow()->statusBar()->repaint();
}

// The blob sizes show whether a failed load still altered the project. Failing with 5000 before
// and 5000 after gives only the message; failing with 5000 before and 0 after also commits, so
// that undo can bring the old blob back. A successful load always commits, even at equal size.
void CGlowpaneDoc::CommitLoad(int loaded, std::int32_t sizeBefore, std::int32_t sizeAfter, const QString& what,
                              const QString& path)
{
    if (!loaded)
        ReportFailure(QStringLiteral("Cannot load %1 \"%2\"").arg(what, QFileInfo(path).fileName()));
    // A failure that happened before the old blob was given up changed nothing.
    if (loaded || sizeBefore != sizeAfter)
        Commit();
}

// ---- Editing commands -------------------------------------------------------------------

void CGlowpaneDoc::OnPosition(int code)
{
    // Choosing the position already in force must not add an empty undo step or mark the document
    // modified.
    if (m_project.Record().position == code) return;
    m_project.Record().position = code;
    Commit();
}

void CGlowpaneDoc::OnPositionCustom()
{
    ProjectRecord& record = m_project.Record();
    const std::int32_t previous = record.position;
    CCustomPositionDlg dialog(Owner());
    dialog.m_strLeft = FieldQString(record.customLeft);
    dialog.m_strTop = FieldQString(record.customTop);
    dialog.m_strWidth = FieldQString(record.customWidth);
    dialog.m_strHeight = FieldQString(record.customHeight);
    if (!CGlowpaneApp::Dialogs().RunDialog(dialog)) {
        // A cancelled dialog changes nothing: the position stays what the preview shows.
        record.position = previous;
        return;
    }
    // Position and all four fields are written before the single Commit, so one undo takes back
    // the whole dialog. Each text is cut to kLimit on its way into the record.
    record.position = kPositionCustom;
    SetFieldTextCut(record.customLeft, dialog.m_strLeft, CCustomPositionDlg::kLimit);
    SetFieldTextCut(record.customTop, dialog.m_strTop, CCustomPositionDlg::kLimit);
    SetFieldTextCut(record.customWidth, dialog.m_strWidth, CCustomPositionDlg::kLimit);
    SetFieldTextCut(record.customHeight, dialog.m_strHeight, CCustomPositionDlg::kLimit);
    Commit();
}

void CGlowpaneDoc::OnBackgroundColor()
{
    QColor colour = ColorFromRef(m_project.Record().backgroundColour);
    if (!CGlowpaneApp::Dialogs().ChooseColor(Owner(), colour)) return;
    m_project.Record().backgroundColour = RefFromColor(colour);
    // A stored picture would keep the picture command ticked, so choosing a colour removes it.
    // Both changes share one Commit, and undo restores the colour and the picture together.
    m_project.RemoveBackgroundPicture();  // the background extension stays
    Commit();
}

void CGlowpaneDoc::OnBackgroundPicture()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Load Background Picture");
    request.filter = QStringLiteral("Picture Files (*.gif *.jpg *.jpeg *.png *.bmp);;All Files (*)");
    QString path;
    if (!CGlowpaneApp::Dialogs().GetOpenFileName(Owner(), request, path)) return;
    LoadPictureFile(path);
}

// Shared by the menu command and OnDropFile. The file dialog also offers all files, so the
// extension proves nothing; the check runs first and a refused file leaves the project and its
// history untouched.
void CGlowpaneDoc::LoadPictureFile(const QString& path)
{
    const QString problem = QString::fromStdString(InputChecks::PictureProblem(QFile::encodeName(path).toStdString()));
    if (!problem.isEmpty()) {
        ReportReason(QStringLiteral("Cannot load the picture \"%1\"").arg(QFileInfo(path).fileName()), problem);
        return;
    }
    // Has to be read before the load, which may change the record; CommitLoad compares it with the
    // size afterwards.
    const std::int32_t before = m_project.Record().backgroundSize;
    const int loaded = m_project.LoadBackgroundPicture(QFile::encodeName(path).toStdString());
    CommitLoad(loaded, before, m_project.Record().backgroundSize, QStringLiteral("the picture"), path);
}

void CGlowpaneDoc::OnLoadFlash()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Load Flash File");
    request.filter = QStringLiteral("Flash Files (*.swf);;All Files (*)");
    QString path;
    if (!CGlowpaneApp::Dialogs().GetOpenFileName(Owner(), request, path)) return;
    LoadMovieFile(path);
}

void CGlowpaneDoc::LoadMovieFile(const QString& path)
{
    // Same order as for pictures: check, note the old size, load, then let CommitLoad decide on
    // message and undo step.
    const QString problem = QString::fromStdString(InputChecks::MovieProblem(QFile::encodeName(path).toStdString()));
    if (!problem.isEmpty()) {
        ReportReason(QStringLiteral("Cannot load the Flash file \"%1\"").arg(QFileInfo(path).fileName()), problem);
        return;
    }
    const std::int32_t before = m_project.Record().movieSize;
    const int loaded = m_project.LoadMovie(QFile::encodeName(path).toStdString());
    CommitLoad(loaded, before, m_project.Record().movieSize, QStringLiteral("the Flash file"), path);
}

void CGlowpaneDoc::OnRemoveFlash()
{
    m_project.RemoveMovie();
    Commit();
}

void CGlowpaneDoc::OnText()
{
    CCaptionTextDlg dialog(Owner());
    dialog.m_strText = CaptionFromRecord(m_project.Record());
    if (!CGlowpaneApp::Dialogs().RunDialog(dialog)) return;
    SetCaption(m_project.Record(), dialog.m_strText, CCaptionTextDlg::kLimit);
    Commit();
}

void CGlowpaneDoc::OnFont()
{
    ProjectRecord& record = m_project.Record();
    QFont font = FontFromLogFont(record.font);
    QColor colour = ColorFromRef(record.textColour);
    if (!CGlowpaneApp::Dialogs().ChooseFont(Owner(), font, colour)) return;
    // A font's point size turns into pixels through the screen's vertical dots per inch: 9 points
    // at 96 per inch are 9 * 96 / 72 = 12 pixels.
    record.font = LogFontFromFont(font, GetEnvironment().GetDisplayMetrics().logPixelsY);
    record.textColour = RefFromColor(colour);
    Commit();
}

void CGlowpaneDoc::OnTextPosition(int code)
{
    if (m_project.Record().textPosition == code) return;
    m_project.Record().textPosition = code;
    Commit();
}

// ---- Export commands: the modified flag stays as it is ----------------------------------

void CGlowpaneDoc::OnActivateWallpaper()
{
    // With several screens, which one: all of them, or one that gets a page of its own.
    auto* desktop = dynamic_cast<CPlatformEnvironment*>(&GetEnvironment());
    const std::vector<CScreenMetrics::Screen> screens = CScreenMetrics::All();
    // Stays empty unless the user picks one screen, and empty stands for all of them. The question
    // is skipped with a single screen or when the environment is not a CPlatformEnvironment.
    QString screen;
    if (desktop && screens.size() > 1) {
        QList<CWallpaperScreenDlg::Screen> choices;
        for (const CScreenMetrics::Screen& each : screens)
            choices.append({each.name, each.size});
        CWallpaperScreenDlg dialog(choices, Owner());
        if (!CGlowpaneApp::Dialogs().RunDialog(dialog))
            return;
        screen = dialog.m_strScreen;
    }
    std::string path;
    if (!screen.isEmpty()) {
        path = CDesktopActivation::ScreenPagePath(screen).toStdString();
        if (path.empty()) {
            ReportFailure(
                QStringLiteral("Cannot activate the wallpaper: the page folder of %1 cannot be made").arg(screen));
            return;
        }
    }
    ShowStatus(QStringLiteral("Activating the wallpaper..."));
    int activated = 0;
    {
        // The block ends before any message is shown, so the busy cursor never lies over a dialog
        // that waits for the user. The screen choice is held by the shared environment object, so
        // it is set just for this call and put back to empty whether or not the activation worked.
        BusyCursor busy;
        if (desktop)
            desktop->SetScreen(screen);  // its metrics for the page, its own record
        activated = m_project.SetAsWallpaper(path);
        if (desktop)
            desktop->SetScreen(QString());
    }
    if (activated) {
        // A still instead of the movie (Plasma without our plugin) is said, not only shown.
        if (desktop && !desktop->WallpaperNote().isEmpty()) {
            ShowStatus(QStringLiteral("The desktop shows a still of %1").arg(ExportFileName()));
            CGlowpaneApp::Dialogs().ShowInformation(
                Owner(), QStringLiteral("The wallpaper is set, but only as a still picture: %1.").arg(desktop->WallpaperNote()));
            return;
        }
        // The two-argument form of arg fills both places in one pass, so a title that itself
        // contains "%2" is not filled in by mistake.
        QString played = screen.isEmpty() ? QStringLiteral("The desktop plays %1").arg(ExportFileName())
                                          : QStringLiteral("The desktop plays %1 on %2").arg(ExportFileName(), screen);
        // How it shows until the next login (GNOME Shell loads our extension only then).
        if (desktop && !desktop->WallpaperRemark().isEmpty())
            played += QStringLiteral("; ") + desktop->WallpaperRemark();
        ShowStatus(played);
        return;
    }
    // Takes down the "Activating" note, which would otherwise stand beside the error for up to
    // kStatusNoteMs.
    ShowStatus(QString());
    // Where no wallpaper can show in this session, the reason says so.
    if (desktop && !desktop->WallpaperObstacle().isEmpty())
        ReportFailure(QStringLiteral("Cannot activate the wallpaper: %1").arg(desktop->WallpaperObstacle()));
    else
        ReportFailure(QStringLiteral("Cannot activate the wallpaper"));
}

void CGlowpaneDoc::OnActivateScreensaver()
{
    // The idle delay is Glowpane's own watcher's; where XScreenSaver runs, its settings decide.
    CProcessLauncher launcher;
    CIdleDelayDlg dialog(Owner());
    // Seconds are rounded up to whole minutes: 600 gives 659 / 60 = 10, 61 gives 120 / 60 = 2, and
    // even 1 second shows as 1 minute, so a short delay does not appear as 0.
    dialog.m_nMinutes = (CIdleDelay::EffectiveDelay(launcher) + 59) / 60;
    if (!CGlowpaneApp::Dialogs().RunDialog(dialog)) return;
    // Stored before the installation is tried, so the chosen delay remains even if that fails.
    CIdleDelay::StoreDelay(dialog.m_nMinutes * 60);
    ShowStatus(QStringLiteral("Activating the screensaver..."));
    int installed = 0;
    {
        BusyCursor busy;
        installed = m_project.InstallScreenSaver(std::string(), std::string());
    }
    if (!installed) {
        ShowStatus(QString());
        ReportFailure(QStringLiteral("Cannot activate the screensaver"));
        return;
    }
    // Who starts it when the computer is idle, in the status bar.
    const auto* desktop = dynamic_cast<const CPlatformEnvironment*>(&GetEnvironment());
    CGlowpaneApp* app = CGlowpaneApp::Instance();
    if (desktop && app && app->MainWindow())
        app->MainWindow()->statusBar()->showMessage(desktop->ScreenSaverNote(), kStatusNoteMs);
}

QString CGlowpaneDoc::ExportFileName() const
{
    const QString title = m_strTitle;
    const int dot = title.lastIndexOf(QLatin1Char('.'));
    // Cuts at the last dot only: "a.b.glw" becomes "a.b". A title without a dot gives -1 and one
    // such as ".glw" gives 0; both stay whole, so the proposed name does not become empty through
    // the cut.
    return dot > 0 ? title.left(dot) : title;
}

void CGlowpaneDoc::OnCreateScreensaver()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Create Screensaver");
    request.filter = QStringLiteral("Screensaver file (*.scr);;All Files (*)");
    request.defaultSuffix = QStringLiteral("scr");
    request.fileName = ExportFileName();
    QString path;
    if (!CGlowpaneApp::Dialogs().GetSaveFileName(Owner(), request, path)) return;
    int built = 0;
    {
        BusyCursor busy;
        built = m_project.BuildScreenSaver(QFile::encodeName(path).toStdString(), std::string());
    }
    if (!built)
        ReportFailure(QStringLiteral("Cannot create the screensaver \"%1\"").arg(QFileInfo(path).fileName()));
    else
        ReportBuilt(QStringLiteral("screensaver"), path);
}

void CGlowpaneDoc::ReportBuilt(const QString& what, const QString& path) const
{
    // The size is read from the disk here, so this may run only after the build has finished
    // writing the file.
    const QFileInfo info(path);
    CGlowpaneApp::Dialogs().ShowInformation(
        Owner(),
        QStringLiteral("The %1 was created:\n%2 (%3).")
            .arg(what, info.absoluteFilePath(), QLocale::system().formattedDataSize(info.size())));
}

void CGlowpaneDoc::OnCreateInstaller()
{
    ProjectRecord& record = m_project.Record();
    CGlowpaneApp* app = CGlowpaneApp::Instance();
    CInstallerInfoDlg dialog(Owner());
    dialog.m_strName = FieldQString(record.installerName);
    // The installer's own name wins; the project's name stands in only while that is empty. The
    // name is not among the remembered defaults.
    if (dialog.m_strName.isEmpty()) dialog.m_strName = FieldQString(record.name);
    dialog.m_strAdditional = FieldQString(record.additionalInfo);
    dialog.m_nWallpaperState = record.wallpaperState;
    dialog.m_nScreensaverState = record.screensaverState;
    dialog.m_strFolder = FieldQString(record.installationFolder);
    dialog.m_bUseWindowsFolder = record.useWindowsFolder != 0;
    dialog.m_strCopyright = FieldQString(record.copyright);
    if (!record.installerInfoSet && app) {
        // A project whose information was never entered gets the values last entered.
        const InstallerDefaults& defaults = app->m_settings.defaults;
        dialog.m_strAdditional = FieldQString(defaults.additionalInfo);
        dialog.m_strFolder = FieldQString(defaults.installationFolder);
        dialog.m_bUseWindowsFolder = defaults.useWindowsFolder != 0;
        dialog.m_strCopyright = FieldQString(defaults.copyright);
        dialog.m_nWallpaperState = defaults.wallpaperState;
        dialog.m_nScreensaverState = defaults.screensaverState;
    }
    // Reached when neither the project nor the defaults name a folder. Someone who empties the
    // field and confirms will find this proposal again next time.
    if (dialog.m_strFolder.isEmpty())
        dialog.m_strFolder = HomeRelative(QString::fromStdString(GetEnvironment().GetWindowsFolder()));
    if (!CGlowpaneApp::Dialogs().RunDialog(dialog)) return;

    // The answers go into the record before the build, because BuildInstaller is given nothing but
    // the target path. They are committed as an undo step of their own and stay, with the document
    // marked modified, even if the file dialog below is cancelled or the build fails.
    SetFieldTextCut(record.installerName, dialog.m_strName, CInstallerInfoDlg::kNameLimit);
    SetFieldTextCut(record.additionalInfo, dialog.m_strAdditional, CInstallerInfoDlg::kAdditionalLimit);
    SetFieldTextCut(record.installationFolder, dialog.m_strFolder, CInstallerInfoDlg::kFolderLimit);
    record.useWindowsFolder = dialog.m_bUseWindowsFolder ? 1 : 0;
    SetFieldTextCut(record.copyright, dialog.m_strCopyright, CInstallerInfoDlg::kCopyrightLimit);
    record.wallpaperState = dialog.m_nWallpaperState;
    record.screensaverState = dialog.m_nScreensaverState;
    // From now on the project's own values fill the dialog, and the remembered defaults no longer
    // replace them.
    record.installerInfoSet = 1;
    Commit(false);  // the page does not show these fields: no view update
    if (app) {
        // Remembered for the next project whose information was never entered; they live in the
        // application's settings, outside the undo history, so undoing the edit does not take them
        // back.
        InstallerDefaults& defaults = app->m_settings.defaults;
        SetFieldTextCut(defaults.additionalInfo, dialog.m_strAdditional, CInstallerInfoDlg::kAdditionalLimit);
        SetFieldTextCut(defaults.installationFolder, dialog.m_strFolder, CInstallerInfoDlg::kFolderLimit);
        defaults.useWindowsFolder = record.useWindowsFolder;
        SetFieldTextCut(defaults.copyright, dialog.m_strCopyright, CInstallerInfoDlg::kCopyrightLimit);
        defaults.wallpaperState = record.wallpaperState;
        defaults.screensaverState = record.screensaverState;
    }

    FileDialogRequest request;
    request.title = QStringLiteral("Create Installer");
    request.filter = QStringLiteral("Installer (*.run);;All Files (*)");
    request.defaultSuffix = QStringLiteral("run");
    request.fileName = ExportFileName();
    QString path;
    if (!CGlowpaneApp::Dialogs().GetSaveFileName(Owner(), request, path)) return;
    int built = 0;
    {
        BusyCursor busy;
        built = m_project.BuildInstaller(QFile::encodeName(path).toStdString());
    }
    if (!built)
        ReportFailure(QStringLiteral("Cannot create the installer \"%1\"").arg(QFileInfo(path).fileName()));
    else
        ReportBuilt(QStringLiteral("installer"), path);
}

void CGlowpaneDoc::OnDropDown(int id)
{
    CGlowpaneApp* app = CGlowpaneApp::Instance();
    if (!app || !app->MainWindow()) return;
    app->MainWindow()->OnToolbarDropDown(id);
}

void CGlowpaneDoc::OnDropFile(const QString& path)
{
    const QFileInfo info(path);
    // Lowered so that "MOVIE.SWF" is accepted too. Each branch also asks isFile, so a folder named
    // "x.swf" ends in the refusal message.
    const QString suffix = info.suffix().toLower();
    if (info.isFile() && suffix == QLatin1String("glw")) {
        // Goes through the application and not straight to OnFileOpenDocument, because that path
        // asks about unsaved changes first. Movies and pictures only edit the open project and can
        // be undone, so they need no such question.
        if (CGlowpaneApp* app = CGlowpaneApp::Instance())
            app->OpenDocumentFile(path);
    } else if (info.isFile() && suffix == QLatin1String("swf")) {
        LoadMovieFile(path);
    } else if (info.isFile() && IsPictureExtension(suffix)) {
        LoadPictureFile(path);
    } else {
        ReportReason(QStringLiteral("Cannot use \"%1\"").arg(info.fileName()),
                     QStringLiteral("drop a Glowpane project (.glw), a Flash movie (.swf) or a picture "
                                    "(.gif, .jpg, .jpeg, .png, .bmp)"));
    }
}

QString CGlowpaneDoc::HomeRelative(const QString& folder)
{
    // Written as "~/..." so that an installer proposes the same folder in its user's own home.
    const QString home = QDir::homePath();
    // The added slash keeps a mere common beginning from matching: with the home "/home/user",
    // "/home/user/Wall" becomes "~/Wall", while "/home/user2/Wall" and "/home/user" itself come
    // back unchanged.
    if (!home.isEmpty() && home != QLatin1String("/") && folder.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + folder.mid(home.size());
    return folder;
}
