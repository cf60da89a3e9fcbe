// EditorCommands: the string table — one prompt and one tooltip under each command id.
#include "EditorCommands.h"

#include "CGlowpaneApp.h"

#include <iterator>

namespace {
// Answers lookups of a command's prompt and tooltip from one constant table. CommandPrompt and
// CommandTooltip both search it through Find, and an id without a row, such as the position codes,
// gives an empty string from either. The recent-file rows are offsets from kFileMru1, so a larger
// kRecentFileCount needs more rows here.
constexpr CommandString kStrings[] = {
    {cmd::kDropPosition, "Set flash media's position", "Position"},
    {cmd::kCreateInstaller, "Create Glowpane Wallpaper and Screensaver installer", "Create installer"},
    {cmd::kCreateScreensaver, "Create screensaver installer", "Create screensaver install"},
    {cmd::kActivateWallpaper, "Set current project as the wallpaper", "Activate Wallpaper"},
    {cmd::kActivateScreensaver, "Create screensaver and activate it", "Activate Screensaver"},
    {cmd::kDeactivateWallpaper, "Stop the animated wallpaper and give back the previous one", "Deactivate Wallpaper"},
    {cmd::kDeactivateScreensaver, "Remove the screensaver and give back the previous one", "Deactivate Screensaver"},
    {cmd::kPauseOnBattery, "Stop the animated wallpaper while the computer runs on battery", "Pause on Battery"},
    {cmd::kBackgroundColor, "Background Color", "Background Color"},
    {cmd::kBackgroundPicture, "Background picture", "Background picture"},
    {cmd::kText, "Text", "Text"},
    {cmd::kFont, "Text font", "Text font"},
    {cmd::kDropBackground, "Set background color or background picture", "Background"},
    {cmd::kDropTextPosition, "Set text's position", "Text Position"},
    {cmd::kDropExport, "Export wallpaper or screensaver", "Export"},
    {cmd::kRemoveFlash, "Remove Flash media file from current project", "Remove Flash File"},
    {cmd::kLoadFlash, "Load Flash media file", "Load Flash File"},
    {cmd::kEditUndo, "Undo the last edit", "Undo"},
    {cmd::kEditRedo, "Redo the edit undone last", "Redo"},
    {cmd::kFileNew, "Create a new project", "New"},
    {cmd::kFileOpen, "Open an existing project", "Open"},
    {cmd::kFileSave, "Save current project", "Save"},
    {cmd::kFileSaveAs, "Save the current project with a new name", "Save As"},
    {cmd::kFileMru1, "Open this document", ""},
    {cmd::kFileMru1 + 1, "Open this document", ""},
    {cmd::kFileMru1 + 2, "Open this document", ""},
    {cmd::kFileMru1 + 3, "Open this document", ""},
    {cmd::kAppExit, "Quit ", "Exit"},
    {cmd::kViewToolbar, "Show or hide the toolbar", "Toggle ToolBar"},
    {cmd::kViewStatusBar, "Show or hide the status bar", "Toggle StatusBar"},
    {cmd::kAppAbout, "About", "About"},
    {cmd::kHelpIndex, "Help", "Help"},
    {cmd::kWebSite, nullptr, "Web Site"},  // the prompt is the product's web address
};

const CommandString* Find(int id)
{
    // The first match wins, so a second row with the same id would never be found. The returned
    // pointer stays valid because the table has static storage.
    for (const auto& s : kStrings)
        if (s.id == id) return &s;
    return nullptr;
}
}  // namespace

std::vector<CommandString> CommandStrings()
{
    // The rows are copied, but their pointers still refer to the string literals. The web site's
    // prompt is null here, so callers must test it before use.
    return {std::begin(kStrings), std::end(kStrings)};
}

QString CommandPrompt(int id)
{
    const CommandString* s = Find(id);
    if (!s) return {};
    // Must come before the conversion, since fromLatin1 would turn the null pointer into an empty
    // text and the address would be lost.
    if (!s->prompt) return CGlowpaneApp::WebAddress();
    return QString::fromLatin1(s->prompt);
}

QString CommandTooltip(int id)
{
    const CommandString* s = Find(id);
    // An unknown id and a row with an empty tooltip, such as a recent-file entry, both give an
    // empty string.
    return s ? QString::fromLatin1(s->tooltip) : QString();
}
