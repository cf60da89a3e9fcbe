// DesktopEntryText: text for XDG desktop entries (menu entries, the autostart entries of the live desktop and the idle watcher).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace DesktopEntryText {

// One argument of an entry's Exec key: quoted, with the characters the entry format reserves
// escaped (" ` $ \ take a backslash, a literal % is doubled), then escaped once more as a string
// value (backslash, line break, tab and carriage return).
QString QuoteExecArgument(const QString& argument);

// The Exec value that runs program with arguments, each quoted as above.
QString ExecLine(const QString& program, const QStringList& arguments = {});

// An autostart entry: a program of ours run at every log-in, shown in no menu.
QByteArray AutostartEntry(const QString& name, const QString& comment, const QString& exec);

}  // namespace DesktopEntryText
