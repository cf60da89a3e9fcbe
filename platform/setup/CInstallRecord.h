// CInstallRecord: what an installer installed, kept so that exactly that can be removed again.
//
// <data folder>/Installed/<name>.list holds one item a line:
//   file <absolute path>     a file the installer wrote
//   folder <absolute path>   a folder it created (removed only when empty)
//   wallpaper                it made its page the live desktop
//   screensaver              it made its screensaver XScreenSaver's
// Beside it, the application menu gets "Remove <name>" (<data home>/applications/
// glowpane-remove-<name>.desktop), which runs the kept desktop program (or the installed
// screensaver) with --uninstall NAME. Removing deactivates what was activated, deletes the
// recorded files and empty folders, the menu entry and the record; nothing else is touched.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class CProcessLauncher;

class CInstallRecord {
public:
    struct Contents {
        QStringList files;
        QStringList folders;
        bool wallpaper = false;
        bool screensaver = false;
    };

    static constexpr char kUninstallOption[] = "--uninstall";

    // Writes the record of name and its menu entry, which runs program --uninstall NAME.
    static bool Write(const QString& name, const Contents& contents, const QString& program);
    static std::optional<Contents> Read(const QString& name);
    // Deactivates, deletes and forgets what name installed; false with why when something stayed.
    static bool Remove(const QString& name, CProcessLauncher& launcher, QString* why = nullptr);

    static QString RecordPath(const QString& name);
    static QString MenuEntryPath(const QString& name);
    static QByteArray MenuEntry(const QString& name, const QString& program);
};
