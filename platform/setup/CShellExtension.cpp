// CShellExtension: the per-user copy, the enabled-extensions setting and the record of both.
#include "CShellExtension.h"

#include "CAnchoredRemoval.h"
#include "CPlatformFolders.h"
#include "CProcessLauncher.h"
#include "CSettingsStore.h"
#include "PlatformFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const char kSchema[] = "org.gnome.shell";
const char kKey[] = "enabled-extensions";
// The two words of the record. Each is added only when Activate() itself did that step, and
// Remove() undoes only the steps it finds here.
const char kCopied[] = "copied";
const char kEnabled[] = "enabled";

// An unset value gives an empty list and not a list with one empty word, because empty parts are
// skipped.
QStringList Record()
{
    return CSettingsStore().DesktopValue(CShellExtension::kRecordValue).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

void WriteRecord(const QStringList& record)
{
    CSettingsStore().SetDesktopValue(CShellExtension::kRecordValue, record.join(QLatin1Char(',')));
}

// Lists the names from the Qt resources built into the library. Activate() copies by this list and
// Remove() deletes by it, so a file someone else put into the folder is not among those deleted.
QStringList ResourceFiles()
{
    return QDir(QLatin1String(CShellExtension::kResourceFolder)).entryList(QDir::Files, QDir::Name);
}

}  // namespace

QString CShellExtension::SystemCopy()
{
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    // The XDG base directory standard asks for this default both when the variable is unset and
    // when it is empty.
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString folder = dir + QStringLiteral("/gnome-shell/extensions/") + QLatin1String(kUuid);
        // A folder counts only with its metadata.json, so an empty leftover does not pass for an
        // installed copy. The first match in the order of the variable wins.
        if (QFileInfo(folder + QStringLiteral("/metadata.json")).isFile())
            return folder;
    }
    return {};
}

QString CShellExtension::UserFolder()
{
    const QString data = CPlatformFolders::DataHome();
    return data.isEmpty() ? QString() : data + QStringLiteral("/gnome-shell/extensions/") + QLatin1String(kUuid);
}

