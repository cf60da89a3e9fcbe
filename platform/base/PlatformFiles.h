// PlatformFiles: whole files read and replaced, for the platform code that speaks QString and QByteArray.
#pragma once

#include <QByteArray>
#include <QString>

namespace PlatformFiles {

// Reads the whole file at path into bytes; false (bytes untouched) when it cannot be opened.
bool Read(const QString& path, QByteArray* bytes);
// Replaces path with bytes through CFileReplacement (beside, flushed, renamed; a link at path
// is replaced, not written through); mode as CFileReplacement takes it.
bool Replace(const QString& path, const QByteArray& bytes, int mode);

}  // namespace PlatformFiles
