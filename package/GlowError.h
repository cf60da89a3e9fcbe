// CGlowError: why an engine or package operation failed — what failed, and the system's reason.
//
// Operations keep returning 0 or 1 (or a byte count); the object that ran them keeps the
// reason of its last failure, as a code from one table plus the errno the system gave, if
// any. A program decides what to show: the command-line tool prints Message() after its own
// "cannot build X:", the editor puts it in a message box.
#pragma once

#include <string>

enum class GlowErr {
    kNone = 0,
    kOpen,               // a file to read could not be opened
    kRead,               // reading failed or the file ended early
    kWrite,              // creating, writing, flushing or renaming the target failed
    kNotRegular,         // the path is not a regular file
    kTooLarge,           // the file is larger than its size field can hold
    kEmpty,              // the file is empty
    kMemory,             // the bytes did not fit in memory
    kNotProject,         // the file does not start like a project file
    kDamaged,            // the record or the blobs do not fit the file
    kBadExtension,       // a picture's extension is longer than its field or holds NUL
    kUnsafeName,         // a name from a record would leave its folder
    kHiddenName,         // a name from a record starts with a dot
    kNoTempFolder,       // no private temporary folder could be made
    kNoFolder,           // a folder the operation needs is unknown or could not be made
    kTemplate,           // the program template cannot be read or is empty
    kTemplateIsTarget,   // the target is the template itself
    kReadOnly,           // the package was opened read-only
    kTooManyEntries,     // a package holds at most 999 entries
    kPackageLayout,      // the entries and the directory do not end at the trailer
    kBadEntry,           // no such entry, or its bytes lie outside the file
    kArchive,            // the archive library failed to compress or expand
    kActivation,         // the desktop could not be set up to show the page
    kRegistration,       // the screensaver could not be registered with the desktop's screensaver
    kCount
};

class CGlowError {
public:
    // Records code with the system's reason sysError (0: none).
    void Set(GlowErr code, int sysError = 0);
    void Clear() { Set(GlowErr::kNone); }

    GlowErr Code() const { return m_code; }
    int SystemError() const { return m_sysError; }
    bool Failed() const { return m_code != GlowErr::kNone; }

    // One line: the system's reason when there is one ("No space left on device"), else
    // the table's text for the code ("not a Glowpane project file"); prefixed by the
    // table's text where the system's reason alone would not say what failed.
    std::string Message() const;

private:
    GlowErr m_code = GlowErr::kNone;
    int m_sysError = 0;
};
