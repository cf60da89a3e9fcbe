// SafeFileName: names that may become one file name inside a folder the caller chose.
//
// Record names, installer names and picture extensions come from project files, which may
// come from anyone. Joined to a folder they must not lead out of it: a name is one path
// component (no slash, no NUL, no control character such as a line break, which would let the
// name forge lines in the records and settings it is written into) and never "." or ".."; an extension adds no slash or NUL.
#pragma once

#include <string>

// True when text holds a byte below 0x20 or DEL.
bool HasControlCharacter(const std::string& text);
// True for a non-empty single path component without control characters, other than "." and "..".
bool IsSafeFileName(const std::string& name);
// True for a safe name that does not start with a dot: a file named after it is never hidden
// and never replaces one of the dotfiles that configure a user's programs.
bool IsOrdinaryFileName(const std::string& name);
// True for an extension (possibly empty) that keeps a safe name inside its folder.
bool IsSafeExtension(const std::string& extension);
// folder + "/" + name, without doubling a slash the folder already ends with.
std::string JoinPath(const std::string& folder, const std::string& name);
