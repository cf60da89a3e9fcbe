// CMainFrame: builds each bar in its own helper; routes commands to the document and application.
#include "CMainFrame.h"

#include "CCommandActions.h"
#include "CDesktopControl.h"
#include "CDropDownButton.h"
#include "CGlowpaneApp.h"
#include "CGlowpaneDoc.h"
#include "CGlowpaneView.h"
#include "CKeyIndicators.h"
#include "CProcessLauncher.h"
#include "CRecentFileList.h"
#include "CScreenSaverRegistration.h"
#include "CSettingsStore.h"
#include "CWindowPlacement.h"
#include "EditorCommands.h"
#include "EditorControlIds.h"
#include "IDialogProvider.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QToolBar>
#include <QWindow>

namespace {
// Where each drop-down button's menu lies in the main menu: positions, separators counted.
struct DropDownPath {
    // The command id of the toolbar button, which DropDownMenu searches for.
    int id;
    // One position per menu level, counted from 0. {1, 6, 1} is Edit, then its seventh entry Text,
    // then the second entry in there, Text Position.
    int path[3];
    // How many entries of path count. The rest are filler, which the value alone cannot show,
    // since 0 is a valid position too.
    int depth;
};
// These positions mirror BuildFileMenu and BuildEditMenu. An entry or separator added there ahead
// of one of these menus shifts it, and the path here must follow.
constexpr DropDownPath kDropDownPaths[] = {
    {cmd::kDropPosition, {1, 4, 0}, 2},
    {cmd::kDropTextPosition, {1, 6, 1}, 3},
    {cmd::kDropBackground, {1, 5, 0}, 2},
    {cmd::kDropExport, {0, 5, 0}, 2},
};
}  // namespace

// The order matters: the menus are built before the toolbar, because BuildToolBar finds its
// drop-down menus by walking the finished menu bar. The caption is set once by hand at the end,
// since the signals only report later changes.
CMainFrame::CMainFrame(CGlowpaneDoc* doc) : m_pDoc(doc), m_pCommands(new CCommandActions(this))
{
    setWindowIcon(QIcon(QStringLiteral(":/editor/GlowEd.svg")));
    m_pView = new CGlowpaneView(doc, this);
    setCentralWidget(m_pView);
    BuildFileMenu();
    BuildEditMenu();
    BuildViewMenu();
    BuildHelpMenu();
    BuildToolBar();
    BuildStatusBar();
    // Actions that belong to the window itself keep their shortcuts working while the toolbar is
    // hidden.
    for (QAction* action : m_pCommands->All()) addAction(action);
    connect(m_pCommands, &CCommandActions::Command, this, &CMainFrame::OnCommand);
    connect(m_pDoc, &CGlowpaneDoc::TitleChanged, this, &CMainFrame::UpdateCaption);
    connect(m_pDoc, &CGlowpaneDoc::ModifiedChanged, this, &QWidget::setWindowModified);
    connect(m_pDoc, &CGlowpaneDoc::UndoStateChanged, this, &CMainFrame::UpdateCommandUI);
    UpdateCaption();
}

CMainFrame::~CMainFrame() = default;

QAction* CMainFrame::Action(int id) const { return m_pCommands->Action(id); }

// ---- Menus ------------------------------------------------------------------------------

QMenu* CMainFrame::AddMenu(QMenu* parent, const QString& title)
{
    QMenu* menu = parent ? parent->addMenu(title) : menuBar()->addMenu(title);
    // Submenus made here are connected as well, so check marks and grey entries are brought up to
    // date each time a menu opens.
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
    return menu;
}

void CMainFrame::AddActions(QMenu* menu, std::initializer_list<int> ids)
{
    for (int id : ids) {
        // 0 stands for a separator in these lists, so it cannot serve as a command id here.
        if (id == 0)
            menu->addSeparator();
        else
            menu->addAction(Action(id));
    }
}

