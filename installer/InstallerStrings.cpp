// InstallerStrings: the installer's texts, exactly as the wizard shows them.
#include "InstallerStrings.h"

#include "TextFormat.h"

#include <string>
#include <string_view>
#include <vector>

namespace InstallerStrings {

// Turns a string id and a list of arguments into the text to show. Load maps the id to a fixed
// text, which may hold "%s" placeholders. Format converts that text and its arguments to UTF-8,
// lets FormatText fill the placeholders in order, and converts the result back to a QString. The
// order of arguments at a call must therefore match the order of placeholders in the text here.
QString Load(int id)
{
    switch (id) {
    case kAbout: return QStringLiteral("&About...");
    case kWelcomeTitle: return QStringLiteral("Welcome to %s Setup Wizard");
    // Takes two arguments, and the second stands alone at the end, so an empty one leaves just
    // blank space below "Click Next to continue."
    case kWelcomeBody:
        return QStringLiteral("This wizard will guide you through the installation of %s.\n\n"
                              "It is recommended that you close all other programs before starting Setup.\n\n"
                              "Click Next to continue.\n\n%s");
    case kDestinationTitle: return QStringLiteral("Choose Install Location");
    case kDestinationSubtitle: return QStringLiteral("Choose the folder in which to install %s.");
    case kDestinationText:
        return QStringLiteral("Setup will install %s in the following folder. To install in a different "
                              "folder, click Browse and select another folder.");
    case kDestinationNote: return QStringLiteral("Note: the screensaver is always installed in the system folder, %s.");
    case kComponentsTitle: return QStringLiteral("Choose Components");
    case kComponentsSubtitle: return QStringLiteral("Choose what components you want to install.");
    case kComponentsText:
        return QStringLiteral("Setup will install the following selected components. Check or uncheck any "
                              "item to install or skip it. Click Install to start the installation.");
    case kProgressTitle: return QStringLiteral("Installing %s");
    case kProgressSubtitle: return QStringLiteral("Setup is now installing %s.");
    case kProgressText: return QStringLiteral("Setup is now installing %s, please wait...");
    case kFinishTitle: return QStringLiteral("Installed Completely.");
    case kFinishSubtitle: return QStringLiteral("Setup has completely installed %s.");
    case kFinishText:
        return QStringLiteral("Setup has completely installed %s on your computer, please click Finish to "
                              "exit Setup.");
    // In a button's text the ampersand marks the next letter as the shortcut, here Alt+B. The
    // frame's labels use different letters, which is why Preview takes its v.
    case kBack: return QStringLiteral("< &Back");
    case kNext: return QStringLiteral("&Next >");
    case kCancel: return QStringLiteral("&Cancel");
    case kFinish: return QStringLiteral("&Finish");
    case kWindowTitle: return QStringLiteral("%s Setup");
    case kPreview: return QStringLiteral("Pre&view");
    case kInstall: return QStringLiteral("&Install");
    case kNoComponent: return QStringLiteral("You must select at least one component to be installed.");
    case kFailedTitle: return QStringLiteral("Nothing Installed.");
    case kFailedSubtitle: return QStringLiteral("Setup could not install %s.");
    case kFailedText:
        return QStringLiteral("Setup could not create the folder \"%s\", so nothing has been installed on "
                              "your computer. Please click Finish to exit Setup, then run Setup again and "
                              "choose another folder.");
    case kPartialTitle: return QStringLiteral("Not Installed Completely.");
    case kPartialSubtitle: return QStringLiteral("Setup could not install all of %s.");
    // The argument is expected to end in a newline, as the two component messages below do. With
    // the newline after "%s" this leaves one empty line before "Please click Finish".
    case kPartialText:
        return QStringLiteral("Setup could not install everything you chose:\n\n%s\nPlease click Finish to exit "
                              "Setup.");
    case kWallpaperFailed: return QStringLiteral("The wallpaper was not installed: %s.\n");
    case kScreensaverFailed: return QStringLiteral("The screensaver was not installed: %s.\n");
    case kFolderNotWritable:
        return QStringLiteral("Setup cannot install into the folder \"%s\": %s.\n\nPlease choose another folder.");
    case kConflictTitle: return QStringLiteral("Files Already There");
    // The first argument is the program's name, the second the list of files. The list needs a
    // newline at its end to be set apart from the question by an empty line.
    case kConflictText:
        return QStringLiteral(
            "These files are already on your computer and were not installed by %s:\n\n%s\n"
            "Replace them, keep both (the new files get another name), or cancel?");
    case kConflictReplace: return QStringLiteral("&Replace");
    case kConflictKeepBoth: return QStringLiteral("&Keep Both");
    case kCancelledText:
        return QStringLiteral(
            "Setup found files of yours where it would install, and the installation was "
            "cancelled, so nothing has been installed on your computer. Please click Finish to "
            "exit Setup.");
    // Load takes a plain int, so the compiler does not point out an Id without a case: a new one
    // must be added here too, or its text comes out empty.
    default: return {};
    }
}

QString Format(const QString& format, const QStringList& args)
{
    // Owns the UTF-8 bytes that the views below point into, so it has to outlive the FormatText
    // call.
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(args.size()));
    for (const QString& arg : args)
        texts.push_back(arg.toStdString());
    // Built only once texts is complete: adding a string later could move the stored ones and
    // leave the views dangling.
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    return QString::fromStdString(FormatText(format.toStdString(), views.data(), views.size()));
}

// An Id converts to int, so calls with a string id land here. With kWindowTitle and the argument
// "Demo", Load gives "%s Setup" and the result is "Demo Setup".
QString Format(int id, const QStringList& args) { return Format(Load(id), args); }

}  // namespace InstallerStrings
