// CRecentFileList: the four most recently used project files, kept in "Recent File List".
#pragma once

#include <QString>
#include <QStringList>

class CRecentFileList {
public:
    explicit CRecentFileList(int size);

    void ReadList();   // "File1".."FileN" from the settings store
    void WriteList() const;

    // Puts path at the top (moving it there when already listed).
    void Add(const QString& path);
    void Remove(int index);

    int Size() const { return m_nSize; }
    const QStringList& Files() const { return m_files; }
    // The menu text of entry index: "&1 name" with an ampersand-safe name.
    QString MenuText(int index) const;

private:
    int m_nSize;
    QStringList m_files;
};
