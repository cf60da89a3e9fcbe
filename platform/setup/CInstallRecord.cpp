// CInstallRecord: the record of an installation in its escaped line format, and its "Remove" menu entry.
#include "CInstallRecord.h"

#include "CPlatformFolders.h"
#include "DesktopEntryText.h"
#include "PlatformFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr char kRecordFolder[] = "/Installed/";
constexpr char kRecordExtension[] = ".list";

// Replaces path with bytes, making its folder first.
bool WriteBytes(const QString& path, const QByteArray& bytes, int mode)
{
    // The folder has to exist before Replace can put a file in it; if it cannot be made, nothing
    // is written.
    return CPlatformFolders::MakePath(QFileInfo(path).path()) && PlatformFiles::Replace(path, bytes, mode);
}

// A name as one file name: no folder separators, no control characters, no leading dot.
QString FileNamePart(QString name)
{
    // Separators are replaced before leading dots are stripped, so "../a" first becomes ".._a" and
    // then "_a". The result stays directly inside the folder it is appended to.
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name;
}

// Goes through the file system's byte encoding before escaping; ReadPath undoes the two steps in
// reverse order.
QByteArray PathField(const QString& path)
{
    return CInstallRecord::Escape(QFile::encodeName(path));
}

// Gives nullopt for a malformed escape as well as for a path that is not absolute, and Parse then
// drops that line.
std::optional<QString> ReadPath(const QByteArray& field)
{
    const std::optional<QByteArray> bytes = CInstallRecord::Unescape(field);
    if (!bytes || !bytes->startsWith('/'))
        return std::nullopt;
    return QFile::decodeName(*bytes);
}

bool IsHash(const QByteArray& text)
{
    // Exactly 64 lowercase hex digits, the length of a SHA-256 in hexadecimal; uppercase digits
    // are refused.
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The format before escaping and hashes: "file PATH", "folder PATH", "wallpaper", "screensaver".
CInstallRecord::Contents ParseFirstFormat(const QByteArray& text)
{
    CInstallRecord::Contents contents;
    bool wallpaper = false;
    bool screenSaver = false;
    for (const QByteArray& line : text.split('\n')) {
        // The slash is part of the test, so relative paths are ignored. mid(5) skips "file " and
        // keeps the slash: "file /a/b" gives "/a/b". Nothing is unescaped here, since this format
        // had no escapes.
        if (line.startsWith("file /"))
            contents.files.append({QFile::decodeName(line.mid(5)), QByteArray()});
        else if (line.startsWith("folder /"))
            contents.folders << QFile::decodeName(line.mid(7));
        else if (line == "wallpaper")
            wallpaper = true;
        else if (line == "screensaver")
            screenSaver = true;
    }
    // Runs after all lines are read, because the "wallpaper" and "screensaver" flags may stand
    // after the files they refer to. The first ".htm" and the first ".scr" win; without its flag,
    // neither is taken.
    for (const CInstallRecord::File& file : contents.files) {
        if (wallpaper && contents.page.isEmpty() && file.path.endsWith(QLatin1String(".htm")))
            contents.page = file.path;
        if (screenSaver && contents.screenSaver.isEmpty() && file.path.endsWith(QLatin1String(".scr")))
            contents.screenSaver = file.path;
        // The kept desktop program was listed as a file; it is shared.
        if (QFileInfo(file.path).fileName() == QLatin1String("GlowDesk"))
            contents.programs.append({file.path, true});
    }
    // Erased in a pass of its own, as removing elements inside the loop above would invalidate its
    // iterators. After this GlowDesk appears in programs only, not in both lists.
    contents.files.erase(std::remove_if(contents.files.begin(), contents.files.end(),
                                        [](const CInstallRecord::File& f) {
                                            return QFileInfo(f.path).fileName() == QLatin1String("GlowDesk");
                                        }),
                         contents.files.end());
    return contents;
}

}  // namespace

QStringList CInstallRecord::Contents::FilePaths() const
{
    QStringList paths;
    for (const File& file : files)
        paths << file.path;
    return paths;
}

// The pointer refers into files, so it holds only until that list is changed or destroyed; nullptr
// means the path is not listed.
const CInstallRecord::File* CInstallRecord::Contents::FindFile(const QString& path) const
{
    for (const File& file : files)
        if (file.path == path)
            return &file;
    return nullptr;
}

void CInstallRecord::Contents::SetFile(const File& file)
{
    // Replacing in place keeps the entry's position and keeps paths unique, which FindFile relies
    // on to return the one current hash.
    for (File& existing : files)
        if (existing.path == file.path) {
            existing = file;
            return;
        }
    files.append(file);
}

bool CInstallRecord::Contents::UsesProgram(const QString& path) const
{
    return std::any_of(programs.begin(), programs.end(), [&path](const Program& p) { return p.path == path; });
}

