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
// taken is logged.
//
// When screens show different pages (a page of their own), each screen's page is grabbed at the
// screen's size into GlowpaneStill-<screen>.png, and GlowpaneStill.png spans them all, each at its
// place on the desktop. XFCE gives each monitor its own picture; GNOME, Cinnamon and MATE show
// the spanning one "spanned" over the monitors, and feh over the whole root window. KDE Plasma
// and LXQt take one picture for every screen: there the first screen's page shows on all. Before the first still replaces the desktop's own setting, the setting is
// recorded (gsettings, xfconf), and after it what the setting holds now, so that disabling the
// desktop can put it back while it is still ours (CDesktopControl).
#pragma once

#include <QImage>
#include <QList>
#include <QMap>
#include <QPair>
#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

class CProcessLauncher;

class CStillWallpaper {
public:
    // Why a live desktop window cannot work here (empty when it can); needs the application.
    static QString LiveWindowObstacle();

    // Renders the still of each screen's page (screenPages by output name, else pageForAll) and
    // sets it, running the desktop's tools through launcher; the process's exit code.
    static int Run(const QString& pageForAll, const QMap<QString, QString>& screenPages, CProcessLauncher& launcher);

    // Saves still as the still picture and makes it the wallpaper of currentDesktop (recording the
    // setting it replaces first); false when it could not be saved or set.
    static bool SetStill(const QImage& still, CProcessLauncher& launcher, const QString& currentDesktop);

    // One screen's still: its output name, its area on the desktop and the picture of its page.
    struct ScreenStill {
        QString name;
        QRect area;
        QImage still;
    };
    // The stills of screens that show different pages (the primary screen first): each is saved,
    // and with the picture spanning them set as SetStill sets one.
    static bool SetScreenStills(const std::vector<ScreenStill>& screens, CProcessLauncher& launcher,
                                const QString& currentDesktop);
    // The picture spanning the screens' area, each still at its place (black where none is).
    static QImage Spanning(const std::vector<ScreenStill>& screens);

    // The commands that set picture as the wallpaper on that desktop, each program + arguments
    // (XFCE's are found by asking xfconf-query through launcher). With screenPictures (output
    // name and picture, the primary screen first), picture spans the screens and each screen
    // gets its own where the desktop allows.
    static QList<QStringList> WallpaperCommands(CProcessLauncher& launcher, const QString& currentDesktop,
                                                const QString& picture,
                                                const QList<QPair<QString, QString>>& screenPictures = {});

private:
    // Sets picture (spanning the screens when screenPictures are given) through the desktop's mechanism.
    static bool SetPictures(const QString& picture, const QList<QPair<QString, QString>>& screenPictures,
                            CProcessLauncher& launcher, const QString& currentDesktop);

public:
    static constexpr int kSettleMs = 4000;     // after the load: the movie's first frames
    static constexpr int kLoadTimeoutMs = 30000;
    static constexpr int kCommandTimeoutMs = 15000;  // each wallpaper tool
    static constexpr char kStillName[] = "GlowpaneStill.png";
};
