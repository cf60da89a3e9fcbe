// CGlowpaneApp: start-up in the editor's fixed order, the standard file commands, help and exit.
#include "CGlowpaneApp.h"

#include "CDialogProvider.h"
#include "CEditorAboutDlg.h"
#include "CFileTypeRegistration.h"
#include "CGlowpaneDoc.h"
#include "CHelpWindow.h"
#include "CMainFrame.h"
#include "CPlatformFolders.h"
#include "CProcessLauncher.h"
#include "CRecentFileList.h"
#include "CSettingsStore.h"
#include "CWindowPlacement.h"
#include "EditorCommands.h"
#include "IDialogProvider.h"
#include "PreviewFolder.h"
#include "ProgramFile.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

namespace {
CGlowpaneApp* g_app = nullptr;
CDialogProvider g_realDialogs;
IDialogProvider* g_dialogs = &g_realDialogs;
}  // namespace

CGlowpaneApp::CGlowpaneApp(const QString& appFolder)
    : m_strAppFolder(appFolder), m_pRecent(std::make_unique<CRecentFileList>(cmd::kRecentFileCount))
{
    g_app = this;
}

CGlowpaneApp::~CGlowpaneApp()
{
    // The settings reach the store when the application object goes, after the window.
    if (!m_bExited) ExitInstance();
    m_pHelp.reset();
    m_pFrame.reset();
    m_pDoc.reset();
    if (g_app == this) g_app = nullptr;
}

CGlowpaneApp* CGlowpaneApp::Instance() { return g_app; }
IDialogProvider& CGlowpaneApp::Dialogs() { return *g_dialogs; }
void CGlowpaneApp::SetDialogs(IDialogProvider* provider) { g_dialogs = provider ? provider : &g_realDialogs; }

QString CGlowpaneApp::WebAddress()
{
    const QString address = CSettingsStore().ReadString(QString::fromLatin1(CSettingsStore::kSettingsSection),
                                                        QStringLiteral("WebAddress"));
    if (!address.isEmpty()) return address;
    // The kit has no public site: the default address is the help beside the program.
    const QString folder = g_app ? g_app->m_strAppFolder : CPlatformFolders::ApplicationFolder();
    return QUrl::fromLocalFile(folder + QStringLiteral("/GlowHelp.html")).toString();
}

QString CGlowpaneApp::WebAddressText()
{
    const QUrl url(WebAddress());
    return url.isLocalFile() ? url.fileName() : url.toDisplayString();
}

QString CGlowpaneApp::PreviewFolder() { return EditorPreviewFolder(); }

bool CGlowpaneApp::InitInstance(const QStringList& arguments)
{
    if (m_strAppFolder.isEmpty()) m_strAppFolder = CPlatformFolders::ApplicationFolder();
    PreviewFolder();  // made now, so the first preview finds it
    m_pRecent->ReadList();

    m_pDoc = std::make_unique<CGlowpaneDoc>();
    m_pFrame = std::make_unique<CMainFrame>(m_pDoc.get());

    QFile icon(QStringLiteral(":/editor/GlowEd.svg"));
    icon.open(QIODevice::ReadOnly);
    CFileTypeRegistration::Register(QFile::decodeName(QByteArray::fromStdString(ProgramFile())), icon.readAll());

    // The command line: no argument makes a new project, a file argument opens it.
    const QStringList files = arguments.mid(1);
    if (files.isEmpty()) {
        if (!m_pDoc->OnFileNewDocument()) return false;
    } else if (!OpenDocumentFile(files.first(), false)) {
        return false;
    }

    m_pFrame->show();
    m_pFrame->WaitUntilMapped();
    m_pFrame->setAcceptDrops(true);

    m_settings.Read();
    if (m_settings.placement.width != 0 && m_settings.placement.height != 0)
        CWindowPlacement::Apply(m_settings.placement, m_pFrame.get());
    else
        CenterMainWindow();
    return true;
}

void CGlowpaneApp::CenterMainWindow()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    CWindowPlacement::SetOuterGeometry(
        m_pFrame.get(), QRect((desktop.width() - kDefaultWidth) / 2, (desktop.height() - kDefaultHeight) / 2,
                              kDefaultWidth, kDefaultHeight));
}

void CGlowpaneApp::ExitInstance()
{
    m_bExited = true;
    m_settings.Write();
    m_pRecent->WriteList();
}

void CGlowpaneApp::OnFileNew()
{
    if (!m_pDoc->SaveModified()) return;
    m_pDoc->OnFileNewDocument();
}

void CGlowpaneApp::OnFileOpen()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Open");
    request.filter = QStringLiteral("Glowpane Files (*.glw);;All Files (*)");
    request.defaultSuffix = QStringLiteral("glw");
    QString path;
    if (!Dialogs().GetOpenFileName(m_pFrame.get(), request, path)) return;
    OpenDocumentFile(path);
}

void CGlowpaneApp::OnRecentFile(int index)
{
    const QString path = m_pRecent->Files().value(index);
    if (path.isEmpty()) return;
    // A file that cannot be opened any more leaves the list.
    if (!OpenDocumentFile(path)) m_pRecent->Remove(index);
}

bool CGlowpaneApp::OpenDocumentFile(const QString& path, bool report)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    // The open project itself is not read again.
    if (!m_pDoc->GetPathName().isEmpty() && m_pDoc->GetPathName() == full) return true;
    // A file that is no project is refused before the open document is asked about or touched.
    if (!m_pDoc->ReadCandidate(full, report))
        return false;
    if (!m_pDoc->SaveModified()) {
        m_pDoc->DropCandidate();
        return false;
    }
    return m_pDoc->OnFileOpenDocument(full);
}

void CGlowpaneApp::OnAppAbout()
{
    CEditorAboutDlg dialog(m_pFrame.get());
    Dialogs().RunDialog(dialog);
}

void CGlowpaneApp::OnHelp()
{
    const QString file = QDir(m_strAppFolder).filePath(QStringLiteral("GlowHelp.html"));
    CProcessLauncher launcher;
    if (CHelpWindow::BrowserAvailable(launcher)
        && launcher.StartDetached(QStringLiteral("xdg-open"), {QUrl::fromLocalFile(file).toString()}))
        return;
    // No browser can show it: the guide opens in a window of our own.
    if (!m_pHelp)
        m_pHelp = std::make_unique<CHelpWindow>(file, m_pFrame.get());
    m_pHelp->show();
    m_pHelp->raise();
    m_pHelp->activateWindow();
}

void CGlowpaneApp::OnWebSite() { QDesktopServices::openUrl(QUrl(WebAddress())); }
