// CDesktopActivation: page setting, GlowDesk copy, autostart entry, start.
#include "CDesktopActivation.h"

#include "CDesktopControl.h"
#include "CDesktopMechanism.h"
#include "CPlasmaLockScreen.h"
#include "CPlasmaWallpaper.h"
#include "CPlatformFolders.h"
#include "CProcessLauncher.h"
#include "CShellBackground.h"
#include "CShellExtension.h"
#include "DesktopEntryText.h"
#include "CSettingsStore.h"
#include "PlatformFiles.h"
#include "ScratchFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace {

bool SameBytes(const QString& path, const QByteArray& bytes)
{
    if (QFileInfo(path).size() != bytes.size())
        return false;
    QByteArray existing;
    return PlatformFiles::Read(path, &existing) && existing == bytes;
}

}  // namespace

CDesktopActivation::CDesktopActivation(const QString& applicationFolder, CProcessLauncher& launcher)
    : m_strApplicationFolder(applicationFolder), m_launcher(launcher)
{
}

QString CDesktopActivation::FindTemplate() const
{
    const QString name = QString::fromLatin1(kTemplateName);
    if (!m_strApplicationFolder.isEmpty()) {
        const QString own = m_strApplicationFolder + QLatin1Char('/') + name;
        if (QFileInfo(own).isFile())
            return own;
    }
    // An installer unpacks the template into its own scratch folder; activation runs in it.
    const QString scratch = QFile::decodeName(QByteArray::fromStdString(ScratchFolder::Path()));
    if (!scratch.isEmpty()) {
        const QString unpacked = scratch + QLatin1Char('/') + name;
        if (QFileInfo(unpacked).isFile())
            return unpacked;
    }
    return {};
}

QString CDesktopActivation::ScreenPagePath(const QString& screen)
{
    const QString data = CPlatformFolders::DataFolder();
    if (data.isEmpty() || screen.isEmpty())
        return {};
    // An output name is a file name once '/', '%' and a leading dot are encoded.
    const QString folder = data + QStringLiteral("/Web/Wallpaper/Screens/")
        + QString::fromLatin1(QUrl::toPercentEncoding(screen, QByteArray(), QByteArrayLiteral("/.")));
    if (!CPlatformFolders::MakePath(folder))
        return {};
    return folder + QStringLiteral("/Glowpane");
}

bool CDesktopActivation::InstallProgram(const QString& source, const QString& target)
{
    QByteArray bytes;
    if (!PlatformFiles::Read(source, &bytes) || bytes.isEmpty())
        return false;
    const QFileDevice::Permissions executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                | QFileDevice::ExeOther;
    if (SameBytes(target, bytes))
        return QFile::setPermissions(target, executable);
    return PlatformFiles::Replace(target, bytes, 0755);
}

QByteArray CDesktopActivation::AutostartEntry(const QString& program)
{
    return DesktopEntryText::AutostartEntry(
        QStringLiteral("Glowpane desktop"), QStringLiteral("Shows the animated Glowpane page as the desktop"),
        DesktopEntryText::QuoteExecArgument(program) + QLatin1Char(' ') + QLatin1String(kDesktopOption));
}

CDesktopActivation::Result CDesktopActivation::Activate(const QString& page, const QString& screen)
{
    // The desktop program runs in another folder: hand it an absolute path.
    const QString pagePath = QFileInfo(page).absoluteFilePath();
    if (CPlasmaWallpaper::ShellRunning())
        return ActivatePlasma(pagePath);
    Result result;
    // Decided before anything is recorded; without any display the desktop waits for the next log-in.
    const CDesktopMechanism::Facts facts = CDesktopMechanism::Gather();
    const CDesktopMechanism::Decision decision = CDesktopMechanism::Decide(facts);
    if (facts.wayland && decision.kind == CDesktopMechanism::Kind::Nothing) {
        result.obstacle = decision.reason;
        return result;
    }
    result.pageRecorded = screen.isEmpty() ? CSettingsStore().SetDesktopPage(pagePath)
                                           : CSettingsStore().SetScreenPage(screen, pagePath);

    const QString program = PlaceProgram();
    result.programReady = !program.isEmpty();
    if (!result.programReady)
        return result;
    result.autostartWritten = WriteEntries(program);

    // Under GNOME Shell our extension shows the desktop in the shell's background (at once when
    // the shell knows it already, else from the next login on).
    if (decision.kind == CDesktopMechanism::Kind::DesktopWindow && CShellBackground::ShellRuns()) {
        result.shellExtension = CShellExtension(m_launcher).Activate(&result.shellExtensionWhy);
        result.shellExtensionAtNextLogin = result.shellExtension && CShellBackground::LoadsAtNextLogin();
    }

    const QString data = CPlatformFolders::DataFolder();
    if (!screen.isEmpty()) {
        // A running desktop takes the screen's page at once; else one starts with the recorded pages.
        result.started = CDesktopControl::Send(
                             CDesktopControl::ScreenRequest(screen, CDesktopControl::kPageRequest + pagePath))
            || m_launcher.StartDetached(program, {QString::fromLatin1(kDesktopOption)}, data);
        return result;
    }
    result.started = m_launcher.StartDetached(program, {QString::fromLatin1(kDesktopOption), pagePath}, data);
    return result;
}