QByteArray CInstallRecord::Escape(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (const char c : field) {
        // Plain char may be signed, and then bytes from 0x80 up would be negative and pass the
        // test below 0x20. The cast leaves UTF-8 text unescaped.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\')
            out += "\\\\";
        else if (byte < 0x20 || byte == 0x7f)
            out += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0');
        else
            out += c;
    }
    return out;
}

// Reverses Escape and gives nullopt at the first backslash that starts neither of its two forms,
// for instance a single one at the end of the field.
std::optional<QByteArray> CInstallRecord::Unescape(const QByteArray& field)
{
    QByteArray out;
    for (int i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i + 1 < field.size() && field[i + 1] == '\\') {
            out += '\\';
            ++i;
            continue;
        }
        bool ok = false;
        // The bound needs both digits inside the field: for "\x0a" at i = 0 the size is 4 and 3 <
        // 4 holds, while "\x0" fails. When the condition fails, ok stays false and the field is
        // rejected.
        const int byte = i + 3 < field.size() && field[i + 1] == 'x' ? field.mid(i + 2, 2).toInt(&ok, 16) : 0;
        if (!ok)
            return std::nullopt;
        out += static_cast<char>(byte);
        // Skips the x and both digits; the loop's own increment accounts for the backslash.
        i += 3;
    }
    return out;
}

QByteArray CInstallRecord::Text(const Contents& contents)
{
    // Parse recognises the format by this exact first line, so it must come first and end in a
    // line break.
    QByteArray text = QByteArray(kHeader) + '\n';
    text += "name " + Escape(contents.name.toUtf8()) + '\n';
    text += "installed " + QByteArray::number(contents.installed) + '\n';
    // The "-" keeps the field count fixed when there is no hash, so the path still begins after
    // the second space.
    for (const File& file : contents.files)
        text += "file " + (file.hash.isEmpty() ? QByteArray("-") : file.hash) + ' ' + PathField(file.path) + '\n';
    for (const QString& folder : contents.folders)
        text += "folder " + PathField(folder) + '\n';
    // Single-valued paths are left out when empty, since Parse would refuse an empty path anyway.
    if (!contents.page.isEmpty())
        text += "page " + PathField(contents.page) + '\n';
    if (!contents.pageBefore.isEmpty())
        text += "page-before " + PathField(contents.pageBefore) + '\n';
    if (!contents.screenSaver.isEmpty())
        text += "screensaver " + PathField(contents.screenSaver) + '\n';
    for (const QString& entry : contents.autostart)
        text += "autostart " + PathField(entry) + '\n';
    for (const Program& program : contents.programs)
        text += "program " + QByteArray(program.created ? "1 " : "0 ") + PathField(program.path) + '\n';
    return text;
}

CInstallRecord::Contents CInstallRecord::Parse(const QByteArray& text)
{
    // The line break is part of the comparison, so a first line that merely begins with the header
    // does not match. Text without the header is read as the first format.
    if (!text.startsWith(QByteArray(kHeader) + '\n'))
        return ParseFirstFormat(text);
    Contents contents;
    for (const QByteArray& line : text.split('\n')) {
        const int space = line.indexOf(' ');
        // Skips lines without fields, such as the empty piece after the final line break. The
        // header line does have a space, but its rest is no absolute path, so it falls through the
        // branches below without effect.
        if (space < 0)
            continue;
        const QByteArray key = line.left(space);
        const QByteArray rest = line.mid(space + 1);
        // "file HASH PATH" and "program CREATED PATH" carry one field before the path.
        const int second = rest.indexOf(' ');
        // Only the first space of rest divides it, so a path may contain spaces: "file HASH /a b"
        // gives first HASH and tail "/a b". For "folder /a b" these two go unused and rest is read
        // whole.
        const QByteArray first = second < 0 ? QByteArray() : rest.left(second);
        const QByteArray tail = second < 0 ? QByteArray() : rest.mid(second + 1);
        if (key == "name") {
            if (const std::optional<QByteArray> name = Unescape(rest))
                contents.name = QString::fromUtf8(*name);
        } else if (key == "installed") {
            // Unreadable digits give 0, the value for which Read and All substitute the record
            // file's modification time.
            contents.installed = rest.toLongLong();
        } else if (key == "file" && (IsHash(first) || first == "-")) {
            // Going through SetFile means a path listed twice is kept once, with the later hash.
            if (const std::optional<QString> path = ReadPath(tail))
                contents.SetFile({*path, first == "-" ? QByteArray() : first});
        } else if (key == "program" && (first == "0" || first == "1")) {
            if (const std::optional<QString> path = ReadPath(tail))
                contents.programs.append({*path, first == "1"});
        } else if (const std::optional<QString> path = ReadPath(rest)) {
            // Paths are decoded before the keyword is looked at. Unknown keywords, and "file" or
            // "program" lines whose first field was refused above, match nothing here and are
            // dropped.
            if (key == "folder")
                contents.folders << *path;
            else if (key == "page")
                contents.page = *path;
            else if (key == "page-before")
                contents.pageBefore = *path;
            else if (key == "screensaver")
                contents.screenSaver = *path;
            else if (key == "autostart")
                contents.autostart << *path;
        }
    }
    return contents;
}

