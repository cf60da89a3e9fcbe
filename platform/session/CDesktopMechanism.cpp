// CDesktopMechanism: the facts of the session and the choice made from them.
#include "CDesktopMechanism.h"

#include "CWaylandClient.h"
#include "CX11Properties.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>

namespace {

// XDG_CURRENT_DESKTOP is a list parted by colons: "ubuntu:GNOME" becomes "ubuntu" and "gnome", and
// either one matches. Since the list is lowered first, names must be given in lower case. Whole
// entries are compared, so "gnome-classic" does not count as "gnome".
bool HasDesktop(const QString& currentDesktop, std::initializer_list<const char*> names)
{
    const QStringList desktops = currentDesktop.toLower().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const char* name : names)
        if (desktops.contains(QLatin1String(name)))
            return true;
    return false;
}

// Globals only KWin offers (sway too offers KDE's server-side decoration protocol).
bool HasKWinGlobal(const QStringList& globals)
{
    // One of these is enough, as the set a compositor offers can differ from one session to the
    // next.
    for (const char* name : {"org_kde_plasma_shell", "org_kde_plasma_window_management", "org_kde_kwin_outputdevice",
                             "kde_output_device_v2", "org_kde_kwin_blur_manager"})
        if (globals.contains(QLatin1String(name)))
            return true;
    return false;
}

// The _NET_WM_NAME of the window manager's check window, on a connection of our own (no
// application needed); empty without X11 or a manager.
QString ReadWindowManagerName(bool* x11)
{
    Display* display = XOpenDisplay(nullptr);
    *x11 = display != nullptr;
    if (!display)
        return {};
    // False makes the server create the atom when nobody has used it yet, so the lookup goes on
    // with a valid atom and simply finds no property.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const auto readWindow = [&](Window window) -> Window {
        const std::vector<unsigned long> windows = CX11Properties::ReadLongs(display, window, check, XA_WINDOW, 1);
        // A missing property gives no value and reads as None, the same as having no window
        // manager.
        return windows.size() == 1 ? static_cast<Window>(windows[0]) : None;
    };
    QString name;
    const Window wm = readWindow(DefaultRootWindow(display));
    // The check window must carry the property too and name itself. A manager that ended may leave
    // the root's property behind, and its window number alone would prove nothing.
    if (wm != None && readWindow(wm) == wm)
        name = CX11Properties::ReadText(display, wm, CX11Properties::InternAtom(display, "_NET_WM_NAME"));
    XCloseDisplay(display);
    return name;
}

}  // namespace

