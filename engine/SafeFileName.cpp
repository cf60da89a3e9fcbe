// SafeFileName: checks for names that become file names inside a chosen folder.
#include "SafeFileName.h"

#include <algorithm>

bool HasControlCharacter(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would wrongly count as
        // below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

bool IsSafeFileName(const std::string& name)
{
    // The explicit length 2 keeps the NUL in the search set.
    return !name.empty() && name != "." && name != ".."
        && name.find_first_of(std::string("/\0", 2)) == std::string::npos && !HasControlCharacter(name);
}

// The safety test runs first, so name[0] exists.
bool IsOrdinaryFileName(const std::string& name) { return IsSafeFileName(name) && name[0] != '.'; }

bool IsSafeExtension(const std::string& extension)
{
    return extension.find_first_of(std::string("/\0", 2)) == std::string::npos && !HasControlCharacter(extension);
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    // An empty folder gives "/name", a path at the root.
    return folder + "/" + name;
}
