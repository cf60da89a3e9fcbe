// Allow-list of page folders, checked on canonical paths so that ".." and links cannot leave them.
#include "PageFolders.h"

#include <QDir>
#include <QFileInfo>

// Keeps one program-wide list of folders that only grows; a file resolves only after AllowFolderOf
// has registered a folder above it.
QStringList& PageFolders::Folders()
{
    static QStringList folders;
    return folders;
}

void PageFolders::AllowFolderOf(const QString& strPagePath)
{
    const QString folder = QFileInfo(strPagePath).absoluteDir().canonicalPath();
    // A missing folder has an empty canonical path, which Resolve would turn into the prefix "/",
    // matching every file.
    if (folder.isEmpty() || Folders().contains(folder))
        return;
    Folders().append(folder);
}

QString PageFolders::Resolve(const QString& strPath)
{
    if (!strPath.startsWith(QLatin1Char('/')))
        return {};
    const QFileInfo info(strPath);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile() || !QFileInfo(canonical).isReadable())
        return {};
    for (const QString& folder : Folders()) {
        // The closing slash keeps /a/page from also admitting /a/pages/x.swf.
        const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
        if (canonical.startsWith(prefix))
            return canonical;
    }
    return {};
}