// The first rule that matches wins, so the order carries the meaning: the test override, Plasma's
// shell, sessions without Wayland, GNOME and KWin, the layer shell, the desktops known by name,
// then nothing.
CDesktopMechanism::Decision CDesktopMechanism::Decide(const Facts& facts)
{
    const QString wm = facts.windowManager.toLower();
    if (facts.layerSurfaceForTests && facts.waylandGlobals.contains(QLatin1String(kLayerShellGlobal)))
        return {Kind::LayerSurface, QStringLiteral("the layer shell, as GLOWPANE_TEST_LAYER_SURFACE asks")};
    // This has to come before the KWin rule below: a Plasma session usually matches that one as
    // well and would get a desktop window, hidden under Plasma's own.
    if (facts.plasmaShell && (facts.wayland || facts.x11))
        return {Kind::PlasmaWallpaper, QStringLiteral("Plasma's desktop shell draws the desktop: the page is its wallpaper")};
    // Without Wayland the desktop's name and window manager play no part; an X display that
    // answers is enough. Everything below may take Wayland as given.
    if (!facts.wayland) {
        if (facts.x11)
            return {Kind::DesktopWindow, QStringLiteral("an X11 session")};
        return {Kind::Nothing, QStringLiteral("no display for a desktop")};
    }
    // Mutter and KWin keep an XWayland desktop window below everything, on every workspace.
    const bool gnome = HasDesktop(facts.currentDesktop, {"gnome", "ubuntu", "unity", "budgie", "pantheon"}) ||
                       wm.contains(QLatin1String("gnome shell")) || wm.contains(QLatin1String("mutter")) ||
                       facts.waylandGlobals.contains(QLatin1String("gtk_shell1"));
    // Three independent signs, since any of them can be missing: the variable may be unset, and
    // the window manager's name is empty without XWayland. The name is compared in lower case, so
    // "KWin" matches.
    const bool kde = HasDesktop(facts.currentDesktop, {"kde"}) || wm == QLatin1String("kwin") ||
                     HasKWinGlobal(facts.waylandGlobals);
    if (gnome || kde) {
        // Should signs of both turn up, GNOME is named; only the wording of the reason depends on
        // it, not the kind.
        const QString which = gnome ? QStringLiteral("GNOME Shell") : QStringLiteral("KWin");
        if (facts.x11)
            return {Kind::DesktopWindow, QStringLiteral("%1 keeps an XWayland desktop window at the bottom").arg(which)};
        return {Kind::Still, QStringLiteral("%1 without XWayland: a still through its settings").arg(which)};
    }
    // Asked only after GNOME and KWin are ruled out: KWin can offer the layer shell too, and
    // testing for it earlier would take KWin away from its desktop window.
    if (facts.waylandGlobals.contains(QLatin1String(kLayerShellGlobal)))
        return {Kind::LayerSurface,
                QStringLiteral("the compositor%1 offers the layer shell and tiles desktop windows")
                    .arg(facts.swaySocket ? QStringLiteral(" (sway)") : QString())};
    if (HasDesktop(facts.currentDesktop, {"x-cinnamon", "cinnamon", "mate", "xfce", "lxqt"}))
        return {Kind::Still, QStringLiteral("a still through the desktop's own settings")};
    // The name is put in as the window manager gave it, not lowered, and the brackets vanish with
    // it when it is empty.
    return {Kind::Nothing, QStringLiteral("this Wayland compositor%1 offers no way to show a wallpaper "
                                       "(no layer shell, no desktop windows)")
                            .arg(wm.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(facts.windowManager))};
}

CDesktopMechanism::Facts CDesktopMechanism::Gather()
{
    Facts facts;
    facts.currentDesktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    facts.swaySocket = !qEnvironmentVariableIsEmpty("SWAYSOCK");
    facts.layerSurfaceForTests = !qEnvironmentVariableIsEmpty("GLOWPANE_TEST_LAYER_SURFACE");
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The order of the tests matters: interface() is null on a bus that is not connected, so it is
    // checked before it is used.
    facts.plasmaShell = bus.isConnected() && bus.interface() &&
                        bus.interface()->isServiceRegistered(QString::fromLatin1(kPlasmaShellService));
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        CWaylandClient client;
        // A variable that is set proves nothing by itself. Only a connection that succeeds sets
        // wayland, so a stale WAYLAND_DISPLAY leaves it false with no globals, and Decide goes by
        // X11.
        if (client.Connect()) {
            facts.wayland = true;
            facts.waylandGlobals = client.Globals();
        }
    }
    // On a wlroots compositor the registry says enough: XWayland is not woken up to be asked.
    const bool wlroots = facts.waylandGlobals.contains(QLatin1String(kLayerShellGlobal)) &&
                         !facts.waylandGlobals.contains(QLatin1String("gtk_shell1")) &&
                         !HasKWinGlobal(facts.waylandGlobals);
    // Here x11 says only that DISPLAY is set, and windowManager stays empty; Decide needs neither
    // to reach the layer shell.
    if (wlroots)
        facts.x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    else if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        facts.windowManager = ReadWindowManagerName(&facts.x11);
    return facts;
}

QString CDesktopMechanism::Name(Kind kind)
{
    switch (kind) {
    case Kind::DesktopWindow: return QStringLiteral("desktop window");
    case Kind::LayerSurface: return QStringLiteral("layer surface");
    case Kind::Still: return QStringLiteral("still wallpaper");
    case Kind::PlasmaWallpaper: return QStringLiteral("Plasma wallpaper");
    case Kind::Nothing: break;
    }
    // Nothing leaves the switch and ends here. With no default label, the compiler can warn when a
    // new Kind has no name.
    return QStringLiteral("none");
}