QString CInstallRecord::RecordPath(const QString& name)
{
    // An empty result means there is no data folder; Write and Read test for that before touching
    // any file.
    const QString data = CPlatformFolders::DataFolder();
    return data.isEmpty() ? QString()
                          : data + QLatin1String(kRecordFolder) + FileNamePart(name) + QLatin1String(kRecordExtension);
}

QString CInstallRecord::MenuEntryPath(const QString& name)
{
    const QString data = CPlatformFolders::DataHome();
    QString id = FileNamePart(name);
    // Stricter than the record's own file name: "My App 2" gives "My_App_2" here, while RecordPath
    // keeps its spaces.
    for (QChar& c : id)
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    return data.isEmpty() ? QString()
                          : data + QStringLiteral("/applications/glowpane-remove-") + id + QStringLiteral(".desktop");
}

QByteArray CInstallRecord::MenuEntry(const QString& name, const QString& program)
{
    QString title = name;
    // A line break in the name would otherwise end the Name line and begin a new one in the entry.
    for (QChar& c : title)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    // Carries the name as given rather than the cleaned title, because the uninstaller looks the
    // record up by it.
    const QString exec = DesktopEntryText::QuoteExecArgument(program) + QLatin1Char(' ')
        + QLatin1String(kUninstallOption) + QLatin1Char(' ') + DesktopEntryText::QuoteExecArgument(name);
    // Both values go in with one arg call, which substitutes in a single pass. With two chained
    // calls, a "%2" inside the title would be replaced by the command.
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Remove %1\n"
               "Comment=Removes what the installer %1 installed\n"
               "Exec=%2\n"
               "Icon=edit-delete\n"
               "Terminal=false\n"
               "Categories=Settings;\n")
        .arg(title, exec)
        .toUtf8();
}

bool CInstallRecord::Write(const QString& name, const Contents& contents, const QString& program)
{
    // Works on a copy so that the stored name is the one the paths are built from, whatever the
    // caller's contents held.
    Contents named = contents;
    named.name = name;
    const QString record = RecordPath(name);
    const QString entry = MenuEntryPath(name);
    // The record is written first, readable by its owner only; if that fails, no menu entry is
    // made that would refer to it. If only the entry fails, the result is false but the record
    // remains.
    return !record.isEmpty() && !entry.isEmpty() && WriteBytes(record, Text(named), 0600)
        && WriteBytes(entry, MenuEntry(name, program), 0644);
}

std::optional<CInstallRecord::Contents> CInstallRecord::Read(const QString& name)
{
    const QString path = RecordPath(name);
    QByteArray text;
    if (path.isEmpty() || !PlatformFiles::Read(path, &text))
        return std::nullopt;
    Contents contents = Parse(text);
    // Records in the first format carry neither name nor time, so the requested name and the
    // file's modification time stand in for them.
    if (contents.name.isEmpty())
        contents.name = name;
    if (contents.installed == 0)
        contents.installed = QFileInfo(path).lastModified().toMSecsSinceEpoch();
    return contents;
}

QList<CInstallRecord::Contents> CInstallRecord::All()
{
    QList<Contents> all;
    const QString data = CPlatformFolders::DataFolder();
    if (data.isEmpty())
        return all;
    const QDir folder(data + QLatin1String(kRecordFolder));
    const QString suffix = QLatin1String(kRecordExtension);
    // A missing folder yields an empty list, and an unreadable record is skipped without stopping
    // the others.
    for (const QFileInfo& info : folder.entryInfoList({QLatin1Char('*') + suffix}, QDir::Files)) {
        QByteArray text;
        if (!PlatformFiles::Read(info.absoluteFilePath(), &text))
            continue;
        Contents contents = Parse(text);
        // Here only the file name is available: "Demo.list" gives "Demo".
        if (contents.name.isEmpty())
            contents.name = info.fileName().chopped(suffix.size());
        if (contents.installed == 0)
            contents.installed = info.lastModified().toMSecsSinceEpoch();
        all.append(contents);
    }
    // Stable, so installations with equal times keep the order in which the folder listed them.
    std::stable_sort(all.begin(), all.end(),
                     [](const Contents& a, const Contents& b) { return a.installed < b.installed; });
    return all;
}

void CInstallRecord::Forget(const QString& name)
{
    // The entry goes first, so an interruption between the two leaves a record without a menu
    // entry rather than an entry for a forgotten record. Files already absent are no problem.
    QFile::remove(MenuEntryPath(name));
    QFile::remove(RecordPath(name));
}
