// The folders whose files pages may read: each page's own folder, registered when it is navigated to.
#pragma once

#include <QString>
#include <QStringList>

class PageFolders
{
public:
    // Allows the files of the folder that holds the page (and its subfolders).
    static void AllowFolderOf(const QString& strPagePath);

    // The canonical path of a regular file inside an allowed folder; empty when the path leaves
    // every allowed folder (also through "..", or a symbolic link) or is not a readable file.
    static QString Resolve(const QString& strPath);

private:
    static QStringList& Folders();
};
