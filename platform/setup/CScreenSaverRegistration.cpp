// CScreenSaverRegistration: ~/.xscreensaver edited and replaced atomically, then the settings program.
#include "CScreenSaverRegistration.h"

#include "CIdleWatcherRegistration.h"
#include "CPlatformFolders.h"
#include "CProcessLauncher.h"
#include "CXScreenSaverConfig.h"
#include "PlatformFiles.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// These three files make up the record. The one with our written bytes also serves as its marker:
// Record(), IsActive(), Remove() and Deactivate() go by whether it is there or can be read.
const char kBeforeName[] = "xscreensaver.before";
const char kOursName[] = "xscreensaver.ours";
const char kProgramsName[] = "xscreensaver.programs";

// Empty when there is no data folder; Record() and IsActive() test for that before they use the
// path.
QString RecordPath(const char* name)
{
    const QString data = CPlatformFolders::DataFolder();
    return data.isEmpty() ? QString() : data + QStringLiteral("/Restore/") + QLatin1String(name);
}

// The record's files are the user's alone.
constexpr int kRecordMode = 0600;

// The file XScreenSaver reads, through a link as XScreenSaver itself writes it.
QString ResolvedConfigPath()
{
    QString path = CScreenSaverRegistration::ConfigPath();
    // canonicalFilePath() is empty for a link whose target does not exist; the path of the link
    // itself is then kept.
    const QFileInfo info(path);
    if (!path.isEmpty() && info.isSymLink() && !info.canonicalFilePath().isEmpty())
        path = info.canonicalFilePath();
    return path;
}

// Records the file before our first change and, after it, what we wrote and which program.
bool Record(bool existed, const QByteArray& before, const QByteArray& written, const QString& program)
{
    const QString ours = RecordPath(kOursName);
    if (ours.isEmpty() || !CPlatformFolders::MakePath(QFileInfo(ours).path()))
        return false;
    // With a marker present, an earlier Install is still in force and its "before" file must stay;
    // otherwise a second Install would record our own entry as the user's earlier state. Without a
    // marker, leftovers of an older record are dropped first. When there was no file, "before"
    // stays absent, which is how Deactivate() knows to delete the file.
    if (!QFileInfo::exists(ours)) {
        QFile::remove(RecordPath(kBeforeName));
        if (existed && !PlatformFiles::Replace(RecordPath(kBeforeName), before, kRecordMode))
            return false;
        QFile::remove(RecordPath(kProgramsName));
    }
    QByteArray programs;
    PlatformFiles::Read(RecordPath(kProgramsName), &programs);
    const QByteArray line = program.toUtf8() + '\n';
    // A program installed again is not listed twice.
    if (!programs.split('\n').contains(program.toUtf8()))
        programs += line;
    // The marker is written last, so a first Install that fails on an earlier step leaves no
    // record that looks complete.
    return PlatformFiles::Replace(RecordPath(kProgramsName), programs, kRecordMode) && PlatformFiles::Replace(ours, written, kRecordMode);
}

// The text "a\nb\n" splits into "a", "b" and an empty piece, which is skipped. No list at all
// gives no programs.
QStringList ReadEntered()
{
    QByteArray programs;
    PlatformFiles::Read(RecordPath(kProgramsName), &programs);
    QStringList entered;
    for (const QByteArray& line : programs.split('\n'))
        if (!line.isEmpty())
            entered << QString::fromUtf8(line);
    return entered;
}

// Writes the whole list anew, one program a line in the order given, which is the form
// ReadEntered() takes apart.
bool WriteEntered(const QStringList& entered)
{
    QByteArray programs;
    for (const QString& program : entered)
        programs += program.toUtf8() + '\n';
    return PlatformFiles::Replace(RecordPath(kProgramsName), programs, kRecordMode);
}

// The idle watcher that starts program goes over to next, or stops when there is none.
bool MoveWatcher(const QString& program, const QString& next)
{
    CProcessLauncher launcher;
    CIdleWatcherRegistration watcher(CPlatformFolders::ApplicationFolder(), launcher);
    // A watcher that does not start this program is left as it is, and that counts as success.
    if (!watcher.Watches(program))
        return true;
    if (next.isEmpty())
        return watcher.Deactivate();
    const CIdleWatcherRegistration::Result result = watcher.Activate(next);
    // Either answer will do: XScreenSaver does the watching itself, or our watcher now runs with
    // next.
    return result.xscreensaverInCharge || result.started;
}

}  // namespace

