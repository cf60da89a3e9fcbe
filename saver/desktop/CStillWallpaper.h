// CStillWallpaper: a still of the page as the ordinary wallpaper, where a live desktop window
// cannot work (a desktop-icon manager already owns the desktop, or no X display at all).
//
// The page is shown once in an unmanaged window behind everything, and a few seconds after it
// loaded (the movie's first frames included) the view is grabbed into
// <data folder>/Web/Wallpaper/GlowpaneStill.png. That picture is handed to the desktop's own
// mechanism, chosen from XDG_CURRENT_DESKTOP: GNOME and its kin, Cinnamon and MATE through
// gsettings, XFCE through xfconf-query (every monitor's and workspace's picture, created for
// each screen when the desktop has none yet), KDE Plasma through plasma-apply-wallpaperimage, LXQt
// through pcmanfm-qt, and feh for a bare window manager (told to leave ~/.fehbg alone). The path
// taken is logged. Before the first still replaces the desktop's own setting, the setting is
// recorded (gsettings, xfconf), and after it what the setting holds now, so that disabling the
// desktop can put it back while it is still ours (CDesktopControl).
#pragma once

#include <QString>
#include <QStringList>

class CProcessLauncher;
class QImage;

class CStillWallpaper {
public:
    // Why a live desktop window cannot work here (empty when it can); needs the application.
    static QString LiveWindowObstacle();

    // Renders the still and sets it, running the desktop's tools through launcher; the process's exit code.
    static int Run(const QString& page, CProcessLauncher& launcher);

    // Saves still as the still picture and makes it the wallpaper of currentDesktop (recording the
    // setting it replaces first); false when it could not be saved or set.
    static bool SetStill(const QImage& still, CProcessLauncher& launcher, const QString& currentDesktop);

    // The commands that set picture as the wallpaper on that desktop, each program + arguments
    // (XFCE's are found by asking xfconf-query through launcher).
    static QList<QStringList> WallpaperCommands(CProcessLauncher& launcher, const QString& currentDesktop,
                                                const QString& picture);

    static constexpr int kSettleMs = 4000;     // after the load: the movie's first frames
    static constexpr int kLoadTimeoutMs = 30000;
    static constexpr int kCommandTimeoutMs = 15000;  // each wallpaper tool
    static constexpr char kStillName[] = "GlowpaneStill.png";
};
