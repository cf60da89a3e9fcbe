// CWaylandToplevels: the toplevel handles, their outputs and states.
#include "CWaylandToplevels.h"

#include "CWaylandClient.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <wayland-client.h>

// Turns the compositor's toplevel events into a map from handle to outputs and states, which
// Covers then searches for an output. The constructor listens to the manager; each toplevel it
// announces gets a map entry and a listener of its own, with the CWaylandToplevels object passed
// along as data. Output and state events update the entry without a signal; Done and Closed emit
// Changed. The handles are owned here: a closed one is destroyed at once, the rest in the
// destructor.
struct ToplevelEvents {
    using Handle = zwlr_foreign_toplevel_handle_v1;

    static CWaylandToplevels::Toplevel* Find(void* data, Handle* handle)
    {
        auto& toplevels = static_cast<CWaylandToplevels*>(data)->m_toplevels;
        const auto it = toplevels.find(handle);
        return it == toplevels.end() ? nullptr : &it->second;
    }
    // libwayland aborts on an event whose listener slot is null, so events of no interest still
    // need an empty handler.
    static void Title(void*, Handle*, const char*) {}
    static void AppId(void*, Handle*, const char*) {}
    static void OutputEnter(void* data, Handle* handle, wl_output* output)
    {
        if (auto* toplevel = Find(data, handle))
            toplevel->outputs.insert(output);
    }
    static void OutputLeave(void* data, Handle* handle, wl_output* output)
    {
        if (auto* toplevel = Find(data, handle))
            toplevel->outputs.erase(output);
    }
    static void State(void* data, Handle* handle, wl_array* states)
    {
        auto* toplevel = Find(data, handle);
        if (!toplevel)
            return;
        // The event carries the full set of states, so the flags of the last one are dropped
        // first: maximized and fullscreen followed by maximized alone leaves only maximized set.
        toplevel->maximized = toplevel->fullscreen = toplevel->minimized = false;
        const auto* values = static_cast<const uint32_t*>(states->data);
        // wl_array counts its size in bytes: 8 bytes hold two states.
        for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i) {
            toplevel->maximized |= values[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MAXIMIZED;
            toplevel->fullscreen |= values[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_FULLSCREEN;
            toplevel->minimized |= values[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED;
        }
    }
    static void Done(void* data, Handle*) { emit static_cast<CWaylandToplevels*>(data)->Changed(); }
    static void Closed(void* data, Handle* handle)
    {
        auto* self = static_cast<CWaylandToplevels*>(data);
        self->m_toplevels.erase(handle);
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
        // No done event follows closed, so the change is signalled here.
        emit self->Changed();
    }
    static void Parent(void*, Handle*, Handle*) {}

    static void Toplevel(void* data, zwlr_foreign_toplevel_manager_v1*, Handle* handle)
    {
        // The slots are positional and must follow the protocol's event order. The listener is
        // static because libwayland keeps the pointer, not a copy.
        static const zwlr_foreign_toplevel_handle_v1_listener listener = {
            &Title, &AppId, &OutputEnter, &OutputLeave, &State, &Done, &Closed, &Parent};
        // Indexing creates the entry, so that Find succeeds when the first events of the handle
        // arrive.
        static_cast<CWaylandToplevels*>(data)->m_toplevels[handle];
        zwlr_foreign_toplevel_handle_v1_add_listener(handle, &listener, data);
    }
    static void Finished(void* data, zwlr_foreign_toplevel_manager_v1*)
    {
        static_cast<CWaylandToplevels*>(data)->m_bAvailable = false;
    }
};

CWaylandToplevels::CWaylandToplevels(CWaylandClient& client)
{
    static const zwlr_foreign_toplevel_manager_v1_listener listener = {&ToplevelEvents::Toplevel,
                                                                       &ToplevelEvents::Finished};
    if (zwlr_foreign_toplevel_manager_v1* manager = client.Toplevels()) {
        zwlr_foreign_toplevel_manager_v1_add_listener(manager, &listener, this);
        m_bAvailable = true;
    }
    // Outputs that go away leave the toplevels' sets through output_leave first.
    connect(&client, &CWaylandClient::OutputRemoved, this, [this](wl_output* output) {
        for (auto& entry : m_toplevels)
            entry.second.outputs.erase(output);
    });
}

CWaylandToplevels::~CWaylandToplevels()
{
    for (auto& entry : m_toplevels)
        zwlr_foreign_toplevel_handle_v1_destroy(entry.first);
}

bool CWaylandToplevels::Covers(wl_output* output) const
{
    for (const auto& entry : m_toplevels) {
        const Toplevel& toplevel = entry.second;
        if ((toplevel.maximized || toplevel.fullscreen) && !toplevel.minimized && toplevel.outputs.count(output))
            return true;
    }
    return false;
}