QStringList CScreenSaverRegistration::Entered()
{
    return ReadEntered();
}

bool CScreenSaverRegistration::Remove(const QString& program, QString* why)
{
    const auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    QStringList entered = ReadEntered();
    QByteArray ours;
    // Both the marker and the program's line are needed before the config file is touched.
    if (!PlatformFiles::Read(RecordPath(kOursName), &ours) || !entered.contains(program)) {
        // Not ours in the file; a watcher that starts it still goes.
        return MoveWatcher(program, QString()) || fail(QStringLiteral("the idle watcher could not be stopped"));
    }
    entered.removeAll(program);
    // The program is gone only from the list in memory. The list on disk still names it, and
    // Deactivate() reads that one to find the entries to take out of a file the user has changed.
    if (entered.isEmpty())
        return Deactivate(why);

    const QString path = ResolvedConfigPath();
    QByteArray current;
    // A config file that cannot be read is passed over; the program list and the watcher are still
    // brought up to date below.
    if (!path.isEmpty() && PlatformFiles::Read(path, &current)) {
        CXScreenSaverConfig config(current, true);
        const QByteArray programPath = QFile::encodeName(program);
        // The latest other entry of ours still in the list takes over the selection.
        QString next;
        // Picks the entry that stands latest in our own list, whatever the order in the config
        // file. With A and B left in that order and both in the file, B has index 1 against 0 and
        // wins. A program of ours whose entry the user deleted cannot be chosen, since only
        // entries in the file are looked at.
        for (const CXScreenSaverConfig::Program& p : config.Programs()) {
            const QString first = QFile::decodeName(CXScreenSaverConfig::FirstShellWord(p.command));
            if (first != program && entered.contains(first)
                && (next.isEmpty() || entered.indexOf(first) > entered.indexOf(next)))
                next = first;
        }
        // Must be asked before config.Remove(), which takes the entry out. The comparison is
        // between encoded file name bytes, so program is encoded first.
        const bool wasSelected = config.SelectedProgram() == programPath;
        QByteArray mode, selected;
        // Only when no other program of ours can take over are the mode and selection from before
        // the first Install looked up; otherwise both stay empty.
        if (wasSelected && next.isEmpty()) {
            QByteArray before;
            if (PlatformFiles::Read(RecordPath(kBeforeName), &before)) {
                const CXScreenSaverConfig earlier(before, true);
                mode = earlier.Value("mode").trimmed();
                selected = earlier.Value("selected").trimmed();
            }
        }
        if (config.Remove({program}, mode, selected)) {
            if (wasSelected && !next.isEmpty())
                config.Select(next);
            struct stat st {};
            // Keeps the permission bits the file has: a file with 0600 is written back with 0600.
            // The mask drops the file type bits that st_mode also holds.
            const int fileMode = ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : 0644;
            if (!PlatformFiles::Replace(path, config.Text(), fileMode))
                return fail(QStringLiteral("cannot write %1").arg(path));
            // Still all ours: the last removal may give the earlier file back whole.
            if (current == ours)
                PlatformFiles::Replace(RecordPath(kOursName), config.Text(), kRecordMode);
        }
    }
    // Written after the config file, so that a failed write there leaves the program listed and
    // Remove() can be called again.
    if (!WriteEntered(entered))
        return fail(QStringLiteral("cannot write %1").arg(RecordPath(kProgramsName)));
    // Chosen apart from the selection above, because the watcher needs a program that still exists
    // as a file. With A and B listed in that order and B's file deleted, the watcher goes to A;
    // with neither there, it is stopped.
    QString next;
    for (auto it = entered.crbegin(); it != entered.crend() && next.isEmpty(); ++it)
        if (QFileInfo(*it).isFile())
            next = *it;
    if (!MoveWatcher(program, next))
        return fail(QStringLiteral("the idle watcher could not be moved to another screensaver"));
    return true;
}

CScreenSaverRegistration::CScreenSaverRegistration(CProcessLauncher& launcher) : m_launcher(launcher) {}

bool CScreenSaverRegistration::IsActive()
{
    const QString ours = RecordPath(kOursName);
    return !ours.isEmpty() && QFileInfo::exists(ours);
}

