// CWaylandToplevels: which outputs a maximised or full-screen window covers, from what a wlroots
// compositor tells through the foreign-toplevel protocol (windows of every client, native or
// XWayland). A minimised window covers nothing.
#pragma once

#include <QObject>

#include <map>
#include <set>

struct wl_output;
struct zwlr_foreign_toplevel_handle_v1;
class CWaylandClient;

class CWaylandToplevels : public QObject {
    Q_OBJECT
public:
    explicit CWaylandToplevels(CWaylandClient& client);
    ~CWaylandToplevels() override;

    // Whether the compositor tells about toplevels at all.
    bool IsAvailable() const { return m_bAvailable; }
    bool Covers(wl_output* output) const;

signals:
    void Changed();

private:
    struct Toplevel {
        std::set<wl_output*> outputs;
        bool maximized = false;
        bool fullscreen = false;
        bool minimized = false;
    };
    friend struct ToplevelEvents;

    bool m_bAvailable = false;
    std::map<zwlr_foreign_toplevel_handle_v1*, Toplevel> m_toplevels;
};
