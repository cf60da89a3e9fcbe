// CCommandActions: the command table — menu texts with accelerators, prompts, tooltips, checks.
#include "CCommandActions.h"

#include "EditorCommands.h"

#include <QAction>
#include <QIcon>

namespace {
// The toolbar images, in the order of the toolbar's buttons.
struct ToolImage {
    // Key into m_actions. The constructor's icon loop calls straight through the pointer it finds,
    // so the id must be one that Make has already registered.
    int id;
    const char* file;
};
constexpr ToolImage kImages[] = {
    {cmd::kFileNew, ":/editor/New.svg"},        {cmd::kFileOpen, ":/editor/Open.svg"},
    {cmd::kFileSave, ":/editor/Save.svg"},      {cmd::kLoadFlash, ":/editor/LoadFlash.svg"},
    {cmd::kDropPosition, ":/editor/Position.svg"}, {cmd::kDropBackground, ":/editor/Background.svg"},
    {cmd::kText, ":/editor/Text.svg"},          {cmd::kDropTextPosition, ":/editor/TextPosition.svg"},
    {cmd::kFont, ":/editor/Font.svg"},          {cmd::kDropExport, ":/editor/Export.svg"},
    {cmd::kHelpIndex, ":/editor/Help.svg"},
};

// The index is the offset from cmd::kPositionFull, so the order here must follow the command ids:
// entry 0 is the full screen, entry 5 the center. The loop that reads the table runs to a literal
// 10 and has to change with its length.
constexpr const char* kPositionTexts[] = {"&Full Screen", "Top Left",      "Top Center",
                                          "Top Right",    "Center Left",   "Center",
                                          "Center Right", "Bottom Left",   "Bottom Center",
                                          "Bottom Right"};
}  // namespace

