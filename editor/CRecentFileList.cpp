// CRecentFileList: the recent-file list of the settings store, newest first.
#include "CRecentFileList.h"

#include "CSettingsStore.h"

#include <QFileInfo>

// Holds at most m_nSize absolute paths in memory; Add and Remove change only that copy, so
// WriteList must follow to store the result.
CRecentFileList::CRecentFileList(int size) : m_nSize(size) {}

void CRecentFileList::ReadList() { m_files = CSettingsStore().ReadRecentFiles().mid(0, m_nSize); }

void CRecentFileList::WriteList() const { CSettingsStore().WriteRecentFiles(m_files); }

void CRecentFileList::Add(const QString& path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    // Removing before prepending keeps each path listed once: adding B to A, B, C gives B, A, C.
    m_files.removeAll(full);
    m_files.prepend(full);
    while (m_files.size() > m_nSize) m_files.removeLast();
}

void CRecentFileList::Remove(int index)
{
    if (index >= 0 && index < m_files.size()) m_files.removeAt(index);
}

QString CRecentFileList::MenuText(int index) const
{
    QString name = m_files.value(index);
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(name);
}
