// CDesktopActivation: page setting, GlowDesk copy, autostart entry, start.
#include "CDesktopActivation.h"

#include "CDesktopControl.h"
#include "CDesktopMechanism.h"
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

CDesktopActivation::Result CDesktopActivation::Activate(const QString& page)
{
    // The desktop program runs in another folder: hand it an absolute path.
    const QString pagePath = QFileInfo(page).absoluteFilePath();
    Result result;
    // Decided before anything is recorded; without any display the desktop waits for the next log-in.
    const CDesktopMechanism::Facts facts = CDesktopMechanism::Gather();
    const CDesktopMechanism::Decision decision = CDesktopMechanism::Decide(facts);
    if (facts.wayland && decision.kind == CDesktopMechanism::Kind::Nothing) {
        result.obstacle = decision.reason;
        return result;
    }
    result.pageRecorded = CSettingsStore().SetDesktopPage(pagePath);

    const QString data = CPlatformFolders::DataFolder();
    if (data.isEmpty())
        return result;
    const QString program = data + QLatin1Char('/') + QLatin1String(kProgramName);
    const QString source = FindTemplate();
    if (!source.isEmpty())
        InstallProgram(source, program);
    const QFileInfo installed(program);
    result.programReady = installed.isFile() && installed.isExecutable();
    if (!result.programReady)
        return result;

    const QString autostart = CPlatformFolders::AutostartFolder();
    if (!autostart.isEmpty() && CPlatformFolders::MakePath(autostart)) {
        const QString entryPath = autostart + QLatin1Char('/') + QLatin1String(kAutostartName);
        const QByteArray entry = AutostartEntry(program);
        result.autostartWritten = SameBytes(entryPath, entry) || PlatformFiles::Replace(entryPath, entry, 0644);
    }
    // "Glowpane Desktop" in the application menu, with its Pause, Resume and Stop actions.
    const QString menuPath = CDesktopControl::MenuEntryPath();
    if (!menuPath.isEmpty() && CPlatformFolders::MakePath(QFileInfo(menuPath).path())) {
        const QByteArray menuEntry = CDesktopControl::MenuEntry(program);
        if (!SameBytes(menuPath, menuEntry))
            PlatformFiles::Replace(menuPath, menuEntry, 0644);
    }

    // Under GNOME Shell our extension shows the desktop in the shell's background (at once when
    // the shell knows it already, else from the next login on).
    if (decision.kind == CDesktopMechanism::Kind::DesktopWindow && CShellBackground::ShellRuns())
        result.shellExtension = CShellExtension(m_launcher).Activate(&result.shellExtensionWhy);

    result.started = m_launcher.StartDetached(program, {QString::fromLatin1(kDesktopOption), pagePath}, data);
    return result;
}