void CMainFrame::BuildFileMenu()
{
    QMenu* file = AddMenu(nullptr, QStringLiteral("&File"));
    AddActions(file, {cmd::kFileNew, cmd::kFileOpen, cmd::kFileSave, cmd::kFileSaveAs, 0});
    QMenu* exportMenu = AddMenu(file, QStringLiteral("&Export"));
    AddActions(exportMenu, {cmd::kActivateWallpaper, cmd::kActivateScreensaver, cmd::kDeactivateWallpaper,
                            cmd::kDeactivateScreensaver, cmd::kCreateScreensaver, cmd::kCreateInstaller, 0,
                            cmd::kPauseOnBattery});
    file->addSeparator();
    // Fixed places for the recent files, with consecutive ids. UpdateRecentFiles gives them their
    // text and hides the unused ones.
    AddActions(file, {cmd::kFileMru1, cmd::kFileMru1 + 1, cmd::kFileMru1 + 2, cmd::kFileMru1 + 3, 0,
                      cmd::kAppExit});
    // Connected after the UpdateCommandUI slot from AddMenu, so it runs second and has the last
    // word on these entries.
    connect(file, &QMenu::aboutToShow, this, &CMainFrame::UpdateRecentFiles);
}

void CMainFrame::BuildEditMenu()
{
    QMenu* edit = AddMenu(nullptr, QStringLiteral("&Edit"));
    AddActions(edit, {cmd::kEditUndo, cmd::kEditRedo, 0});
    AddActions(AddMenu(edit, QStringLiteral("&Flash File")), {cmd::kLoadFlash, cmd::kRemoveFlash});
    QMenu* position = AddMenu(edit, QStringLiteral("&Position"));
    // Relies on the position ids being consecutive: each id from kPositionFull up to, but not
    // including, kPositionCustom becomes an entry. Custom follows after a separator.
    for (int id = cmd::kPositionFull; id < cmd::kPositionCustom; ++id) position->addAction(Action(id));
    AddActions(position, {0, cmd::kPositionCustom});
    AddActions(AddMenu(edit, QStringLiteral("&Background")), {cmd::kBackgroundColor, cmd::kBackgroundPicture});
    QMenu* text = AddMenu(edit, QStringLiteral("&Text"));
    AddActions(text, {cmd::kText});
    AddActions(AddMenu(text, QStringLiteral("Text Position")), {cmd::kTextTop, cmd::kTextBottom});
    AddActions(text, {cmd::kFont});
}

void CMainFrame::BuildViewMenu()
{
    AddActions(AddMenu(nullptr, QStringLiteral("&View")), {cmd::kViewToolbar, cmd::kViewStatusBar});
}

void CMainFrame::BuildHelpMenu()
{
    AddActions(AddMenu(nullptr, QStringLiteral("&Help")), {cmd::kHelpIndex, cmd::kWebSite, 0, cmd::kAppAbout});
}

// ---- Toolbar and status bar -------------------------------------------------------------

void CMainFrame::BuildToolBar()
{
    m_pToolBar = new QToolBar(this);
    m_pToolBar->setObjectName(ControlName(IDW_TOOLBAR));
    m_pToolBar->setIconSize(QSize(32, 32));
    m_pToolBar->setMovable(true);  // the band's gripper
    m_pToolBar->setFloatable(false);
    m_pToolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, m_pToolBar);

    constexpr int kSeparator = 0;
    const int buttons[] = {cmd::kFileNew,      cmd::kFileOpen,         cmd::kFileSave, kSeparator,
                           cmd::kLoadFlash,    cmd::kDropPosition,     cmd::kDropBackground,
                           cmd::kText,         cmd::kDropTextPosition, cmd::kFont,     kSeparator,
                           cmd::kDropExport,   kSeparator,             cmd::kHelpIndex};
    for (int id : buttons) {
        if (id == kSeparator) {
            m_pToolBar->addSeparator();
        } else if (DropDownMenu(id)) {
            // Only ids whose path leads to a menu get here; the others become plain buttons below.
            // The button shares the main menu's own QMenu, so both places show the same entries
            // and states.
            auto* button = new CDropDownButton(Action(id), DropDownMenu(id), m_pToolBar);
            button->setIconSize(QSize(32, 32));
            button->setAutoRaise(true);
            connect(button, &CDropDownButton::DropDown, this, &CMainFrame::OnToolbarDropDown);
            m_pToolBar->addWidget(button);
        } else {
            m_pToolBar->addAction(Action(id));
            if (QWidget* button = m_pToolBar->widgetForAction(Action(id))) button->setMinimumSize(39, 38);
        }
    }
}

void CMainFrame::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(ControlName(IDW_STATUS_BAR));
    // The idle text; a command's prompt covers it while the command is highlighted.
    m_pReady = new QLabel(QStringLiteral("Ready"), bar);
    bar->addWidget(m_pReady, 1);
    // The status bar becomes the parent and deletes the indicators with itself.
    m_pIndicators = new CKeyIndicators(bar);
}

