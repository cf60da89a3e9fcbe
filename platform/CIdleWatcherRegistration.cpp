// CIdleWatcherRegistration: GlowIdle's copy, its autostart entry, its start and its stop; the delay setting.
#include "CIdleWatcherRegistration.h"

#include "CDesktopActivation.h"
#include "PlatformFiles.h"
#include "CIdleWatcher.h"
#include "CPlatformFolders.h"
#include "CProcessLauncher.h"
#include "CSettingsStore.h"
#include "CSingleInstance.h"
#include "DesktopEntryText.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

// Sets up, removes and inspects the background program that starts the screensaver after idle
// time. Activate turns to Deactivate when XScreenSaver answers; otherwise it picks a program, then
// writes an autostart entry and starts the same command at once. Watches recognises that entry by
// rebuilding its text with AutostartEntry. The delay methods stand apart from this: they parse,
// show, store and look up a number of seconds. The launcher is kept by reference and must outlive
// the object.
CIdleWatcherRegistration::CIdleWatcherRegistration(const QString& applicationFolder, CProcessLauncher& launcher)
    : m_strApplicationFolder(applicationFolder), m_launcher(launcher)
{
}

QString CIdleWatcherRegistration::ProgramPath()
{
    const QString data = CPlatformFolders::DataFolder();
    return data.isEmpty() ? QString() : data + QLatin1Char('/') + QLatin1String(kProgramName);
}

QString CIdleWatcherRegistration::AutostartPath()
{
    const QString autostart = CPlatformFolders::AutostartFolder();
    return autostart.isEmpty() ? QString() : autostart + QLatin1Char('/') + QLatin1String(kAutostartName);
}

// Watches compares the whole file with this text, so after a change here it no longer recognises
// entries written before the change.
QByteArray CIdleWatcherRegistration::AutostartEntry(const QString& program, const QStringList& arguments)
{
    QString exec = DesktopEntryText::QuoteExecArgument(program);
    for (const QString& argument : arguments)
        exec += QLatin1Char(' ') + DesktopEntryText::QuoteExecArgument(argument);
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Glowpane idle watcher\n"
               "Comment=Starts the Glowpane screensaver when the computer is idle\n"
               "Exec=%1\n"
               "Terminal=false\n"
               "NoDisplay=true\n"
               "X-GNOME-Autostart-enabled=true\n")
        .arg(exec)
        .toUtf8();
}

// Having the command installed is not enough: it must also be run with -version and Run must
// report true.
bool CIdleWatcherRegistration::XScreenSaverInCharge(CProcessLauncher& launcher)
{
    const QString command = launcher.FindProgram(QString::fromLatin1(kXScreenSaverCommand));
    return !command.isEmpty() && launcher.Run(command, {QStringLiteral("-version")}, kXScreenSaverTimeoutMs);
}

CIdleWatcherRegistration::Result CIdleWatcherRegistration::Activate(const QString& saver)
{
    Result result;
    if (XScreenSaverInCharge(m_launcher)) {
        result.xscreensaverInCharge = true;
        Deactivate();
        return result;
    }
    const QString glowIdle = m_strApplicationFolder.isEmpty()
        ? QString()
        : m_strApplicationFolder + QLatin1Char('/') + QLatin1String(kProgramName);
    // Two forms leave this choice, and Watches has to know both: GlowIdle with the saver as its
    // argument, or the saver itself with kWatchOption.
    if (!glowIdle.isEmpty() && QFileInfo(glowIdle).isFile()) {
        const QString program = ProgramPath();
        if (program.isEmpty() || !CPlatformFolders::MakePath(QFileInfo(program).path()))
            return result;
        CDesktopActivation::InstallProgram(glowIdle, program);
        result.program = program;
        result.arguments = QStringList{saver};
    } else {
        result.saverWatches = true;
        result.program = saver;
        result.arguments = QStringList{QString::fromLatin1(kWatchOption)};
    }
    // The test looks at the file now in place, so it serves the copied GlowIdle and the saver
    // alike. If it fails, neither the entry is written nor the program started.
    const QFileInfo installed(result.program);
    result.programReady = installed.isFile() && installed.isExecutable();
    if (!result.programReady)
        return result;

    // A failure to write the entry does not hold back the start below; Result reports the two
    // outcomes separately.
    const QString entryPath = AutostartPath();
    if (!entryPath.isEmpty() && CPlatformFolders::MakePath(QFileInfo(entryPath).path())) {
        const QByteArray entry = AutostartEntry(result.program, result.arguments);
        result.autostartWritten = PlatformFiles::Replace(entryPath, entry, 0644);
    }
    result.started = m_launcher.StartDetached(result.program, result.arguments, QFileInfo(result.program).path());
    return result;
}