CCommandActions::CCommandActions(QObject* parent) : QObject(parent)
{
    // File
    Make(cmd::kFileNew, QStringLiteral("&New"), QStringLiteral("Ctrl+N"));
    Make(cmd::kFileOpen, QStringLiteral("&Open..."), QStringLiteral("Ctrl+O"));
    Make(cmd::kFileSave, QStringLiteral("&Save"), QStringLiteral("Ctrl+S"));
    Make(cmd::kFileSaveAs, QStringLiteral("Save &As..."));
    Make(cmd::kActivateWallpaper, QStringLiteral("Activate &Wallpaper"), QStringLiteral("Ctrl+W"));
    Make(cmd::kActivateScreensaver, QStringLiteral("Activate &Screensaver"), QStringLiteral("Ctrl+E"));
    Make(cmd::kDeactivateWallpaper, QStringLiteral("&Deactivate Wallpaper"));
    Make(cmd::kDeactivateScreensaver, QStringLiteral("Deac&tivate Screensaver"));
    // The empty key string only fills the place before the checkable flag; Make sets no shortcut
    // for it.
    Make(cmd::kPauseOnBattery, QStringLiteral("Pause the Desktop on &Battery"), QString(), true);
    Make(cmd::kCreateScreensaver, QStringLiteral("Create Scre&ensaver..."));
    Make(cmd::kCreateInstaller, QStringLiteral("Create &Installer..."), QStringLiteral("Ctrl+I"));
    // The recent-file commands take consecutive ids from kFileMru1, and all start with the same
    // text.
    for (int i = 0; i < cmd::kRecentFileCount; ++i) Make(cmd::kFileMru1 + i, QStringLiteral("Recent File"));
    Make(cmd::kAppExit, QStringLiteral("E&xit"));
    // Edit
    Make(cmd::kEditUndo, QStringLiteral("&Undo"), QStringLiteral("Ctrl+Z"));
    Make(cmd::kEditRedo, QStringLiteral("&Redo"), QStringLiteral("Ctrl+Shift+Z"));
    Make(cmd::kLoadFlash, QStringLiteral("Load &Flash File..."), QStringLiteral("Ctrl+L"));
    Make(cmd::kRemoveFlash, QStringLiteral("&Remove Flash File"), QStringLiteral("Ctrl+R"));
    for (int code = 0; code < 10; ++code)
        Make(cmd::kPositionFull + code, QString::fromLatin1(kPositionTexts[code]), QString(), true);
    Make(cmd::kPositionCustom, QStringLiteral("C&ustom..."), QString(), true);
    // Ctrl+C, Ctrl+P and Ctrl+A belong to commands of this table rather than to copy, print and
    // select all. A second action with the same keys in the same window would make the shortcut
    // ambiguous, and Qt then triggers neither.
    Make(cmd::kBackgroundColor, QStringLiteral("Background &Color"), QStringLiteral("Ctrl+C"), true);
    Make(cmd::kBackgroundPicture, QStringLiteral("Background &Picture..."), QStringLiteral("Ctrl+P"), true);
    Make(cmd::kText, QStringLiteral("Text..."), QStringLiteral("Ctrl+A"));
    Make(cmd::kTextTop, QStringLiteral("Top"), QString(), true);
    Make(cmd::kTextBottom, QStringLiteral("Bottom"), QString(), true);
    Make(cmd::kFont, QStringLiteral("Font..."), QStringLiteral("Ctrl+F"));
    // View
    Make(cmd::kViewToolbar, QStringLiteral("&Toolbar"), QString(), true);
    Make(cmd::kViewStatusBar, QStringLiteral("&Status Bar"), QString(), true);
    // Help
    Make(cmd::kHelpIndex, QStringLiteral("&Help"), QStringLiteral("F1"));
    Make(cmd::kWebSite, QStringLiteral("Web Site"));
    Make(cmd::kAppAbout, QStringLiteral("&About Glowpane..."));
    // Toolbar only: the drop-down buttons.
    Make(cmd::kDropPosition, CommandTooltip(cmd::kDropPosition));
    Make(cmd::kDropBackground, CommandTooltip(cmd::kDropBackground));
    Make(cmd::kDropTextPosition, CommandTooltip(cmd::kDropTextPosition));
    Make(cmd::kDropExport, CommandTooltip(cmd::kDropExport));

    // The menu resource's initial marks; the update rules replace them when a menu opens.
    m_actions[cmd::kPositionFull]->setChecked(true);
    // setChecked emits toggled but not triggered, so setting these marks sends no Command.
    m_actions[cmd::kBackgroundColor]->setChecked(true);
    m_actions[cmd::kTextTop]->setChecked(true);

    // This has to follow the Make calls: operator[] on the hash would insert a null pointer for an
    // id not yet made, and setIcon would be called on it.
    for (const ToolImage& image : kImages) m_actions[image.id]->setIcon(QIcon(QString::fromLatin1(image.file)));
}

// Builds one action, owned by this object, and files it under its id. The prompt and tooltip are
// looked up by id, so a caller passes only the text, the keys and whether the action carries a
// mark.
QAction* CCommandActions::Make(int id, const QString& text, const QString& keys, bool checkable)
{
    auto* action = new QAction(text, this);
    // CDropDownButton reads its command id back from this data.
    action->setData(id);
    action->setObjectName(QString::number(id));
    if (!keys.isEmpty()) action->setShortcut(QKeySequence(keys));
    action->setCheckable(checkable);
    action->setStatusTip(CommandPrompt(id));
    const QString tip = CommandTooltip(id);
    // Left unset, the tooltip falls back to the action's text without the & mark.
    if (!tip.isEmpty()) action->setToolTip(tip);
    action->setIconVisibleInMenu(false);
    // The signal's checked argument is dropped and only the id goes on. Qt flips the mark of a
    // checkable action before it emits triggered, so a receiver of Command finds the new state
    // already set.
    connect(action, &QAction::triggered, this, [this, id] { emit Command(id); });
    // The hash holds one action per id; a second Make with the same id would replace this entry.
    m_actions.insert(id, action);
    return action;
}
