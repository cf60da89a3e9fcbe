// CPlasmaLogin: what the desktop program started by its autostart entry does under Plasma.
//
// The autostart entry stays while the live desktop is on, so that a log-in to any desktop shows
// it. Under Plasma, though, Plasma keeps its wallpaper across log-ins and our plugin plays the page
// there: the program started at log-in opens no window of its own. It gives Plasma the page only
//   - when no desktop of Plasma has been given it yet (the page was chosen in another session), or
//   - when the page Plasma shows is not the recorded one (it was changed in another session), or
//   - when Plasma shows our still (the plugin may be usable now, else the still is drawn anew);
// and leaves Plasma as it is otherwise: already showing the page (the user's pause kept), or
// showing a wallpaper the user has chosen in Plasma since we gave it ours.
// Plasma starts autostart programs once its shell owns its name on the session bus (its shell's
// service is of the bus type and comes before the autostart target), so the shell answers here.
#pragma once

#include <QString>
#include <QStringList>

class CPlasmaLogin {
public:
    // What Plasma's desktops show: the mode as CPlasmaWallpaper::Mode() says it ("Plasma
    // wallpaper", "still" or empty) and the page address of each desktop that shows our plugin.
    struct Shown {
        QString mode;
        QStringList pages;
    };

    // Give Plasma the page (page: the recorded page's path; givenBefore: a desktop of Plasma was
    // given it before, as the record of its earlier wallpaper shows).
    static bool ShouldShow(const Shown& shown, const QString& page, bool givenBefore);

    // The same, for this session's shell and the settings.
    static bool ShouldShowNow(const QString& page);

    static Shown Read();
};