bool CIdleWatcherRegistration::Deactivate()
{
    CSingleInstance instance(CPlatformFolders::TempFolder(), QString::fromLatin1(CIdleWatcher::kInstanceName),
                             CIdleWatcher::DisplayName());
    // The running watcher answers, then ends; it no longer answers once it has.
    for (int i = 0; i < CIdleWatcher::kTakeOverTries && instance.Send(QString::fromLatin1(CIdleWatcher::kQuitRequest));
         ++i)
        QThread::msleep(100);
    // The loop ends either because nobody answered or because its tries ran out. One more request
    // tells these apart: no answer counts as stopped.
    const bool stopped = !instance.Send(QString::fromLatin1(CIdleWatcher::kQuitRequest));
    const QString entry = AutostartPath();
    // An unknown folder or an absent entry counts as removed, so a second call is not a failure.
    const bool removed = entry.isEmpty() || !QFileInfo::exists(entry) || QFile::remove(entry);
    return stopped && removed;
}

// Looks only at the autostart file, not at running processes. The match is byte for byte, so an
// entry edited by hand does not count.
bool CIdleWatcherRegistration::Watches(const QString& saver)
{
    QByteArray entry;
    const QString path = AutostartPath();
    if (path.isEmpty() || !PlatformFiles::Read(path, &entry))
        return false;
    return entry == AutostartEntry(ProgramPath(), {saver})
        || entry == AutostartEntry(saver, {QString::fromLatin1(kWatchOption)});
}

// Spaces around the text are dropped, but the unit must be lower case and follow the digits
// directly. "24h" gives 86400 and is accepted; "25h" gives 90000 and, like "0", comes back as -1.
int CIdleWatcherRegistration::ParseDelay(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,6})([smh]?)$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return -1;
    const QString unit = match.captured(2);
    const qint64 scale = unit == QLatin1String("h") ? 3600 : unit == QLatin1String("m") ? 60 : 1;
    // Six digits of hours can reach 999999 * 3600 = 3599996400, more than a 32-bit int holds, so
    // the product stays 64-bit until the range check has passed.
    const qint64 seconds = match.captured(1).toLongLong() * scale;
    return seconds > 0 && seconds <= 24 * 3600 ? static_cast<int>(seconds) : -1;
}

// Parts that are zero are left out: 5400 gives "1 h 30 min" and 3605 gives "1 h 5 s".
QString CIdleWatcherRegistration::DelayText(int seconds)
{
    QStringList parts;
    if (seconds >= 3600)
        parts << QStringLiteral("%1 h").arg(seconds / 3600);
    if (seconds % 3600 >= 60)
        parts << QStringLiteral("%1 min").arg(seconds % 3600 / 60);
    // The test for an empty list makes 0 come out as "0 s" instead of an empty text.
    if (seconds % 60 || parts.isEmpty())
        parts << QStringLiteral("%1 s").arg(seconds % 60);
    return parts.join(QLatin1Char(' '));
}

// Text that is not a number, and a number of zero or less, both read as 0, which EffectiveDelay
// takes as nothing stored.
int CIdleWatcherRegistration::StoredDelay()
{
    bool ok = false;
    const int seconds =
        CSettingsStore().ReadString(QString::fromLatin1(kSettingsSection), QString::fromLatin1(kDelayValue)).toInt(&ok);
    return ok && seconds > 0 ? seconds : 0;
}

// The range is not checked here; ParseDelay is where the limit of one day is applied.
bool CIdleWatcherRegistration::StoreDelay(int seconds)
{
    return CSettingsStore().WriteString(QString::fromLatin1(kSettingsSection), QString::fromLatin1(kDelayValue),
                                        QString::number(seconds));
}

// XDG_CURRENT_DESKTOP is a colon-separated list, so "ubuntu:GNOME" counts as GNOME too.
int CIdleWatcherRegistration::DesktopDelay(CProcessLauncher& launcher)
{
    // Only GNOME's own sessions keep it there (elsewhere gsettings answers GNOME's default):
    // "uint32 300"; 0 means never.
    if (!qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':')).contains(QLatin1String("GNOME")))
        return 0;
    const QString gsettings = launcher.FindProgram(QStringLiteral("gsettings"));
    QByteArray output;
    if (gsettings.isEmpty()
        || !launcher.Run(
            gsettings,
            {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.session"), QStringLiteral("idle-delay")},
            kXScreenSaverTimeoutMs, &output))
        return 0;
    // The number follows its type name, so the last word is the one to convert; simplified() has
    // already taken off the line end that would otherwise cling to it.
    const QList<QByteArray> words = output.simplified().split(' ');
    bool ok = false;
    const int seconds = words.isEmpty() ? 0 : words.last().toInt(&ok);
    return ok && seconds > 0 ? seconds : 0;
}

// A 0 from either lookup moves on to the next, so a GNOME delay of 0 ends at kDefaultDelaySeconds.
// gsettings is only run when no delay is stored.
int CIdleWatcherRegistration::EffectiveDelay(CProcessLauncher& launcher)
{
    if (const int stored = StoredDelay())
        return stored;
    if (const int desktop = DesktopDelay(launcher))
        return desktop;
    return kDefaultDelaySeconds;
}
