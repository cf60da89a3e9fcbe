// CInstallation: folder, wallpaper and screensaver steps with their outcomes.
#include "CInstallation.h"

#include "CDesktopActivation.h"
#include "CInstallRecord.h"
#include "CPlatformFolders.h"
#include "CProject.h"
#include "Environment.h"

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>

#include <utility>

namespace {

constexpr char kScreenSaverExtension[] = ".scr";

QString Reason(const CProject& project) { return QString::fromStdString(project.GetError().Message()); }

// The files of folder and their modification times.
QHash<QString, QDateTime> Snapshot(const QString& folder)
{
    QHash<QString, QDateTime> files;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        files.insert(info.absoluteFilePath(), info.lastModified());
    return files;
}

// The folders CreateFolderPath will make for path: those that do not exist yet, deepest first.
QStringList MissingFolders(QString path)
{
    QStringList missing;
    while (path.size() > 1 && !QFileInfo::exists(path)) {
        missing << path;
        path = QFileInfo(path).path();
    }
    return missing;
}

}  // namespace

CInstallation::CInstallation(CProject& project, QString baseName, QString templatePath)
    : m_project(project), m_strBaseName(std::move(baseName)), m_strTemplate(std::move(templatePath))
{
}

int CInstallation::CreateFolderPath(const QString& path)
{
    QString parent = path;
    const int slash = parent.lastIndexOf(QLatin1Char('/'));
    if (slash > 0)
        parent.truncate(slash);
    else if (slash == 0)
        parent = QStringLiteral("/");
    else
        parent.clear();
    if (!parent.isEmpty() && parent.size() < path.size() && !QFileInfo(parent).isDir())
        CreateFolderPath(parent);
    QDir().mkdir(path);
    return QFileInfo(path).isDir() ? 1 : 0;
}

CInstallation::Result CInstallation::Run(QString folder, bool wallpaper, bool screensaver,
                                         const std::function<void(int)>& progress)
{
    Result result;
    result.wallpaper.wanted = wallpaper;
    result.screensaver.wanted = screensaver;
    // A relative folder would land wherever the installer happened to be started.
    if (folder.size() < 3 || !folder.startsWith(QLatin1Char('/')))
        return result;
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    CInstallRecord::Contents record;
    record.folders = MissingFolders(folder);
    const QHash<QString, QDateTime> before = Snapshot(folder);
    if (!CreateFolderPath(folder))
        return result;
    result.folderMade = true;
    if (progress)
        progress(0);

    const QString desktopProgram =
        CPlatformFolders::DataFolder() + QLatin1Char('/') + QLatin1String(CDesktopActivation::kProgramName);
    const bool hadDesktopProgram = QFileInfo::exists(desktopProgram);
    if (wallpaper) {
        const QString page = folder + QLatin1Char('/') + m_strBaseName;
        result.wallpaper.done = m_project.SetAsWallpaper(QFile::encodeName(page).toStdString()) != 0;
        if (!result.wallpaper.done)
            result.wallpaper.reason = Reason(m_project);
        // The page's files: those of the base name that are new or were written now.
        const QHash<QString, QDateTime> after = Snapshot(folder);
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            const QString file = QFileInfo(it.key()).fileName();
            const bool ours = file.startsWith(m_strBaseName + QLatin1Char('.')) ||
                              file.startsWith(m_strBaseName + QStringLiteral("-Preview."));
            if (ours && (!before.contains(it.key()) || before.value(it.key()) != it.value()))
                record.files << it.key();
        }
        record.wallpaper = result.wallpaper.done;
        if (record.wallpaper && !hadDesktopProgram)
            record.files << desktopProgram;
    }
    if (progress)
        progress(50);

    if (screensaver) {
        const QString system = QString::fromStdString(GetEnvironment().GetSystemFolder());
        if (!system.isEmpty())
            QDir().mkpath(system);
        const QString target = system + QLatin1Char('/') + m_strBaseName + QLatin1String(kScreenSaverExtension);
        result.screensaver.done = !system.isEmpty() &&
                                  m_project.InstallScreenSaver(QFile::encodeName(target).toStdString(),
                                                               QFile::encodeName(m_strTemplate).toStdString()) != 0;
        if (!result.screensaver.done)
            result.screensaver.reason =
                system.isEmpty() ? QStringLiteral("no folder for screensavers") : Reason(m_project);
        if (result.screensaver.done)
            record.files << target;
        record.screensaver = result.screensaver.done;
    }
    // What can take it away again: the kept desktop program, else the screensaver itself.
    const QString program = record.wallpaper ? desktopProgram : record.files.value(record.files.size() - 1);
    if (record.wallpaper || record.screensaver)
        CInstallRecord::Write(m_strBaseName, record, program);
    if (progress)
        progress(100);
    return result;
}
