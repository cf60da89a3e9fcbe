// CGlowpaneDoc: New, Open and Save of the project file, and the editing and export commands.
#include "CGlowpaneDoc.h"

#include "CCaptionTextDlg.h"
#include "CCustomPositionDlg.h"
#include "CPlatformEnvironment.h"
#include "CGlowpaneApp.h"
#include "CGlowpaneView.h"
#include "CIdleDelayDlg.h"
#include "CIdleDelay.h"
#include "CInstallerInfoDlg.h"
#include "CMainFrame.h"
#include "CProcessLauncher.h"
#include "CRecentFileList.h"
#include "EditorCommands.h"
#include "Environment.h"
#include "IDialogProvider.h"
#include "RecordFields.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>

CGlowpaneDoc::CGlowpaneDoc() = default;
CGlowpaneDoc::~CGlowpaneDoc() = default;

void CGlowpaneDoc::SetTitle(const QString& title)
{
    m_strTitle = title;
    emit TitleChanged();
}

void CGlowpaneDoc::SetPathName(const QString& path)
{
    m_strPathName = QFileInfo(path).absoluteFilePath();
    SetTitle(QFileInfo(path).fileName());
    if (CGlowpaneApp* app = CGlowpaneApp::Instance()) app->RecentFiles().Add(m_strPathName);
}

void CGlowpaneDoc::SetModifiedFlag(bool modified)
{
    const bool changed = m_bModified != modified;
    m_bModified = modified;
    if (changed) emit ModifiedChanged(modified);
}

void CGlowpaneDoc::AddView(CGlowpaneView* view) { m_views.append(view); }
void CGlowpaneDoc::RemoveView(CGlowpaneView* view) { m_views.removeAll(view); }

void CGlowpaneDoc::UpdateAllViews(CGlowpaneView* sender)
{
    for (CGlowpaneView* view : m_views)
        if (view != sender) view->OnUpdate(sender);
}

QWidget* CGlowpaneDoc::Owner() const
{
    CGlowpaneApp* app = CGlowpaneApp::Instance();
    return app ? app->MainWindow() : nullptr;
}

// ---- New, Open, Save -------------------------------------------------------------------

bool CGlowpaneDoc::OnNewDocument()
{
    m_strPathName.clear();
    SetModifiedFlag(false);
    CGlowpaneApp* app = CGlowpaneApp::Instance();
    const std::string appFolder = app ? app->m_strAppFolder.toStdString() : std::string();
    // The project's defaults: full screen, dark blue under white 9-point Verdana, the default movie.
    SetNewProjectDefaults(m_project, appFolder, GetEnvironment().GetDisplayMetrics().logPixelsY);
    return true;
}

bool CGlowpaneDoc::OnOpenDocument(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        CGlowpaneApp::Dialogs().ShowMessage(Owner(), QStringLiteral("Failed to open document."));
        return false;
    }
    file.close();
    SetModifiedFlag(false);
    return m_project.Load(QFile::encodeName(path).toStdString()) != 0;
}

