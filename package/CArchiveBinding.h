// CArchiveBinding: the ZIP archive library (libzip), bound at run time, that compresses and
// expands package entries.
//
// An entry stored compressed is a ZIP archive in memory with exactly one member named
// "selfexe.se" (no folder part). The library is loaded by name when the binding is made; a
// library that does not load, or lacks an entry point, is not an error: compression and
// expansion are then simply absent, so packages are written raw and compressed entries cannot
// be read. Loading by name (rather than linking) is what keeps that case real and testable:
// a test names a library that does not exist.
//
// Expansion trusts nothing in the archive: the member's declared size must be non-zero, at most
// kMaxExpandedSize and within what its method can produce from its compressed bytes (for every
// method, at most deflate's 1032 bytes per compressed byte), and the member must expand to
// exactly that size with a matching check value. The memory taken is therefore known, and
// bounded by the archive's own size, before anything is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// The archive library loaded by default (its run-time name, set by the build).
extern const char* const kArchiveLibrary;
// The one member of every entry archive.
extern const char* const kArchiveMember;
// The largest content an archive may expand to: 512 MiB.
constexpr uint64_t kMaxExpandedSize = uint64_t(512) << 20;
// The deflate level used for entries (the level Info-ZIP uses by default).
constexpr int kDeflateLevel = 6;

class CArchiveBinding {
public:
    // Loads the library libraryName by name and binds its entry points.
    explicit CArchiveBinding(const std::string& libraryName = kArchiveLibrary);
    ~CArchiveBinding();
    CArchiveBinding(const CArchiveBinding&) = delete;
    CArchiveBinding& operator=(const CArchiveBinding&) = delete;

    bool CanCompress() const { return m_bCompress; }
    bool CanExpand() const { return m_bExpand; }

    // Makes archive a ZIP archive holding the content of the file at source as the member
    // "selfexe.se", dated like the file. Deflated; stored instead when deflating does not make it
    // smaller (as Info-ZIP does). Returns 1 on success, 0 when the source cannot be read or the
    // library is absent or fails (archive then empty). Nothing is written to disk.
    int CompressFile(const std::string& source, std::vector<uint8_t>& archive) const;
    // The same for size bytes of data in memory, dated modified.
    int CompressFile(const uint8_t* data, size_t size, std::time_t modified, std::vector<uint8_t>& archive) const;

    // Empties buffer, then expands the member "selfexe.se" of the archive of size bytes into it.
    // Returns the content length, 0 on failure (buffer then empty).
    unsigned ExpandFile(const uint8_t* archive, size_t size, std::vector<uint8_t>& buffer) const;
    // The same for an archive of size bytes at offset in the open file fd (which is not moved).
    unsigned ExpandFile(int fd, uint64_t offset, uint64_t size, std::vector<uint8_t>& buffer) const;

    struct Api;  // the bound entry points

    struct Input;  // what CompressFile reads

private:
    int Compress(const Input& input, std::vector<uint8_t>& archive) const;
    bool CompressWith(const Input& input, int method, std::vector<uint8_t>& archive) const;
    unsigned Expand(struct zip_source* source, std::vector<uint8_t>& buffer) const;

    void* m_hLibrary = nullptr;
    Api* m_pApi = nullptr;
    bool m_bCompress = false;
    bool m_bExpand = false;
};

// Called first thing at start-up by the installer and the screensaver. Nothing needs writing on
// this platform (the archive library is a dependency of the package); returns whether the default
// archive library can be loaded, so a missing one can be reported.
bool InstallArchiveLibraries();
