// Which addresses a wallpaper page may load: checked on real paths so that ".." and links cannot leave.
#include "PageFolderRule.h"

#include <QDir>
#include <QFileInfo>

// Decides whether a page may load an address by comparing real paths with a list of allowed
// folders. SetFolders replaces that list, and while it is empty every file: address is refused.
void PageFolderRule::SetFolders(const QStringList& folders)
{
    m_folders.clear();
    for (const QString& folder : folders) {
        // QDir takes an empty path as the current directory, which would otherwise become allowed.
        if (folder.isEmpty())
            continue;
        const QString canonical = QDir(folder).canonicalPath();
        if (canonical.isEmpty())
            continue;
        // The final slash keeps "/a/b" from also matching "/a/bc/x".
        m_folders.append(canonical.endsWith(QLatin1Char('/')) ? canonical : canonical + QLatin1Char('/'));
    }
}

bool PageFolderRule::Allows(const QUrl& url) const
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("data") || scheme == QLatin1String("blob") || scheme == QLatin1String("about"))
        return true;
    if (scheme != QLatin1String("file") || !url.host().isEmpty())
        return false;
    const QFileInfo info(url.toLocalFile());
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    const QFileInfo real(canonical);
    if (!real.isFile() || !real.isReadable())
        return false;
    for (const QString& folder : m_folders)
        if (canonical.startsWith(folder))
            return true;
    return false;
}

// Links in the page's own file name are not followed: the result is the folder holding the link.
QString PageFolderRule::FolderOf(const QUrl& page)
{
    if (!page.isLocalFile())
        return {};
    return QFileInfo(page.toLocalFile()).absoluteDir().canonicalPath();
}

QString PageFolderRule::Folder(const QUrl& folder)
{
    if (!folder.isLocalFile())
        return {};
    const QFileInfo info(folder.toLocalFile());
    return info.isDir() ? info.canonicalFilePath() : QString();
}
