// CInstallation: the installation itself — the destination folder, the wallpaper, the screensaver.
//
// No window: the wizard runs it and shows its result, and a test can drive it alone. Each step
// keeps its own outcome with the reason of a failure, so that the last page can say which one
// failed and the installer can end with a non-zero status.
//
// A file the installation did not write is never replaced unasked: before anything is written,
// the files it would write are looked at, and those that exist and are not this installation's
// own (recorded with the content it wrote) go to the question. Replace overwrites them; Keep Both
// installs everything under the first free name "NAME (2)", "NAME (3)", ...; Cancel installs
// nothing. Without a question, Keep Both is the answer. The record (CInstallRecord) then lists
// the files this installation created, with their content hashes, merged with what an earlier
// run of the same installation recorded.
#pragma once

#include "CInstallRecord.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class CProject;

class CInstallation {
public:
    struct Step {
        bool wanted = false;
        bool done = false;
        QString reason;  // why it failed; empty when it did not
        bool Failed() const { return wanted && !done; }
    };
    enum class Conflict { Replace, KeepBoth, Cancel };
    // Asked with the existing files that are not ours.
    using Question = std::function<Conflict(const QStringList& paths)>;

    struct Result {
        bool cancelled = false;   // the question was answered with Cancel: nothing was installed
        QString baseName;         // the name the files got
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

    void SetQuestion(Question question) { m_question = std::move(question); }

    // Creates path and every missing folder above it; 1 when path is a folder afterwards.
    static int CreateFolderPath(const QString& path);

private:
    // The files the steps would write for baseName into folder.
    QStringList WallpaperFiles(const QString& folder, const QString& baseName) const;
    QString ScreenSaverFile(const QString& baseName) const;
    // Those of paths that exist and are not recorded as ours with their present content.
    QStringList Foreign(const QStringList& paths) const;

    Question m_question;
    CInstallRecord::Contents m_previous;  // what an earlier run of this installation recorded
    CProject& m_project;
    QString m_strBaseName;
    QString m_strTemplate;
};
