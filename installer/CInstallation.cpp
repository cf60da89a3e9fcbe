// CInstallation: folder, wallpaper and screensaver steps with their outcomes.
#include "CInstallation.h"

#include "CProject.h"
#include "Environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {

constexpr char kScreenSaverExtension[] = ".scr";

QString Reason(const CProject& project) { return QString::fromStdString(project.GetError().Message()); }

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
    if (!CreateFolderPath(folder))
        return result;
    result.folderMade = true;
    if (progress)
        progress(0);

    if (wallpaper) {
        const QString page = folder + QLatin1Char('/') + m_strBaseName;
        result.wallpaper.done = m_project.SetAsWallpaper(QFile::encodeName(page).toStdString()) != 0;
        if (!result.wallpaper.done)
            result.wallpaper.reason = Reason(m_project);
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
    }
    if (progress)
        progress(100);
    return result;
}