void CMainFrame::ShowControlBar(ControlBar bar, bool show)
{
    QWidget* widget = bar == kToolBar ? static_cast<QWidget*>(m_pToolBar) : statusBar();
    widget->setVisible(show);
}

bool CMainFrame::IsControlBarVisible(ControlBar bar) const
{
    const QWidget* widget = bar == kToolBar ? static_cast<const QWidget*>(m_pToolBar) : statusBar();
    // isHidden and not isVisible: a bar also counts as invisible while the frame itself is not
    // shown, and the check mark would then be wrong.
    return !widget->isHidden();
}

// ---- Drop-down menus --------------------------------------------------------------------

CDropDownButton* CMainFrame::DropDownButton(int id) const
{
    // The lookup goes by object name, "DropDown" followed by the id, so the buttons must carry
    // names of that form. Before the toolbar exists the answer is null.
    return m_pToolBar ? m_pToolBar->findChild<CDropDownButton*>(QStringLiteral("DropDown%1").arg(id)) : nullptr;
}

// Follows the path of an id down from the menu bar. For kDropExport, {0, 5}, it takes File at 0
// and then Export at 5. An id without an entry gives null, which BuildToolBar reads as a plain
// button.
QMenu* CMainFrame::DropDownMenu(int id) const
{
    for (const DropDownPath& entry : kDropDownPaths) {
        if (entry.id != id) continue;
        QList<QAction*> actions = menuBar()->actions();
        QMenu* menu = nullptr;
        for (int level = 0; level < entry.depth; ++level) {
            const int index = entry.path[level];
            // A position past the end, or one holding a separator or plain command, ends the walk
            // with null instead of a wrong menu.
            if (index >= actions.size() || !actions.at(index)->menu()) return nullptr;
            menu = actions.at(index)->menu();
            actions = menu->actions();
        }
        return menu;
    }
    return nullptr;
}

