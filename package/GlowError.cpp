// CGlowError: the message table.
#include "GlowError.h"

#include <cstring>

namespace {

// Turns a stored error code and errno value into one line of text. Set records the pair, and
// Message uses the code as a direct index into a constant table, then decides between the table's
// text, the system's reason or both. That indexing rests on the table's order, which a
// compile-time check enforces.
struct Entry {
    GlowErr code;
    const char* text;  // what failed
    bool withReason;   // the system's reason alone does not say it: "text: reason"
};

constexpr Entry kMessages[] = {
    {GlowErr::kNone, "no error", false},
    {GlowErr::kOpen, "cannot open the file", false},
    {GlowErr::kRead, "cannot read the file", false},
    {GlowErr::kWrite, "cannot write the file", false},
    {GlowErr::kNotRegular, "not a regular file", false},
    {GlowErr::kTooLarge, "the file is too large", false},
    {GlowErr::kEmpty, "the file is empty", false},
    {GlowErr::kMemory, "not enough memory", false},
    {GlowErr::kNotProject, "not a Glowpane project file", false},
    {GlowErr::kDamaged, "the project file is damaged", false},
    {GlowErr::kBadExtension, "the file's extension is longer than 9 characters", false},
    {GlowErr::kUnsafeName, "the name is not a file name (no '/' or control character, not empty, not '.' or '..')",
     false},
    {GlowErr::kHiddenName, "the name starts with a dot, which would make a hidden file", false},
    {GlowErr::kNoTempFolder, "no private temporary folder", true},
    {GlowErr::kNoFolder, "cannot make the folder", true},
    {GlowErr::kTemplate, "cannot read the program template", true},
    {GlowErr::kTemplateIsTarget, "the target is the program template itself", false},
    {GlowErr::kReadOnly, "the file was opened read-only", false},
    {GlowErr::kTooManyEntries, "the package already holds 999 entries", false},
    {GlowErr::kPackageLayout, "the package's entries do not end at its directory", false},
    {GlowErr::kBadEntry, "no such entry, or the entry lies outside the file", false},
    {GlowErr::kArchive, "the archive library failed", true},
    {GlowErr::kActivation, "the page is in place, but the desktop could not be set up to show it", false},
    {GlowErr::kRegistration, "the screensaver is built, but it could not be registered with XScreenSaver", false},
};
// Runs at compile time only. With the kOpen and kRead rows swapped, index 1 would hold code 2 and
// the build would stop; the length test catches a code added at the end without a row.
constexpr bool InCodeOrder()
{
    for (std::size_t i = 0; i < sizeof kMessages / sizeof kMessages[0]; ++i)
        if (static_cast<std::size_t>(kMessages[i].code) != i)
            return false;
    return sizeof kMessages / sizeof kMessages[0] == static_cast<std::size_t>(GlowErr::kCount);
}
static_assert(InCodeOrder(), "one message per code, in the order of the codes");

}  // namespace

void CGlowError::Set(GlowErr code, int sysError)
{
    m_code = code;
    // Success carries no system reason, so Clear also wipes an errno left by an earlier failure.
    m_sysError = code == GlowErr::kNone ? 0 : sysError;
}

std::string CGlowError::Message() const
{
    const Entry& entry = kMessages[static_cast<std::size_t>(m_code)];
    if (m_sysError == 0)
        return entry.text;
    const std::string reason = std::strerror(m_sysError);
    // With ENOENT, kOpen gives just "No such file or directory"; with EACCES, kNoFolder gives
    // "cannot make the folder: Permission denied".
    return entry.withReason ? std::string(entry.text) + ": " + reason : reason;
}
