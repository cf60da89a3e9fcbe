// CInstallation: the installation itself — the destination folder, the wallpaper, the screensaver.
//
// No window: the wizard runs it and shows its result, and a test can drive it alone. Each step
// keeps its own outcome with the reason of a failure, so that the last page can say which one
// failed and the installer can end with a non-zero status.
#pragma once

#include <QString>

#include <functional>

class CProject;

class CInstallation {
public:
    struct Step {
        bool wanted = false;
        bool done = false;
        QString reason;  // why it failed; empty when it did not
        bool Failed() const { return wanted && !done; }
    };
    struct Result {
        bool folderMade = false;  // false: nothing was installed
        Step wallpaper;
        Step screensaver;
        bool Complete() const { return folderMade && !wallpaper.Failed() && !screensaver.Failed(); }
    };

    // project: the installer's project; baseName: the installed files' name; templatePath: the
    // screensaver template the installer unpacked.
    CInstallation(CProject& project, QString baseName, QString templatePath);

    // Installs into folder (absolute; a trailing slash is dropped): the wallpaper page and its
    // files there, the screensaver into the system folder. progress gets 0, 50 and 100.
    Result Run(QString folder, bool wallpaper, bool screensaver, const std::function<void(int)>& progress = {});

    // Creates path and every missing folder above it; 1 when path is a folder afterwards.
    static int CreateFolderPath(const QString& path);

private:
    CProject& m_project;
    QString m_strBaseName;
    QString m_strTemplate;
};
