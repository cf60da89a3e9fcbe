// CAnchoredRemoval: reads and removes recorded files relative to opened folders, never through a link.
//
// A record names files by absolute paths that were free of links when they were written. Between
// then and the removal, anyone who can write one of the folders on the way could put a link in
// place of a folder or of the file, and a removal that followed it would delete files elsewhere.
// So every folder on the path is opened one component at a time from "/" with O_NOFOLLOW and
// O_DIRECTORY, and the file is read and unlinked relative to the last one: a link anywhere on
// the path refuses the removal instead of being followed.
#pragma once

#include <QByteArray>
#include <QString>

class CAnchoredRemoval {
public:
    enum class Outcome {
        Removed,  // it was there and is gone
        Missing,  // nothing was there
        Changed,  // a regular file whose content is not the recorded one: kept
        Refused,  // a link (or something other than a regular file or folder) on the way: kept
        Failed,   // it could not be read or removed
    };

    // The SHA-256 of the regular file at path (hexadecimal), read as RemoveFile reads it; empty
    // when path is not such a file.
    static QByteArray ContentHash(const QString& path);

    // Removes the regular file at path while its content hash is hash; an empty hash (records
    // written before hashes were kept) removes any regular file.
    static Outcome RemoveFile(const QString& path, const QByteArray& hash);

    // Removes the folder at path when it is empty.
    static Outcome RemoveEmptyFolder(const QString& path);
};
