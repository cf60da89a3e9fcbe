// EditorCommands: the editor's command ids and the string table of prompts and tooltips.
#pragma once

#include <QString>

#include <vector>

namespace cmd {
// Standard commands of the application and the frame.
constexpr int kFileNew = 57600;
constexpr int kFileOpen = 57601;
constexpr int kFileSave = 57603;
constexpr int kFileSaveAs = 57604;
constexpr int kFileMru1 = 57616;  // first recent-file entry; the next three follow
constexpr int kEditUndo = 57643;
constexpr int kEditRedo = 57646;
constexpr int kAppAbout = 57664;
constexpr int kAppExit = 57665;
constexpr int kHelpIndex = 57666;
constexpr int kViewToolbar = 59392;
constexpr int kViewStatusBar = 59393;
constexpr int kIndicatorCaps = 59137;
constexpr int kIndicatorNum = 59138;
constexpr int kIndicatorScrl = 59139;

// The document's commands.
constexpr int kDropPosition = 32774;
constexpr int kCreateInstaller = 32775;
constexpr int kCreateScreensaver = 32776;
constexpr int kActivateWallpaper = 32777;
constexpr int kActivateScreensaver = 32778;
constexpr int kPositionFull = 32779;   // 32779 + code for the codes 0 to 9
constexpr int kPositionCustom = 32789;
constexpr int kBackgroundColor = 32791;
constexpr int kBackgroundPicture = 32792;
constexpr int kText = 32794;
constexpr int kTextTop = 32796;
constexpr int kTextBottom = 32797;
constexpr int kFont = 32798;
constexpr int kDropBackground = 32799;
constexpr int kDropTextPosition = 32800;
constexpr int kDropExport = 32801;
constexpr int kRemoveFlash = 32802;
constexpr int kLoadFlash = 32803;
constexpr int kWebSite = 32804;
constexpr int kDeactivateWallpaper = 32805;
constexpr int kDeactivateScreensaver = 32806;
constexpr int kPauseOnBattery = 32807;

constexpr int kToolbarId = 128;   // the toolbar resource, also the sender id of drop-down requests
constexpr int kRecentFileCount = 4;
}  // namespace cmd

// One row of the string table: a command's status-bar prompt (null: the product's web address)
// and its tooltip (empty: none).
struct CommandString {
    int id;
    const char* prompt;
    const char* tooltip;
};
// Every row of the table.
std::vector<CommandString> CommandStrings();

// The status-bar prompt of a command (empty when it has none).
QString CommandPrompt(int id);
// The tooltip of a command (empty when it has none).
QString CommandTooltip(int id);
