// CDesktopMechanism::Decide: the way the desktop shows, from the facts of a session.
#include "CDesktopMechanism.h"

#include <gtest/gtest.h>

namespace {

using Kind = CDesktopMechanism::Kind;
using Facts = CDesktopMechanism::Facts;

// sway also offers KDE's server-side decoration protocol: that alone is no sign of KWin.
const QStringList kWlroots = {"wl_compositor", "wl_shm", "wl_output", "zwlr_layer_shell_v1",
                              "zwlr_foreign_toplevel_manager_v1", "org_kde_kwin_server_decoration_manager",
                              "xdg_wm_base"};
// No layer shell here, so without XWayland such a session can only get the still.
const QStringList kMutter = {"wl_compositor", "wl_shm", "wl_output", "gtk_shell1", "xdg_wm_base"};
// Offers the layer shell just as kWlroots does. What sets it apart is
// org_kde_plasma_window_management, which lets KWin be recognised even when the window manager's
// name is empty.
const QStringList kKWin = {"wl_compositor", "wl_shm", "wl_output", "zwlr_layer_shell_v1",
                           "org_kde_plasma_window_management", "org_kde_kwin_server_decoration_manager", "xdg_wm_base"};
// Has neither a layer shell nor a global that marks GNOME or KWin, so the cases built on it end in
// Nothing even with XWayland.
const QStringList kWeston = {"wl_compositor", "wl_shm", "wl_output", "weston_desktop_shell", "xdg_wm_base"};

// The text in what appears in the failure message, since all cases run in one loop.
struct Case {
    const char* what;
    Facts facts;
    Kind expected;
};

// With both x11 and wayland true the facts describe a Wayland session with XWayland; wayland alone
// means one without it. The last two flags default to false, so a case names them only where
// sway's socket or Plasma's shell is present.
Facts Make(bool x11, bool wayland, const char* wm, QStringList globals, const char* desktop, bool sway = false,
           bool plasma = false)
{
    Facts facts;
    facts.x11 = x11;
    facts.wayland = wayland;
    facts.windowManager = QString::fromLatin1(wm);
    facts.waylandGlobals = std::move(globals);
    facts.currentDesktop = QString::fromLatin1(desktop);
    facts.swaySocket = sway;
    facts.plasmaShell = plasma;
    return facts;
}

// Works on its own copy, so a case can wrap the result of Make and differ from it in this one
// switch.
Facts Layered(Facts facts)
{
    facts.layerSurfaceForTests = true;
    return facts;
}

TEST(DesktopMechanismTest, ChoosesFromTheSession)
{
    // Neighbouring cases mostly differ in one fact. GNOME with XWayland gets a desktop window,
    // without it the still. KWin gets a desktop window although it offers a layer shell, but once
    // Plasma's shell runs the answer is the Plasma wallpaper, with or without XWayland. The
    // wlroots cases get a layer surface with or without sway's socket.
    const Case cases[] = {
        {"plain X11 session", Make(true, false, "Openbox", {}, ""), Kind::DesktopWindow},
        {"X11 XFCE", Make(true, false, "Xfwm4", {}, "XFCE"), Kind::DesktopWindow},
        {"nothing at all", Make(false, false, "", {}, ""), Kind::Nothing},
        {"GNOME Shell, no login manager", Make(true, true, "GNOME Shell", kMutter, ""), Kind::DesktopWindow},
        {"GNOME by its desktop name only", Make(true, true, "", {"wl_compositor"}, "ubuntu:GNOME"), Kind::DesktopWindow},
        {"GNOME without XWayland", Make(false, true, "", kMutter, "GNOME"), Kind::Still},
        {"KWin offers a layer shell too", Make(true, true, "KWin", kKWin, ""), Kind::DesktopWindow},
        {"KDE by its globals only", Make(true, true, "", kKWin, ""), Kind::DesktopWindow},
        // Plasma's desktop window would hide ours, whatever the compositor.
        {"Plasma on KWin", Make(true, true, "KWin", kKWin, "KDE", false, true), Kind::PlasmaWallpaper},
        {"Plasma on X11", Make(true, false, "KWin", {}, "KDE", false, true), Kind::PlasmaWallpaper},
        {"Plasma without XWayland", Make(false, true, "", kKWin, "KDE", false, true), Kind::PlasmaWallpaper},
        {"sway", Make(true, true, "wlroots wm", kWlroots, "", true), Kind::LayerSurface},
        {"sway without XWayland", Make(false, true, "", kWlroots, "sway", true), Kind::LayerSurface},
        {"another wlroots compositor, no SWAYSOCK", Make(true, true, "", kWlroots, "Hyprland"), Kind::LayerSurface},
        {"Cinnamon on Wayland", Make(true, true, "", {"wl_compositor"}, "X-Cinnamon"), Kind::Still},
        {"LXQt on a compositor without layer shell", Make(false, true, "", {"wl_compositor"}, "LXQt"), Kind::Still},
        {"weston", Make(true, true, "Weston WM", kWeston, ""), Kind::Nothing},
        {"weston without XWayland", Make(false, true, "", kWeston, ""), Kind::Nothing},
        // The tests' switch takes the layer shell only where there is one.
        {"KWin, layer shell asked for", Layered(Make(true, true, "KWin", kKWin, "KDE")), Kind::LayerSurface},
        {"weston, layer shell asked for", Layered(Make(true, true, "Weston WM", kWeston, "")), Kind::Nothing},
    };
    for (const Case& c : cases) {
        const CDesktopMechanism::Decision decision = CDesktopMechanism::Decide(c.facts);
        // Compared as int so that a failure prints readable numbers beside the reason Decide gave.
        EXPECT_EQ(int(decision.kind), int(c.expected)) << c.what << ": " << decision.reason.toStdString();
        // A reason is required for each outcome, not just for Nothing.
        EXPECT_FALSE(decision.reason.isEmpty()) << c.what;
    }
}

TEST(DesktopMechanismTest, TheReasonForNothingNamesTheManager)
{
    // XWayland is present here, so the reason has to explain why that did not help: it must name
    // the window manager found and the layer shell that is lacking.
    const auto decision = CDesktopMechanism::Decide(Make(true, true, "Weston WM", kWeston, ""));
    EXPECT_TRUE(decision.reason.contains("Weston WM")) << decision.reason.toStdString();
    EXPECT_TRUE(decision.reason.contains("layer shell")) << decision.reason.toStdString();
}

}  // namespace
