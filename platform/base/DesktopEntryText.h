// DesktopEntryText: text for XDG desktop entries (the editor's entry, the live desktop's autostart entry).
#pragma once

#include <QString>

namespace DesktopEntryText {

// One argument of an entry's Exec key: quoted, with the characters the entry format reserves
// escaped (" ` $ \ take a backslash, a literal % is doubled), then escaped once more as a string
// value (backslash, line break, tab and carriage return).
QString QuoteExecArgument(const QString& argument);

}  // namespace DesktopEntryText
