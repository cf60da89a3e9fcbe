// CPlatformEnvironment: CEnvironment over the platform classes; paths cross as the file system's bytes.
#include "CPlatformEnvironment.h"

#include "CDesktopActivation.h"
#include "CIdleDelay.h"
#include "CIdleWatcherRegistration.h"
#include "CPlatformFolders.h"
#include "CProcessLauncher.h"
#include "CScreenMetrics.h"
#include "CScreenSaverRegistration.h"
#include "CSettingsStore.h"

#include <QFile>

namespace {

std::string ToPath(const QString& path)
{
    // The engine's path strings hold the bytes the file system uses, not text for display. Paths
    // go through this function and FromPath, its inverse; addresses and setting names use
    // fromStdString and toStdString, which are UTF-8.
    return QFile::encodeName(path).toStdString();
}
QString FromPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

CProcessLauncher& RealLauncher()
{
    // Made on first use and shared by the environments built without a launcher. It lives until
    // the program ends, so m_pLauncher stays valid for them.
    static CProcessLauncher launcher;
    return launcher;
}

}  // namespace

// Only the pointer of a passed launcher is kept, so the launcher must outlive this object.
CPlatformEnvironment::CPlatformEnvironment(CProcessLauncher* launcher)
    : m_strApplicationFolder(CPlatformFolders::ApplicationFolder()), m_pLauncher(launcher ? launcher : &RealLauncher())
{
}

CPlatformEnvironment::~CPlatformEnvironment() = default;

void CPlatformEnvironment::SetApplicationFolder(const QString& folder)
{
    m_strApplicationFolder = folder;
}

DisplayMetrics CPlatformEnvironment::GetDisplayMetrics() const
{
    // A named screen may have been unplugged since it was chosen; the primary screen's metrics
    // then stand in, and the name is kept.
    if (!m_strScreen.isEmpty()) {
        if (const std::optional<CScreenMetrics::Screen> screen = CScreenMetrics::Named(m_strScreen))
            return screen->metrics;
    }
    return CScreenMetrics::Primary();
}

std::string CPlatformEnvironment::GetCabinetAddress() const
{
    // The engine's own address is handed over as the argument. The call must name CEnvironment: an
    // unqualified one would be virtual and come back here without end.
    return CSettingsStore().CabinetAddress(QString::fromStdString(CEnvironment::GetCabinetAddress())).toStdString();
}

std::string CPlatformEnvironment::GetPluginAddress() const
{
    return CSettingsStore().PluginAddress(QString::fromStdString(CEnvironment::GetPluginAddress())).toStdString();
}

std::string CPlatformEnvironment::GetApplicationFolder() const
{
    return ToPath(m_strApplicationFolder);
}
std::string CPlatformEnvironment::GetTempFolder() const
{
    return ToPath(CPlatformFolders::TempFolder());
}
std::string CPlatformEnvironment::GetWindowsFolder() const
{
    // The engine asks for a Windows folder; on this platform it gets the data folder.
    return ToPath(CPlatformFolders::DataFolder());
}
std::string CPlatformEnvironment::GetSystemFolder() const
{
    return ToPath(CPlatformFolders::SystemFolder());
}

bool CPlatformEnvironment::ActivateWallpaper(const std::string& pagePath)
{
    const CDesktopActivation::Result result =
        CDesktopActivation(m_strApplicationFolder, *m_pLauncher).Activate(FromPath(pagePath), m_strScreen);
    // Both texts are taken over before success is judged, so they describe this activation even
    // when it returns false.
    m_strWallpaperObstacle = result.obstacle;
    m_strWallpaperNote = result.note;
    // An extension that loads at the next login takes precedence over a reason for failure. When
    // neither case applies the remark is cleared, or the text of an earlier activation would
    // remain.
    if (result.shellExtensionAtNextLogin)
        m_strWallpaperRemark = QStringLiteral(
            "the desktop plays in a window until the next login, "
            "when GNOME Shell loads the Glowpane extension");
    else if (!result.shellExtension && !result.shellExtensionWhy.isEmpty())
        m_strWallpaperRemark = QStringLiteral(
                                   "the desktop plays in a window: the GNOME Shell extension "
                                   "could not be enabled (%1)")
                                   .arg(result.shellExtensionWhy);
    else
        m_strWallpaperRemark.clear();
    // Starting it now is a courtesy: what counts is that it starts at the next log-in.
    return result.pageRecorded && result.programReady && result.autostartWritten;
}

bool CPlatformEnvironment::ReadBinarySetting(const std::string& section, const std::string& name,
                                             std::vector<std::uint8_t>& value) const
{
    const std::optional<QByteArray> bytes = CSettingsStore().ReadBinary(QString::fromStdString(section),
                                                                        QString::fromStdString(name));
    // value is left as it was when the setting is missing; otherwise its old content is replaced
    // entirely.
    if (!bytes)
        return false;
    value.assign(bytes->begin(), bytes->end());
    return true;
}

bool CPlatformEnvironment::WriteBinarySetting(const std::string& section, const std::string& name,
                                              const std::vector<std::uint8_t>& value)
{
    // The constructor copies the bytes. An empty vector may have a null data(), which with size 0
    // gives an empty array.
    const QByteArray bytes(reinterpret_cast<const char*>(value.data()), static_cast<qsizetype>(value.size()));
    return CSettingsStore().WriteBinary(QString::fromStdString(section), QString::fromStdString(name), bytes);
}

bool CPlatformEnvironment::StartScreenSaverInstallation(const std::string& path)
{
    const QString saver = FromPath(path);
    // Where XScreenSaver's daemon does not run, nothing would start the screensaver but our own
    // watcher; XScreenSaver's entry is still written, for a daemon started later, but its
    // settings are opened only where the watcher did not take over.
    const CIdleWatcherRegistration::Result watcher =
        CIdleWatcherRegistration(m_strApplicationFolder, *m_pLauncher).Activate(saver);
    // An index of 0 or more means that the entry was registered.
    const bool registered = CScreenSaverRegistration(*m_pLauncher).Install(saver, !watcher.started).index >= 0;
    // XScreenSaver being in charge is tested first, so it is the one named even if the watcher
    // also reports a start.
    if (watcher.xscreensaverInCharge)
        m_strScreenSaverNote = QStringLiteral("XScreenSaver starts the screensaver when the computer is idle");
    else if (watcher.started)
        m_strScreenSaverNote = QStringLiteral("Glowpane's idle watcher starts the screensaver after %1 idle")
                                   .arg(CIdleDelay::DelayText(CIdleDelay::EffectiveDelay(*m_pLauncher)));
    else
        m_strScreenSaverNote = QStringLiteral(
            "registered with XScreenSaver, whose daemon does not run; "
            "the idle watcher GlowIdle could not be started");
    // One way is enough. A registration without a running daemon or watcher still returns true,
    // and the note then says that neither runs.
    return registered || watcher.started;
}

QString CPlatformEnvironment::ScreenSaverNote() const
{
    return m_strScreenSaverNote;
}
