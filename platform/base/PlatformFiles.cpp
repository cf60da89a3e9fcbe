// PlatformFiles: QFile for reading, CFileReplacement for writing.
#include "PlatformFiles.h"

#include "CFileReplacement.h"

#include <QFile>

namespace PlatformFiles {

bool Read(const QString& path, QByteArray* bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return true;
}

// encodeName turns the path into the bytes the file system uses, and the size travels beside the
// pointer, so content with zero bytes inside is handed over whole.
bool Replace(const QString& path, const QByteArray& bytes, int mode)
{
    return CFileReplacement::WriteFile(QFile::encodeName(path).toStdString(), bytes.constData(),
                                       static_cast<std::size_t>(bytes.size()), mode);
}

}  // namespace PlatformFiles
