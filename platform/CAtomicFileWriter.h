// CAtomicFileWriter: replaces a file by writing a temporary beside it and renaming it into place.
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

class CAtomicFileWriter {
public:
    // Writes data to path with the given mode. A reader (or a running program) sees the old
    // file or the new one, never a half-written one. false when anything failed; the old
    // file is then left as it was.
    static bool Write(const QString& path, const QByteArray& data, mode_t mode);
};