QString CDesktopActivation::PlaceProgram() const
{
    const QString data = CPlatformFolders::DataFolder();
    if (data.isEmpty())
        return {};
    const QString program = data + QLatin1Char('/') + QLatin1String(kProgramName);
    const QString source = FindTemplate();
    if (!source.isEmpty())
        InstallProgram(source, program);
    const QFileInfo installed(program);
    return installed.isFile() && installed.isExecutable() ? program : QString();
}

bool CDesktopActivation::WriteEntries(const QString& program)
{
    bool written = false;
    const QString autostart = CPlatformFolders::AutostartFolder();
    if (!autostart.isEmpty() && CPlatformFolders::MakePath(autostart)) {
        const QString entryPath = autostart + QLatin1Char('/') + QLatin1String(kAutostartName);
        const QByteArray entry = AutostartEntry(program);
        written = SameBytes(entryPath, entry) || PlatformFiles::Replace(entryPath, entry, 0644);
    }
    // "Glowpane Desktop" in the application menu, with its Pause, Resume and Stop actions.
    const QString menuPath = CDesktopControl::MenuEntryPath();
    if (!menuPath.isEmpty() && CPlatformFolders::MakePath(QFileInfo(menuPath).path())) {
        const QByteArray menuEntry = CDesktopControl::MenuEntry(program);
        if (!SameBytes(menuPath, menuEntry))
            PlatformFiles::Replace(menuPath, menuEntry, 0644);
    }
    return written;
}

CDesktopActivation::Result CDesktopActivation::ActivatePlasma(const QString& pagePath)
{
    Result result;
    CSettingsStore settings;
    result.pageRecorded = settings.SetDesktopPage(pagePath);
    // The desktop program: it renders a repeating page's loops for the plugin, or the still where
    // the plugin cannot run (installed as for the desktop window, so it stays when an installer's
    // scratch folder goes).
    const QString program = PlaceProgram();
    QString why;
    if (CPlasmaWallpaper::EnsurePlugin(m_strApplicationFolder, &why) &&
        CPlasmaWallpaper::ShowPage(pagePath, program, settings.PauseOnBattery(), &why)) {
        // Plasma keeps its wallpaper across log-ins: no program of ours runs here. A
        // desktop of ours still running from before would only be hidden under Plasma's.
        CDesktopControl::StopAll();
        // The autostart entry stays for log-ins to other desktops; started under Plasma, the
        // program leaves Plasma's wallpaper as it is. Without it, Plasma shows the page all the same.
        if (!program.isEmpty())
            WriteEntries(program);
        // The lock screen shows it too (paused on its frame); without KDE's config tools it keeps its own.
        CPlasmaLockScreen::Show(m_launcher, pagePath);
        result.programReady = result.autostartWritten = result.started = true;
        result.mode = QStringLiteral("Plasma wallpaper");
        return result;
    }
    // The still: GlowDesk renders it once and hands it to Plasma (CStillWallpaper), and at every
    // log-in again, so that a page changed since shows.
    result.note = QStringLiteral("the Glowpane wallpaper plugin cannot be used here (%1): "
                                 "a still of the page is set as Plasma's wallpaper instead")
                      .arg(why);
    result.mode = QStringLiteral("still");
    if (program.isEmpty()) {
        result.obstacle = why;
        return result;
    }
    result.programReady = true;
    // At a log-in under Plasma the program draws the still anew (the page may have changed), or
    // gives Plasma the plugin once it can run.
    result.autostartWritten = WriteEntries(program);
    result.started = m_launcher.StartDetached(program, {QString::fromLatin1(kDesktopOption), pagePath},
                                              CPlatformFolders::DataFolder());
    return result;
}
