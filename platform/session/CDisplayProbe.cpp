// CDisplayProbe: a test connection to the X server and to the Wayland compositor.
#include "CDisplayProbe.h"

#include <QDir>
#include <QLibraryInfo>

#include <X11/Xlib.h>
#include <wayland-client.h>

#include <cstdlib>

namespace {
bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}
}  // namespace

bool CDisplayProbe::X11Reachable()
{
    if (!IsSet("DISPLAY"))
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

bool CDisplayProbe::WaylandReachable()
{
    if (!IsSet("WAYLAND_DISPLAY"))
        return false;
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    if (platforms.entryList({QStringLiteral("libqwayland*")}, QDir::Files).isEmpty())
        return false;
    // A connection handed down in WAYLAND_SOCKET is Qt's to take: connecting here would use it up.
    if (IsSet("WAYLAND_SOCKET"))
        return true;
    wl_display* display = wl_display_connect(std::getenv("WAYLAND_DISPLAY"));
    if (!display)
        return false;
    wl_display_disconnect(display);
    return true;
}
