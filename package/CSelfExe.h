// CSelfExe: the package appended to an executable — opens a file, reads the package directory
// from its end, appends entries, reads entries back.
//
// The layout (PackageFormat.h): the host executable unchanged, the stored bytes of each entry,
// the directory of 28-byte entries, the 24-byte "SELFEXE" trailer. The system ignores bytes past
// the executable image, so a packaged program still starts. A file without a valid package (or
// with a damaged one) opens with no entries; entry offsets and sizes are checked when an entry is
// read. Operations return 0 on failure and a byte count (or 1) on success; none prints anything.
#pragma once

#include "CArchiveBinding.h"
#include "GlowError.h"
#include "PackageFormat.h"

#include <cstdint>
#include <string>
#include <vector>

class CSelfExe {
public:
    // Binds the archive library (kArchiveLibrary); no file open, no package.
    CSelfExe();
    // Binds the archive library of the given name instead (a missing one switches compression off).
    explicit CSelfExe(const std::string& archiveLibrary);
    ~CSelfExe();
    CSelfExe(const CSelfExe&) = delete;
    CSelfExe& operator=(const CSelfExe&) = delete;

    // Closes any open file, then opens path: read-write when writable, otherwise read-only (a
    // running program opens its own executable this way). Returns 0 only when the file cannot
    // be opened or is not a regular file; a file without a package opens with 0 entries.
    int Open(const std::string& path, bool writable);
    // Closes the file and forgets the package; returns 1.
    int Close();

    // The number of entries, 0 when there is no package.
    unsigned GetEntryCount() const;
    // The entry's stored size (for a compressed entry, its archive's size); 0 for a bad index.
    unsigned GetEntrySize(unsigned index) const;
    // The entry's offset in the file and its compressed flag; 0 for a bad index.
    unsigned GetEntryOffset(unsigned index) const;
    unsigned GetEntryFlag(unsigned index) const;

    // Empties buffer, then fills it with the entry's content (expanded when it is compressed).
    // Returns the content length, 0 on failure (buffer then empty).
    unsigned ReadEntry(unsigned index, std::vector<uint8_t>& buffer);
    // Writes the entry's content to path, replacing any file there. Returns the bytes written, 0 on failure.
    unsigned ExtractEntry(unsigned index, const std::string& path);

    // Appends the content of the file at path as a new entry, compressed when compress is set and
    // compression works. A source that cannot be read gives an empty entry (so later entries keep
    // their index) and 0. Returns the number of bytes stored.
    unsigned AppendFile(const std::string& path, bool compress);
    // Appends size bytes of data as a new entry with the given compressed flag, then rewrites the
    // directory and the trailer after it. Returns the number of bytes written, 0 on failure. A
    // failure leaves the package as it was; a package whose entries do not run up to its
    // directory, or whose trailer does not end the file, is refused.
    unsigned AppendData(unsigned size, const void* data, bool compressed);

    // Why the last operation that failed did (kept until the next failure or Open).
    const CGlowError& GetError() const { return m_error; }

    // The archive binding (see CArchiveBinding).
    int CompressFile(const std::string& source, std::vector<uint8_t>& archive) const;
    int CompressFile(const uint8_t* data, size_t size, std::time_t modified, std::vector<uint8_t>& archive) const;
    unsigned ExpandFile(const uint8_t* archive, size_t size, std::vector<uint8_t>& buffer) const;

private:
    void ReadPackage();
    const PackageEntry* Entry(unsigned index) const;

    int m_hFile = -1;
    bool m_bWritable = false;
    PackageTrailer m_trailer;               // all zero when there is no package
    std::vector<PackageEntry> m_directory;  // empty when there is no package
    CArchiveBinding m_archive;
    CGlowError m_error;
};
