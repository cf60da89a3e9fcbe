// CPlasmaLockScreen: the page on Plasma's lock screen, which shows the wallpaper plugin named in
// kscreenlockerrc ([Greeter] WallpaperPlugin) with that plugin's settings in
// [Greeter][Wallpaper][<plugin>][General]. Ours is named there with the page, paused: the lock
// screen shows the page's frame, not a movie playing behind it. The plugin named before is
// recorded once in settings "Desktop"/"PlasmaLockRestore" ("-" for none) and put back on Restore
// while the lock screen still names ours. The file is read and written through KDE's own
// kreadconfig5 and kwriteconfig5, which keep its nested groups.
#pragma once

#include <QString>
#include <QStringList>

class CProcessLauncher;

class CPlasmaLockScreen {
public:
    static constexpr char kRestoreValue[] = "PlasmaLockRestore";  // in the "Desktop" section
    static constexpr char kFile[] = "kscreenlockerrc";

    // Names our plugin with page on the lock screen; false when the tools are missing or fail.
    static bool Show(CProcessLauncher& launcher, const QString& page);
    static bool HasRecord();
    // Puts the earlier plugin back; notes gets a lock screen changed since (left alone).
    static bool Restore(CProcessLauncher& launcher, QStringList* notes, QString* why);
};
