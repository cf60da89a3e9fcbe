// CWaylandConnection: a connection to the Wayland compositor and its registry, the part every
// Wayland client of ours shares. The owner binds the globals it wants as the registry announces
// them, and destroys what it bound before the connection goes.
//
// It carries no protocol beyond the core one, so a program that only waits for idleness (the
// idle watcher) links it without any surface or window code.
#pragma once

#include <cstdint>
#include <functional>

struct wl_display;
struct wl_interface;
struct wl_registry;

class CWaylandConnection {
public:
    // A global the registry announces: its name, interface and version.
    using GlobalHandler = std::function<void(uint32_t name, const char* interface, uint32_t version)>;
    // A global that went away.
    using RemoveHandler = std::function<void(uint32_t name)>;

    CWaylandConnection();
    ~CWaylandConnection();
    CWaylandConnection(const CWaylandConnection&) = delete;
    CWaylandConnection& operator=(const CWaylandConnection&) = delete;

    // Connects to the compositor WAYLAND_DISPLAY names, reads the registry (onGlobal for each
    // global there, then for those that come later, onRemove for those that go) and waits until
    // the compositor answered. False when no compositor answers; what was bound by then is the
    // owner's to destroy before Disconnect, as always.
    bool Connect(GlobalHandler onGlobal, RemoveHandler onRemove = {});
    // Sends the requests made so far and waits until the compositor handled them.
    bool Roundtrip();
    // Destroys the registry and closes the connection; what the owner bound must be gone.
    void Disconnect();

    bool IsConnected() const { return m_pDisplay != nullptr; }
    wl_display* Display() const { return m_pDisplay; }
    // The connection's socket, -1 without one: readable when the compositor has something to say.
    int Fd() const;
    // Binds the global name as type, at its announced version or highest, whichever is lower.
    void* Bind(uint32_t name, const wl_interface* type, uint32_t version, uint32_t highest) const;

private:
    static void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    static void OnGlobalRemove(void* data, wl_registry* registry, uint32_t name);

    wl_display* m_pDisplay = nullptr;
    wl_registry* m_pRegistry = nullptr;
    GlobalHandler m_onGlobal;
    RemoveHandler m_onRemove;
};
