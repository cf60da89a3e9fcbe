// InstallerStrings: the installer's string table, formatted with the engine's printf-style formatter.
#pragma once

#include <QString>
#include <QStringList>

namespace InstallerStrings {

enum Id {
    kAbout = 101,
    kWelcomeTitle = 102,
    kWelcomeBody = 103,
    kDestinationTitle = 104,
    kDestinationSubtitle = 105,
    kDestinationText = 106,
    kDestinationNote = 107,
    kComponentsTitle = 108,
    kComponentsSubtitle = 109,
    kComponentsText = 110,
    kProgressTitle = 111,
    kProgressSubtitle = 112,
    kProgressText = 113,
    kFinishTitle = 114,
    kFinishSubtitle = 115,
    kFinishText = 116,
    kBack = 117,
    kNext = 118,
    kCancel = 119,
    kFinish = 120,
    kWindowTitle = 121,
    kPreview = 122,
    kInstall = 123,
    kNoComponent = 124,
    // Shown in place of the finish texts when the destination folder was refused or could not
    // be created, so that nobody takes an empty installation for a finished one.
    kFailedTitle = 125,
    kFailedSubtitle = 126,
    kFailedText = 127,
    // Shown in place of the finish texts when the folder was made but a component failed.
    kPartialTitle = 128,
    kPartialSubtitle = 129,
    kPartialText = 130,
    kWallpaperFailed = 131,
    kScreensaverFailed = 132,
    // Said on the destination page when the folder cannot be written: the folder, the reason.
    kFolderNotWritable = 133,
    // Files in the way that the installer did not write: the question, and the end when cancelled.
    kConflictTitle = 134,
    kConflictText = 135,
    kConflictReplace = 136,
    kConflictKeepBoth = 137,
    kCancelledText = 138,
};

// The text of string id; empty for an unknown id.
QString Load(int id);

// Replaces each "%s" of format with the next argument (an empty text when they run out) and
// "%%" with "%", as FormatText does. Arguments are inserted as they stand: a "%s" inside one
// is not expanded.
QString Format(const QString& format, const QStringList& args);

// Load(id) formatted with args.
QString Format(int id, const QStringList& args);

}  // namespace InstallerStrings
