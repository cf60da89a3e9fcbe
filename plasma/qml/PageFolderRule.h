// Which addresses a wallpaper page may load: its own folder, Ruffle's folder, and what it made itself.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class PageFolderRule
{
public:
    // Allows the files under these folders (and their subfolders); empty entries are ignored.
    void SetFolders(const QStringList& folders);
    QStringList Folders() const { return m_folders; }

    // True for data:, blob: and about: addresses (made inside the page), and for a file: address of a
    // readable regular file whose real path (links and ".." resolved) lies inside an allowed folder.
    // Everything else is refused: network addresses, other schemes, other files, missing files.
    bool Allows(const QUrl& url) const;

    // The folder of a file: address of a page ("file:///a/b/index.html" gives "/a/b"), its real path;
    // empty when the address is not a local file or the folder does not exist.
    static QString FolderOf(const QUrl& page);
    // The real path of a file: address naming a folder; empty when it is not one.
    static QString Folder(const QUrl& folder);

private:
    QStringList m_folders;  // real paths, each ending with '/'
};
