// CInstallRecord: the record of an installation, its "Remove" menu entry, and the removal.
#include "CInstallRecord.h"

#include "CDesktopControl.h"
#include "PlatformFiles.h"
#include "CPlatformFolders.h"
#include "CScreenSaverRegistration.h"
#include "DesktopEntryText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Replaces path with bytes, making its folder first.
bool WriteBytes(const QString& path, const QByteArray& bytes, int mode)
{
    return CPlatformFolders::MakePath(QFileInfo(path).path()) && PlatformFiles::Replace(path, bytes, mode);
}

// A name as one file name: no folder separators, no leading dot.
QString FileNamePart(QString name)
{
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name;
}

}  // namespace

QString CInstallRecord::RecordPath(const QString& name)
{
    const QString data = CPlatformFolders::DataFolder();
    return data.isEmpty() ? QString()
                          : data + QStringLiteral("/Installed/") + FileNamePart(name) + QStringLiteral(".list");
}

QString CInstallRecord::MenuEntryPath(const QString& name)
{
    const QString data = CPlatformFolders::DataHome();
    QString id = FileNamePart(name);
    for (QChar& c : id)
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    return data.isEmpty() ? QString()
                          : data + QStringLiteral("/applications/glowpane-remove-") + id + QStringLiteral(".desktop");
}

QByteArray CInstallRecord::MenuEntry(const QString& name, const QString& program)
{
    QString title = name;
    title.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString exec = DesktopEntryText::QuoteExecArgument(program) + QLatin1Char(' ')
        + QLatin1String(kUninstallOption) + QLatin1Char(' ') + DesktopEntryText::QuoteExecArgument(name);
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
    QByteArray text;
    for (const QString& file : contents.files)
        text += "file " + QFile::encodeName(file) + '\n';
    for (const QString& folder : contents.folders)
        text += "folder " + QFile::encodeName(folder) + '\n';
    if (contents.wallpaper)
        text += "wallpaper\n";
    if (contents.screensaver)
        text += "screensaver\n";
    const QString record = RecordPath(name);
    const QString entry = MenuEntryPath(name);
    return !record.isEmpty() && !entry.isEmpty() && WriteBytes(record, text, 0600)
        && WriteBytes(entry, MenuEntry(name, program), 0644);
}

std::optional<CInstallRecord::Contents> CInstallRecord::Read(const QString& name)
{
    QFile file(RecordPath(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Contents contents;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("file /"))
            contents.files << QFile::decodeName(line.mid(5));
        else if (line.startsWith("folder /"))
            contents.folders << QFile::decodeName(line.mid(7));
        else if (line == "wallpaper")
            contents.wallpaper = true;
        else if (line == "screensaver")
            contents.screensaver = true;
    }
    return contents;
}

bool CInstallRecord::Remove(const QString& name, CProcessLauncher& launcher, QString* why)
{
    const std::optional<Contents> contents = Read(name);
    if (!contents) {
        if (why)
            *why = QStringLiteral("nothing is recorded as installed by \"%1\"").arg(name);
        return false;
    }
    QStringList failed;
    QString reason;
    if (contents->wallpaper && !CDesktopControl::Disable(launcher, &reason))
        failed << reason;
    if (contents->screensaver && !CScreenSaverRegistration::Deactivate(&reason))
        failed << reason;
    for (const QString& path : contents->files) {
        QFile file(path);
        if (file.exists() && !file.remove())
            failed << QStringLiteral("cannot delete %1").arg(path);
    }
    // The deepest folder first; a folder that holds anything else stays.
    QStringList folders = contents->folders;
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& folder : folders)
        QDir().rmdir(folder);
    QFile::remove(MenuEntryPath(name));
    if (failed.isEmpty())
        QFile::remove(RecordPath(name));
    if (why)
        *why = failed.join(QStringLiteral("; "));
    return failed.isEmpty();
}
