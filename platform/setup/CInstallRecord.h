// CInstallRecord: what an installer installed, kept so that exactly that can be removed again.
//
// <data folder>/Installed/<name>.list starts with the line "glowpane-install-record 2" and holds
// one item a line, a keyword and its fields:
//   name NAME                  the installation's name, as "Remove NAME" and --uninstall take it
//   installed MILLISECONDS     when it was (last) installed, milliseconds since 1970
//   file SHA256 PATH           a file the installer created, with the hash of what it wrote
//   folder PATH                a folder it created (removed only when empty)
//   page PATH                  the page it made the live desktop
//   page-before PATH           the live desktop's page before the first installation with a page
//   screensaver PATH           the screensaver it added to ~/.xscreensaver
//   autostart PATH             an autostart entry it put in place or relied on
//   program CREATED PATH       a shared program it uses (GlowDesk, GlowIdle); CREATED is 1 when no
//                              installation had found it in place before
// Every text field is escaped: a backslash stands as "\\", a byte below 0x20 or DEL as "\xHH",
// so no field can carry a line break and forge another line; PATH runs to the end of the line.
// Paths are absolute and free of links (the folders as they were resolved when installing).
//
// Records written before this format (no first line) are still read: "file PATH", "folder PATH",
// "wallpaper" and "screensaver"; their page and screensaver are the recorded ".htm" and ".scr".
//
// Beside it, the application menu gets "Remove <name>" (<data home>/applications/
// glowpane-remove-<name>.desktop), which runs the kept desktop program (or the installed
// screensaver) with --uninstall NAME. CUninstallation takes it all back.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class CInstallRecord {
public:
    struct File {
        QString path;
        QByteArray hash;  // hexadecimal SHA-256; empty in records older than hashes
        bool operator==(const File& other) const { return path == other.path && hash == other.hash; }
    };
    struct Program {
        QString path;
        bool created = false;
        bool operator==(const Program& other) const { return path == other.path && created == other.created; }
    };
    struct Contents {
        QString name;
        qint64 installed = 0;
        QList<File> files;
        QStringList folders;
        QString page;
        QString pageBefore;
        QString screenSaver;
        QStringList autostart;
        QList<Program> programs;

        QStringList FilePaths() const;
        const File* FindFile(const QString& path) const;
        // Adds file, or replaces the one of the same path.
        void SetFile(const File& file);
        bool UsesProgram(const QString& path) const;
    };

    static constexpr char kUninstallOption[] = "--uninstall";
    static constexpr char kHeader[] = "glowpane-install-record 2";

    // Writes the record of name and its menu entry, which runs program --uninstall NAME.
    static bool Write(const QString& name, const Contents& contents, const QString& program);
    static std::optional<Contents> Read(const QString& name);
    // The record's text and the reading of one (for records of any age).
    static QByteArray Text(const Contents& contents);
    static Contents Parse(const QByteArray& text);
    // Every recorded installation, the latest installed last.
    static QList<Contents> All();
    // Forgets name: its record and its menu entry.
    static void Forget(const QString& name);

    static QString RecordPath(const QString& name);
    static QString MenuEntryPath(const QString& name);
    static QByteArray MenuEntry(const QString& name, const QString& program);

    // One field as it stands in a record, and back (nullopt for a malformed field).
    static QByteArray Escape(const QByteArray& field);
    static std::optional<QByteArray> Unescape(const QByteArray& field);
};