bool CGlowpaneDoc::OnSaveDocument(const QString& path)
{
    // The modified flag is cleared only when the project really reached the file.
    if (!m_project.Save(QFile::encodeName(path).toStdString())) {
        ReportFailure(QStringLiteral("Cannot save \"%1\"").arg(QFileInfo(path).fileName()));
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool CGlowpaneDoc::OnFileNewDocument()
{
    SetTitle(QStringLiteral("NewProject"));
    if (!OnNewDocument()) return false;
    for (CGlowpaneView* view : m_views) view->OnInitialUpdate();
    return true;
}

bool CGlowpaneDoc::OnFileOpenDocument(const QString& path)
{
    if (!OnOpenDocument(path)) return false;
    SetPathName(path);
    for (CGlowpaneView* view : m_views) view->OnInitialUpdate();
    return true;
}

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
    SetPathName(target);
    return true;
}

// ---- Command routing --------------------------------------------------------------------

bool CGlowpaneDoc::OnCommand(int id)
{
    if (id >= cmd::kPositionFull && id < cmd::kPositionCustom) {
        OnPosition(id - cmd::kPositionFull);
        return true;
    }
    switch (id) {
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
    if (id >= cmd::kPositionFull && id <= cmd::kPositionCustom) {
        action->setEnabled(true);
        action->setChecked(record.position == id - cmd::kPositionFull);
        return true;
    }
    switch (id) {
    case cmd::kBackgroundColor: action->setChecked(record.backgroundSize <= 0); return true;
    case cmd::kBackgroundPicture: action->setChecked(record.backgroundSize > 0); return true;
    case cmd::kTextTop: action->setChecked(record.textPosition == kTextTop); return true;
    case cmd::kTextBottom: action->setChecked(record.textPosition == kTextBottom); return true;
    default: return false;
    }
}

void CGlowpaneDoc::Commit()
{
    SetModifiedFlag(true);
    UpdateAllViews(nullptr);
}

void CGlowpaneDoc::ReportFailure(const QString& what) const
{
    CGlowpaneApp::Dialogs().ShowMessage(
        Owner(), what + QStringLiteral(": ") + QString::fromStdString(m_project.GetError().Message()) + QLatin1Char('.'));
}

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
    m_project.RemoveBackgroundPicture();  // the background extension stays
    Commit();
}

void CGlowpaneDoc::OnBackgroundPicture()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Load Background Picture");
    request.filter = QStringLiteral("Picture Files (*.gif *.jpg *.png *.bmp);;All Files (*)");
    QString path;
    if (!CGlowpaneApp::Dialogs().GetOpenFileName(Owner(), request, path)) return;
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
    if (m_project.SetAsWallpaper(std::string()))
        return;
    // Where no wallpaper can show in this session, the reason says so.
    const auto* desktop = dynamic_cast<const CPlatformEnvironment*>(&GetEnvironment());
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
    dialog.m_nMinutes = (CIdleDelay::EffectiveDelay(launcher) + 59) / 60;
    if (!CGlowpaneApp::Dialogs().RunDialog(dialog)) return;
    CIdleDelay::StoreDelay(dialog.m_nMinutes * 60);
    if (!m_project.InstallScreenSaver(std::string(), std::string())) {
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
    if (!m_project.BuildScreenSaver(QFile::encodeName(path).toStdString(), std::string()))
        ReportFailure(QStringLiteral("Cannot create the screensaver \"%1\"").arg(QFileInfo(path).fileName()));
}

void CGlowpaneDoc::OnCreateInstaller()
{
    ProjectRecord& record = m_project.Record();
    CGlowpaneApp* app = CGlowpaneApp::Instance();
    CInstallerInfoDlg dialog(Owner());
    dialog.m_strName = FieldQString(record.installerName);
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
    if (dialog.m_strFolder.isEmpty())
        dialog.m_strFolder = QString::fromStdString(GetEnvironment().GetWindowsFolder());
    if (!CGlowpaneApp::Dialogs().RunDialog(dialog)) return;

    SetFieldTextCut(record.installerName, dialog.m_strName, CInstallerInfoDlg::kNameLimit);
    SetFieldTextCut(record.additionalInfo, dialog.m_strAdditional, CInstallerInfoDlg::kAdditionalLimit);
    SetFieldTextCut(record.installationFolder, dialog.m_strFolder, CInstallerInfoDlg::kFolderLimit);
    record.useWindowsFolder = dialog.m_bUseWindowsFolder ? 1 : 0;
    SetFieldTextCut(record.copyright, dialog.m_strCopyright, CInstallerInfoDlg::kCopyrightLimit);
    record.wallpaperState = dialog.m_nWallpaperState;
    record.screensaverState = dialog.m_nScreensaverState;
    record.installerInfoSet = 1;
    SetModifiedFlag(true);  // the page does not show these fields: no view update
    if (app) {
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
    if (!m_project.BuildInstaller(QFile::encodeName(path).toStdString()))
        ReportFailure(QStringLiteral("Cannot create the installer \"%1\"").arg(QFileInfo(path).fileName()));
}

void CGlowpaneDoc::OnDropDown(int id)
{
    CGlowpaneApp* app = CGlowpaneApp::Instance();
    if (!app || !app->MainWindow()) return;
    app->MainWindow()->OnToolbarDropDown(id);
}