QStringList CShellExtension::ParseList(const QByteArray& text)
{
    QStringList items;
    // GVariant text: a string is in single quotes, or in double quotes when it holds a single one.
    static const QRegularExpression quoted(QStringLiteral(R"re('((?:[^'\\]|\\.)*)'|"((?:[^"\\]|\\.)*)")re"));
    static const QRegularExpression escaped(QStringLiteral(R"(\\(.))"));
    // Collects the quoted pieces and ignores the text between them: ['a', "b'c"] gives a and b'c,
    // while an empty list printed as @as [] has no quotes and gives nothing.
    for (auto it = quoted.globalMatch(QString::fromUtf8(text)); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The start is -1 when the other kind of quotes matched. Testing the captured text for
        // emptiness could not tell that from an empty string in single quotes.
        const QString item = match.capturedStart(1) >= 0 ? match.captured(1) : match.captured(2);
        items.append(QString(item).replace(escaped, QStringLiteral("\\1")));
    }
    return items;
}

QString CShellExtension::ListText(const QStringList& items)
{
    QStringList quoted;
    // A copy of each item, since replace() changes it in place. Backslashes are doubled first; the
    // other way round, the backslash put before a quote would itself be doubled. The item it's
    // becomes 'it\'s', which ParseList() turns back into it's.
    for (QString item : items)
        quoted.append(
            QLatin1Char('\'')
            + item.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"))
            + QLatin1Char('\''));
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The list means something only when ok is true. Activate() and Remove() must test it before they
// write a list back, or a failed read would wipe the user's other extensions from the setting.
QStringList CShellExtension::EnabledExtensions(bool* ok) const
{
    QByteArray output;
    *ok = m_launcher.Run(QStringLiteral("gsettings"),
                         {QStringLiteral("get"), QLatin1String(kSchema), QLatin1String(kKey)}, kCommandTimeoutMs,
                         &output);
    return ParseList(output);
}

bool CShellExtension::SetEnabledExtensions(const QStringList& uuids)
{
    return m_launcher.Run(QStringLiteral("gsettings"),
                          {QStringLiteral("set"), QLatin1String(kSchema), QLatin1String(kKey), ListText(uuids)},
                          kCommandTimeoutMs);
}

bool CShellExtension::Activate(QString* why)
{
    QStringList record = Record();
    // With a system-wide copy nothing is written to the user's folder and "copied" is not added,
    // so Remove() has no files to delete on that account.
    if (SystemCopy().isEmpty()) {
        const QString folder = UserFolder();
        if (folder.isEmpty() || !CPlatformFolders::MakePath(folder)) {
            if (why)
                *why = QStringLiteral("cannot make the folder %1").arg(folder);
            return false;
        }
        for (const QString& name : ResourceFiles()) {
            QFile source(QLatin1String(kResourceFolder) + QLatin1Char('/') + name);
            if (!source.open(QIODevice::ReadOnly)
                || !PlatformFiles::Replace(folder + QLatin1Char('/') + name, source.readAll(), 0644)) {
                if (why)
                    *why = QStringLiteral("cannot write %1/%2").arg(folder, name);
                return false;
            }
        }
        if (!record.contains(QLatin1String(kCopied)))
            record.append(QLatin1String(kCopied));
        // Saved before the shell's setting is touched: if enabling fails below, Remove() still
        // knows about the copied files.
        WriteRecord(record);
    }
    bool ok = false;
    QStringList enabled = EnabledExtensions(&ok);
    if (!ok) {
        if (why)
            *why = QStringLiteral("cannot read GNOME Shell's enabled extensions");
        return false;
    }
    // An extension that is already enabled adds nothing to the record. If the user had enabled it,
    // Remove() will therefore leave it enabled.
    if (enabled.contains(QLatin1String(kUuid)))
        return true;
    // Appended to the list just read, because gsettings set replaces the whole value and the
    // user's other extensions must stay in it.
    enabled.append(QLatin1String(kUuid));
    if (!SetEnabledExtensions(enabled)) {
        if (why)
            *why = QStringLiteral("cannot enable the GNOME Shell extension");
        return false;
    }
    if (!record.contains(QLatin1String(kEnabled)))
        record.append(QLatin1String(kEnabled));
    WriteRecord(record);
    return true;
}

bool CShellExtension::Remove(QString* why)
{
    QStringList record = Record();
    bool done = true;
    if (record.contains(QLatin1String(kEnabled))) {
        bool ok = false;
        QStringList enabled = EnabledExtensions(&ok);
        // removeAll() returns how many it took out. With 0 the extension is already disabled and
        // no write is needed; otherwise the shorter list must be written before the word leaves
        // the record.
        if (ok && (!enabled.removeAll(QLatin1String(kUuid)) || SetEnabledExtensions(enabled))) {
            record.removeAll(QLatin1String(kEnabled));
        } else {
            done = false;
            if (why)
                *why = QStringLiteral("GNOME Shell's enabled-extensions");
        }
    }
    if (record.contains(QLatin1String(kCopied))) {
        const QString folder = UserFolder();
        bool removed = !folder.isEmpty();
        for (const QString& name : ResourceFiles()) {
            // The loop goes on after a failure, so one stubborn file does not keep the others in
            // place.
            const CAnchoredRemoval::Outcome outcome = CAnchoredRemoval::RemoveFile(folder + QLatin1Char('/') + name,
                                                                                   QByteArray());
            // A file already missing counts as removed, which lets a second call finish what a
            // first one left half done.
            removed = removed
                && (outcome == CAnchoredRemoval::Outcome::Removed || outcome == CAnchoredRemoval::Outcome::Missing);
        }
        const CAnchoredRemoval::Outcome outcome = CAnchoredRemoval::RemoveEmptyFolder(folder);
        removed = removed
            && (outcome == CAnchoredRemoval::Outcome::Removed || outcome == CAnchoredRemoval::Outcome::Missing);
        // Only when the files and the folder are all gone does "copied" leave the record;
        // otherwise a later Remove() tries them again.
        if (removed) {
            record.removeAll(QLatin1String(kCopied));
        } else {
            done = false;
            if (why)
                *why = QStringLiteral("the GNOME Shell extension %1").arg(folder);
        }
    }
    // Saves partial progress as well: from "copied,enabled" only "copied" is left when the setting
    // was taken back but a file stayed.
    if (record != Record())
        WriteRecord(record);
    return done;
}
