// CFileReplacement: a file written complete beside its target, then renamed into place.
//
// Every file the kit writes for a user or a program goes this way: a reader (or a running
// program) sees the old file or the new one, never a half-written one; a failure, a full
// disk or a killed process leaves the old file byte-identical; a symbolic link planted at
// the target is replaced, never written through. The temporary is ".<name>.XXXXXX" in the
// target's folder, so the rename never crosses a file system.
#pragma once

#include <cstddef>
#include <string>

class CFileReplacement {
public:
    // The new file's mode: the target's own when it exists as a regular file, else what a
    // newly created file gets (0666 less the umask).
    static constexpr int kKeepMode = -1;

    explicit CFileReplacement(std::string target);
    // Removes the temporary unless Commit succeeded.
    ~CFileReplacement();
    CFileReplacement(const CFileReplacement&) = delete;
    CFileReplacement& operator=(const CFileReplacement&) = delete;

    // Creates the temporary with mode (kKeepMode or permission bits). False on failure.
    bool Begin(int mode = kKeepMode);
    // Appends size bytes. False on failure; later calls then fail too.
    bool Write(const void* data, std::size_t size);
    // Flushes the temporary to disk, closes it and renames it over the target.
    bool Commit();
    // Removes the temporary; the target stays as it was.
    void Discard();

    // The temporary's path (valid between Begin and Commit) and descriptor, for writers that
    // reopen it (the package code appends entries to a program assembled here).
    const std::string& TemporaryPath() const { return m_strTemp; }
    int Descriptor() const { return m_fd; }
    // The errno of the first failure, 0 when none.
    int Error() const { return m_error; }

    // Begin, Write, Commit for a whole buffer; the errno of a failure in *error when given.
    static bool WriteFile(const std::string& target, const void* data, std::size_t size, int mode = kKeepMode,
                          int* error = nullptr);

private:
    bool Fail();

    std::string m_strTarget;
    std::string m_strTemp;
    int m_fd = -1;
    int m_error = 0;
};
