// CPlasmaLockScreen: kscreenlockerrc's wallpaper plugin, set and put back.
#include "CPlasmaLockScreen.h"

#include "CPlasmaWallpaper.h"
#include "CProcessLauncher.h"
#include "CSettingsStore.h"

#include <QUrl>

namespace {

// Applies to each tool run separately; Show makes up to four, so it can block for about 40
// seconds.
constexpr int kToolTimeoutMs = 10000;
// Recorded when no plugin was set before. An empty record already means that there is nothing to
// restore.
const char kNone[] = "-";

QStringList Groups(bool ours)
{
    // Each further --group goes one level deeper. Without ours the keys lie in Greeter itself,
    // where the plugin is chosen; with ours they lie in the plugin's own settings below it.
    QStringList groups{QStringLiteral("--file"), QString::fromLatin1(CPlasmaLockScreen::kFile),
                       QStringLiteral("--group"), QStringLiteral("Greeter")};
    if (ours)
        groups << QStringLiteral("--group") << QStringLiteral("Wallpaper") << QStringLiteral("--group")
               << QString::fromLatin1(CPlasmaWallpaper::kPluginId) << QStringLiteral("--group")
               << QStringLiteral("General");
    return groups;
}

bool ReadPlugin(CProcessLauncher& launcher, QString* plugin)
{
    // The tool ends its output with a line break, hence the trimming. An empty plugin is still a
    // success and means the key is unset.
    QByteArray output;
    if (!launcher.Run(QStringLiteral("kreadconfig5"),
                      Groups(false) << QStringLiteral("--key") << QStringLiteral("WallpaperPlugin"), kToolTimeoutMs,
                      &output))
        return false;
    *plugin = QString::fromUtf8(output).trimmed();
    return true;
}

bool Write(CProcessLauncher& launcher, bool ours, const QString& key, const QString& value)
{
    return launcher.Run(QStringLiteral("kwriteconfig5"), Groups(ours) << QStringLiteral("--key") << key << value,
                        kToolTimeoutMs);
}

QString Record()
{
    return CSettingsStore().DesktopValue(CPlasmaLockScreen::kRestoreValue);
}

bool WriteRecord(const QString& value)
{
    return CSettingsStore().SetDesktopValue(CPlasmaLockScreen::kRestoreValue, value);
}

}  // namespace

bool CPlasmaLockScreen::Show(CProcessLauncher& launcher, const QString& page)
{
    QString before;
    if (!ReadPlugin(launcher, &before))
        return false;
    const QString ours = QString::fromLatin1(CPlasmaWallpaper::kPluginId);
    // Saves the earlier plugin before anything is changed, and gives up if that fails. A second
    // Show finds our plugin or an existing record and leaves the first value alone, so our own
    // plugin is not recorded as the one to return to.
    if (before != ours && Record().isEmpty() && !WriteRecord(before.isEmpty() ? QString::fromLatin1(kNone) : before))
        return false;
    // The plugin is switched last, once its page and paused state are stored; a failing step stops
    // the rest.
    return Write(launcher, true, QStringLiteral("Page"), QUrl::fromLocalFile(page).toString())
        && Write(launcher, true, QStringLiteral("Paused"), QStringLiteral("true"))
        && Write(launcher, false, QStringLiteral("WallpaperPlugin"), ours);
}

bool CPlasmaLockScreen::HasRecord()
{
    return !Record().isEmpty();
}

// With no record there is nothing to undo, which counts as success. notes may be null, but why
// must be valid, as it is written on failure.
bool CPlasmaLockScreen::Restore(CProcessLauncher& launcher, QStringList* notes, QString* why)
{
    const QString before = Record();
    if (before.isEmpty())
        return true;
    QString now;
    if (!ReadPlugin(launcher, &now)) {
        *why = QStringLiteral("Plasma's lock screen setting (kreadconfig5 failed)");
        return false;
    }
    // A plugin chosen since then is respected; the record is still cleared below, because it no
    // longer applies.
    if (now != QLatin1String(CPlasmaWallpaper::kPluginId)) {
        if (notes)
            *notes << QStringLiteral("Plasma's lock screen shows another wallpaper since; it stays as it is");
    } else {
        // An earlier unset key is deleted rather than written as "-", so Plasma's default applies
        // again.
        const bool unset = before == QLatin1String(kNone);
        const QStringList arguments = Groups(false) << QStringLiteral("--key") << QStringLiteral("WallpaperPlugin")
                                                    << (unset ? QStringLiteral("--delete") : before);
        if (!launcher.Run(QStringLiteral("kwriteconfig5"), arguments, kToolTimeoutMs)) {
            *why = QStringLiteral("Plasma's lock screen setting (kwriteconfig5 failed)");
            return false;
        }
    }
    // The failing returns above skip this, so the record survives them and Restore can be tried
    // again.
    WriteRecord(QString());
    return true;
}
