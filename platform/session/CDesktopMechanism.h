// CDesktopMechanism: how the live desktop can show in this session, decided from what the
// session offers.
//
//   - Plasma's own wallpaper, where Plasma's desktop shell runs: its desktop window draws the
//     wallpaper and the icons and takes the desktop's clicks, so any window of ours would be hidden
//     under it (X11 and Wayland alike);
//   - a desktop window through X11 (XWayland under a Wayland compositor) where the window manager
//     keeps desktop windows below everything: plain X11 sessions, GNOME Shell and KWin;
//   - a surface of its own on the wlr layer shell where the compositor offers that and does not
//     honour desktop windows (sway and the other wlroots compositors);
//   - a still wallpaper through the desktop's own settings (Cinnamon, MATE, XFCE, LXQt on Wayland);
//   - nothing, with the reason, where no wallpaper can show at all (weston).
// Decide() is a pure function of the facts; Gather() reads them from the session.
//
// For tests only: GLOWPANE_TEST_LAYER_SURFACE=1 takes the layer shell wherever the compositor
// offers it, before any other way (KWin offers it besides its desktop windows, and the fractional
// scale sway lacks).
#pragma once

#include <QString>
#include <QStringList>

class CDesktopMechanism {
public:
    enum class Kind { DesktopWindow, LayerSurface, Still, PlasmaWallpaper, Nothing };

    struct Facts {
        bool x11 = false;              // an X display answers (DISPLAY)
        bool wayland = false;          // a Wayland compositor answers (WAYLAND_DISPLAY)
        QString windowManager;         // the X11 window manager's own name, empty when unknown
        QStringList waylandGlobals;    // interface names the compositor's registry offers
        QString currentDesktop;        // XDG_CURRENT_DESKTOP
        bool swaySocket = false;       // SWAYSOCK set
        bool plasmaShell = false;      // Plasma's desktop shell answers on the session bus
        bool layerSurfaceForTests = false;  // GLOWPANE_TEST_LAYER_SURFACE set
    };

    struct Decision {
        Kind kind = Kind::Nothing;
        QString reason;  // why this one, in words for the log (and for the user when None)
    };

    static Decision Decide(const Facts& facts);
    static Facts Gather();
    // Gather() then Decide(); what activation asks before it records anything.
    static Decision ForThisSession() { return Decide(Gather()); }
    static QString Name(Kind kind);

    static constexpr char kLayerShellGlobal[] = "zwlr_layer_shell_v1";
    static constexpr char kPlasmaShellService[] = "org.kde.plasmashell";
};
