// CIdleWatcherRegistration: GlowIdle's copy, its autostart entry, its start and its stop.
#include "CIdleWatcherRegistration.h"

#include "CDesktopActivation.h"
#include "PlatformFiles.h"
#include "CIdleDelay.h"
#include "CIdleWatcherChannel.h"
#include "CPlatformFolders.h"
#include "CProcessLauncher.h"
#include "CSettingsStore.h"
#include "CSingleInstance.h"
#include "DesktopEntryText.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

// The launcher is kept by reference, so it has to outlive this object; the folder string is
// copied.
CIdleWatcherRegistration::CIdleWatcherRegistration(const QString& applicationFolder, CProcessLauncher& launcher)
    : m_strApplicationFolder(applicationFolder), m_launcher(launcher)
{
}

// Empty when there is no data folder, which Activate tests before it copies anything.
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

QByteArray CIdleWatcherRegistration::AutostartEntry(const QString& program, const QStringList& arguments)
{
    return DesktopEntryText::AutostartEntry(QStringLiteral("Glowpane idle watcher"),
                                            QStringLiteral("Starts the Glowpane screensaver when the computer is idle"),
                                            DesktopEntryText::ExecLine(program, arguments));
}

// Picks one of two watcher forms, then checks the program, writes the autostart entry and starts
// it, in that order. An early return leaves the later flags of Result false, so the flags tell how
// far it got.
CIdleWatcherRegistration::Result CIdleWatcherRegistration::Activate(const QString& saver)
{
    Result result;
    if (CIdleDelay::XScreenSaverInCharge(m_launcher)) {
        result.xscreensaverInCharge = true;
        // Drops a watcher and entry left from an earlier activation, so that two programs don't
        // both start the saver.
        Deactivate();
        return result;
    }
    const QString glowIdle = m_strApplicationFolder.isEmpty()
        ? QString()
        : m_strApplicationFolder + QLatin1Char('/') + QLatin1String(kProgramName);
    // An empty folder or a missing GlowIdle both lead to the second form, where the saver is run
    // with the watch option.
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
    const QFileInfo installed(result.program);
    // Both forms are judged here by the file itself, so a copy that did not arrive shows up as
    // programReady false.
    result.programReady = installed.isFile() && installed.isExecutable();
    // Leaving before the entry is written keeps log-in from being pointed at a program that cannot
    // run.
    if (!result.programReady)
        return result;

    const QString entryPath = AutostartPath();
    // A failure here shows only in autostartWritten; the watcher is still started for the present
    // session.
    if (!entryPath.isEmpty() && CPlatformFolders::MakePath(QFileInfo(entryPath).path())) {
        const QByteArray entry = AutostartEntry(result.program, result.arguments);
        result.autostartWritten = PlatformFiles::Replace(entryPath, entry, 0644);
    }
    result.started = m_launcher.StartDetached(result.program, result.arguments, QFileInfo(result.program).path());
    return result;
}

bool CIdleWatcherRegistration::Deactivate()
{
    CSingleInstance instance(CPlatformFolders::TempFolder(), QString::fromLatin1(CIdleWatcherChannel::kInstanceName),
                             CIdleWatcherChannel::DisplayName());
    CIdleWatcherChannel::QuitRunning(instance);
    // The second request doubles as the test: if it can still be delivered, something is listening
    // and the watcher counts as not stopped.
    const bool stopped = !instance.Send(QString::fromLatin1(CIdleWatcherChannel::kQuitRequest));
    const QString entry = AutostartPath();
    // No autostart folder or no entry counts as removed, so calling this with nothing in place can
    // succeed.
    const bool removed = entry.isEmpty() || !QFileInfo::exists(entry) || QFile::remove(entry);
    return stopped && removed;
}

bool CIdleWatcherRegistration::Watches(const QString& saver)
{
    QByteArray entry;
    const QString path = AutostartPath();
    if (path.isEmpty() || !PlatformFiles::Read(path, &entry))
        return false;
    // The whole entry is compared byte for byte with what Activate would write. For a saver /a/S
    // it matches GlowIdle with argument /a/S, or /a/S with the watch option. Changing the text
    // built by AutostartEntry therefore makes entries already on disk unrecognised.
    return entry == AutostartEntry(ProgramPath(), {saver})
        || entry == AutostartEntry(saver, {QString::fromLatin1(kWatchOption)});
}