bool CScreenSaverRegistration::Deactivate(QString* why)
{
    const auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    // Where Glowpane's own idle watcher starts the screensaver, it stops and leaves the autostart.
    CProcessLauncher launcher;
    // Done before anything else changes: if the watcher cannot be stopped, the config file and the
    // record are as they were, and the call can be repeated.
    if (!CIdleWatcherRegistration(CPlatformFolders::ApplicationFolder(), launcher).Deactivate())
        return fail(QStringLiteral("the idle watcher could not be stopped"));
    QByteArray ours, programs, before;
    if (!PlatformFiles::Read(RecordPath(kOursName), &ours))
        return true;  // nothing of ours recorded
    PlatformFiles::Read(RecordPath(kProgramsName), &programs);
    // No "before" file means there was no config file at the first Install.
    const bool existed = PlatformFiles::Read(RecordPath(kBeforeName), &before);
    const QString path = ResolvedConfigPath();
    if (path.isEmpty())
        return fail(QStringLiteral("no home folder"));

    QByteArray current;
    const bool exists = PlatformFiles::Read(path, &current);
    // Equal bytes mean nobody has changed the file since our last write, so it can be put back
    // whole: the earlier bytes return, or the file goes when there was none.
    if (exists && current == ours) {
        if (existed ? !PlatformFiles::Replace(path, before, 0644) : !QFile::remove(path))
            return fail(QStringLiteral("cannot write %1").arg(path));
    } else if (exists) {
        // The file was changed since, so putting the old one back would lose those changes. Only
        // the entries of the recorded programs are taken out.
        QStringList entered;
        for (const QByteArray& line : programs.split('\n'))
            if (!line.isEmpty())
                entered << QString::fromUtf8(line);
        const CXScreenSaverConfig earlier(before, existed);
        CXScreenSaverConfig config(current, true);
        const QByteArray mode = existed ? earlier.Value("mode").trimmed() : QByteArray();
        const QByteArray selected = existed ? earlier.Value("selected").trimmed() : QByteArray();
        if (config.Remove(entered, mode, selected)) {
            struct stat st {};
            const int fileMode = ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : 0644;
            if (!PlatformFiles::Replace(path, config.Text(), fileMode))
                return fail(QStringLiteral("cannot write %1").arg(path));
        }
    }
    // Reached only when the config file has been dealt with or does not exist; the failures above
    // keep the record for another try. The marker goes first, so anything left of the other two is
    // cleared by the next Record().
    for (const char* name : {kOursName, kBeforeName, kProgramsName})
        QFile::remove(RecordPath(name));
    return true;
}

QString CScreenSaverRegistration::ConfigPath()
{
    const QString home = CPlatformFolders::HomeFolder();
    return home.isEmpty() ? QString() : home + QLatin1Char('/') + QLatin1String(kConfigName);
}

CScreenSaverRegistration::Result CScreenSaverRegistration::Install(const QString& program, bool openSettings)
{
    Result result;
    // Like XScreenSaver itself, write through a link to the file it names.
    const QString path = ResolvedConfigPath();
    if (path.isEmpty())
        return result;

    QByteArray text;
    const bool exists = QFileInfo::exists(path);
    mode_t mode = 0644;
    if (exists) {
        // An existing file that cannot be read ends the call here; going on would replace the
        // user's settings with a file built from empty text.
        if (!PlatformFiles::Read(path, &text))
            return result;
        struct stat st {};
        // Drops the execute bits and makes sure the owner can read and write: 0755 becomes 0644,
        // and 0444 becomes 0644 too.
        if (::stat(QFile::encodeName(path).constData(), &st) == 0)
            mode = (st.st_mode & 07777 & ~mode_t(0111)) | S_IRUSR | S_IWUSR;
    }

    CXScreenSaverConfig config(text, exists);
    // completeBaseName() cuts only the last extension, so "rain.v2.bin" is entered as "rain.v2".
    const int index = config.Install(QFileInfo(program).completeBaseName(), program);
    const QByteArray bytes = config.Text();
    if (index < 0 || !PlatformFiles::Replace(path, bytes, static_cast<int>(mode)))
        return result;
    // Set only after the write has succeeded, so a caller who sees -1 knows that the program was
    // not registered.
    result.index = index;
    Record(exists, text, bytes, program);
    if (!openSettings)
        return result;

    // The newer settings program is preferred. With neither installed, settingsStarted stays false
    // while index still reports the registration.
    QString settings = m_launcher.FindProgram(QString::fromLatin1(kSettingsProgram));
    if (settings.isEmpty())
        settings = m_launcher.FindProgram(QString::fromLatin1(kOldSettingsProgram));
    if (!settings.isEmpty())
        result.settingsStarted = m_launcher.StartDetached(settings, {});
    return result;
}