void CMainFrame::OnToolbarDropDown(int id)
{
    QMenu* menu = DropDownMenu(id);
    CDropDownButton* button = DropDownButton(id);
    if (!menu || !button) return;
    UpdateCommandUI();
    m_pLastDropDown = menu;
    // Under the button, at its bottom-left corner.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// ---- Command routing --------------------------------------------------------------------

void CMainFrame::OnCommand(int id)
{
    CGlowpaneApp* app = CGlowpaneApp::Instance();
    // The document is asked first, and a command it takes never reaches the code below.
    if (m_pDoc->OnCommand(id)) {
        UpdateCommandUI();
        return;
    }
    // The ids map to list positions by subtraction: kFileMru1 + 2 opens the file at index 2.
    if (id >= cmd::kFileMru1 && id < cmd::kFileMru1 + cmd::kRecentFileCount) {
        if (app) app->OnRecentFile(id - cmd::kFileMru1);
        return;
    }
    switch (id) {
    case cmd::kViewToolbar: ShowControlBar(kToolBar, !IsControlBarVisible(kToolBar)); break;
    case cmd::kViewStatusBar: ShowControlBar(kStatusBar, !IsControlBarVisible(kStatusBar)); break;
    case cmd::kAppExit: close(); break;
    case cmd::kFileNew: if (app) app->OnFileNew(); break;
    case cmd::kFileOpen: if (app) app->OnFileOpen(); break;
    case cmd::kAppAbout: if (app) app->OnAppAbout(); break;
    case cmd::kHelpIndex: if (app) app->OnHelp(); break;
    case cmd::kWebSite: if (app) app->OnWebSite(); break;
    case cmd::kDeactivateWallpaper: OnDeactivateWallpaper(); break;
    case cmd::kDeactivateScreensaver: OnDeactivateScreensaver(); break;
    // Only the stored setting is flipped. The check mark follows from UpdateCommandUI below, which
    // reads the store again.
    case cmd::kPauseOnBattery: CSettingsStore().SetPauseOnBattery(!CSettingsStore().PauseOnBattery()); break;
    default: break;
    }
    UpdateCommandUI();
}

void CMainFrame::UpdateCommandUI()
{
    for (auto it = m_pCommands->All().cbegin(); it != m_pCommands->All().cend(); ++it) {
        // A command the document answers for is left as the document set it; the two view commands
        // take their check marks from the bars.
        if (m_pDoc->OnUpdateCommand(it.key(), it.value())) continue;
        if (it.key() == cmd::kViewToolbar) it.value()->setChecked(IsControlBarVisible(kToolBar));
        if (it.key() == cmd::kViewStatusBar) it.value()->setChecked(IsControlBarVisible(kStatusBar));
    }
    // The running desktop reads the setting again within a second.
    Action(cmd::kPauseOnBattery)->setChecked(CSettingsStore().PauseOnBattery());
    // Enabled while there is something to take back.
    Action(cmd::kDeactivateWallpaper)->setEnabled(CDesktopControl::IsActive());
    // Set after the loop, so this overrides whatever state the loop gave the action.
    Action(cmd::kDeactivateScreensaver)->setEnabled(CScreenSaverRegistration::IsActive());
}

void CMainFrame::OnDeactivateWallpaper()
{
    CProcessLauncher launcher;
    QString why;
    QStringList notes;
    // There are three outcomes: a failure shows its reason, a success with notes shows them in one
    // message joined by "; ", and a plain success only appears in the status bar for a while.
    if (!CDesktopControl::Disable(launcher, &why, &notes))
        CGlowpaneApp::Dialogs().ShowMessage(this, QStringLiteral("Cannot deactivate the wallpaper: %1.").arg(why));
    else if (!notes.isEmpty())
        CGlowpaneApp::Dialogs().ShowMessage(
            this, QStringLiteral("The wallpaper is deactivated, but %1.").arg(notes.join(QStringLiteral("; "))));
    else
        statusBar()->showMessage(QStringLiteral("The animated wallpaper is deactivated"), CGlowpaneDoc::kStatusNoteMs);
}

void CMainFrame::OnDeactivateScreensaver()
{
    QString why;
    if (!CScreenSaverRegistration::Deactivate(&why))
        CGlowpaneApp::Dialogs().ShowMessage(this, QStringLiteral("Cannot deactivate the screensaver: %1.").arg(why));
    else
        statusBar()->showMessage(QStringLiteral("The screensaver is deactivated"), CGlowpaneDoc::kStatusNoteMs);
}

void CMainFrame::UpdateRecentFiles()
{
    const CGlowpaneApp* app = CGlowpaneApp::Instance();
    // Without an application object the list counts as empty, so app is not used below in that
    // case.
    const QStringList files = app ? app->RecentFiles().Files() : QStringList();
    for (int i = 0; i < cmd::kRecentFileCount; ++i) {
        QAction* action = Action(cmd::kFileMru1 + i);
        if (files.isEmpty() && i == 0) {
            // An empty list shows one grey entry.
            action->setText(QStringLiteral("Recent File"));
            action->setEnabled(false);
            action->setVisible(true);
        } else {
            // With two files, entries 0 and 1 show and the rest are hidden.
            action->setVisible(i < files.size());
            // Takes back the grey state that an earlier empty list left on the first entry.
            action->setEnabled(true);
            if (i < files.size()) action->setText(app->RecentFiles().MenuText(i));
        }
    }
}

void CMainFrame::UpdateCaption()
{
    // "[*]" shows "*" while the document is modified.
    setWindowTitle(m_pDoc->GetTitle() + QStringLiteral("[*] - Glowpane"));
    // Needs the "[*]" in the title set above, which is where Qt puts the mark.
    setWindowModified(m_pDoc->IsModified());
}

// ---- Window events ----------------------------------------------------------------------

void CMainFrame::WaitUntilMapped()
{
    // Handles events until the window is exposed, for about one second at most, so a window that
    // never appears cannot hold the caller forever. Other slots may run before this returns.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 1000 && !(windowHandle() && windowHandle()->isExposed()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Captured before the question about unsaved changes, so the placement is taken even when the
    // user then cancels the close.
    if (CGlowpaneApp* app = CGlowpaneApp::Instance()) CWindowPlacement::Capture(app->m_settings.placement, this);
    // False means the close must not go on, so the event is ignored and the window stays open.
    if (!m_pDoc->SaveModified()) {
        event->ignore();
        return;
    }
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Without this acceptance Qt would not deliver the drop. Any URL passes here, and dropEvent
    // picks out the local files.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    // The first dropped file: a project opens, a movie or picture goes into the project.
    for (const QUrl& url : event->mimeData()->urls()) {
        // Web addresses are passed over. If no URL is local, the loop ends without handing the
        // document anything.
        if (!url.isLocalFile()) continue;
        event->acceptProposedAction();
        activateWindow();
        m_pDoc->OnDropFile(url.toLocalFile());
        UpdateCommandUI();
        return;
    }
}
