// CXScreenSaverConfig: reads and edits the text of ~/.xscreensaver the way XScreenSaver reads it.
//
// The file is a list of "key: value" lines. A line ending in a backslash continues on the
// next line (the backslash and the newline vanish); then "\n", "\r" and "\t" stand for
// those characters and a backslash before any other character stands for that character.
// Lines starting with '#', '!' or ';' are comments. The key runs to the first colon and is
// compared without regard to case; when a key appears twice, the last one counts.
//
// "programs" holds one screensaver per line of its value, written
//     [-] [visual:] ["Name"] command
// where '-' disables it and the command is run by /bin/sh. XScreenSaver appends the
// system's own screensavers that the user's list lacks after the user's entries, so an
// index into the user's list ("selected") stays right.
//
// Install() edits the text in place: our entry (the one whose command runs our program)
// is replaced, or added at the head of the list, and "mode: one" and "selected: N" choose
// it. Every other byte of the file stays as it was. Remove() takes such entries out again.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class CXScreenSaverConfig {
public:
    struct Program {
        bool enabled = true;
        QByteArray visual;
        QByteArray name;
        QByteArray command;
    };

    // text: the file's bytes; empty for a file that does not exist yet (a short default
    // file is started then).
    explicit CXScreenSaverConfig(const QByteArray& text, bool exists);

    // Adds or replaces the entry that runs program (an absolute path) with -root, named
    // name, and selects it. The entry's index, or -1 when the path cannot be written on
    // one line of the list (a newline in it) or is not absolute.
    int Install(const QString& name, const QString& program);

    // Takes the entries that run one of programs out of the list. When "selected" chose one of
    // them, mode and selected become the given values (the ones before Install; an empty value
    // leaves the key as it is); a later selection moves up with its entry. Every other byte stays.
    // false when no such entry was there.
    bool Remove(const QStringList& programs, const QByteArray& mode, const QByteArray& selected);

    // Chooses the entry that runs program with "mode: one" and "selected: N"; false when the list
    // has no such entry.
    bool Select(const QString& program);
    // The program the selected entry runs (its path); empty when the selection names none.
    QByteArray SelectedProgram() const;

    const QByteArray& Text() const { return m_text; }

    // The programs list as XScreenSaver reads it from this text (the user's part only).
    QList<Program> Programs() const;
    // The value of key as XScreenSaver reads it; empty when the key is missing.
    QByteArray Value(const QByteArray& key) const;

    // The command line of our entry: the path as the shell reads it, then -root.
    static QByteArray Command(const QString& program);
    // A shell word that stands for text, quoted only when it needs to be.
    static QByteArray ShellQuote(const QByteArray& text);
    // The first word of a shell command, unquoted.
    static QByteArray FirstShellWord(const QByteArray& command);

private:
    QByteArray m_text;
};
