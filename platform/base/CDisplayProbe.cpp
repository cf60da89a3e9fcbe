// CDisplayProbe: a test connection to the X server (libxcb through dlopen) and to the Wayland socket.
#include "CDisplayProbe.h"

#include <QDir>
#include <QLibraryInfo>

#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// Finds out whether an X server or a Wayland compositor can be reached by opening a real
// connection and closing it again. The environment is checked first, with an empty variable
// counting as unset, so that without a display named there nothing is loaded or connected. Both
// checks return plain false for whatever reason they fail.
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
    // Loading at run time lets the program start on a machine without libxcb, where the answer is
    // simply false.
    void* xcb = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!xcb)
        return false;
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    const auto connect = reinterpret_cast<Connect>(::dlsym(xcb, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(::dlsym(xcb, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(::dlsym(xcb, "xcb_disconnect"));
    bool reachable = false;
    if (connect && hasError && disconnect) {
        void* connection = connect(nullptr, nullptr);
        // xcb_connect returns an object even when the connection failed, so the error has to be
        // asked for, and the failed object still needs xcb_disconnect.
        reachable = connection && hasError(connection) == 0;
        if (connection)
            disconnect(connection);
    }
    ::dlclose(xcb);
    return reachable;
}

bool CDisplayProbe::WaylandReachable()
{
    if (!IsSet("WAYLAND_DISPLAY"))
        return false;
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    if (platforms.entryList({QStringLiteral("libqwayland*")}, QDir::Files).isEmpty())
        return false;
    std::string socketPath = std::getenv("WAYLAND_DISPLAY");
    // A relative name is joined to the runtime folder: "wayland-0" under "/run/user/1000" gives
    // "/run/user/1000/wayland-0". IsSet has already ruled out an empty name.
    if (socketPath[0] != '/') {
        if (!IsSet("XDG_RUNTIME_DIR"))
            return false;
        socketPath = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/" + socketPath;
    }
    sockaddr_un address{};
    // A length equal to the array's size is refused as well, because the copy below includes the
    // terminating null.
    if (socketPath.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool reachable = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return reachable;
}
