// The Glowpane live desktop shown in the shell's own background, and what covers it, per monitor.
//
// The desktop program (GlowDesk --desktop) keeps rendering into one X11 desktop window per
// monitor, with the window role "glowpane-desktop". While this extension runs, those windows'
// own actors are concealed (not drawn and taking no input: a click goes to the shell's
// background as it would without us) and a clone of each is put inside every background actor
// of its monitor that lives in a Meta.BackgroundGroup: the desktop's background in the normal
// view and each workspace's background in the Activities overview. A clone has its background
// actor's size and asks for none itself, so the overview lays out and crops it as it does the
// shell's own picture (a workspace's background has the monitor's shape, the top bar's strip
// cut off). The lock
// screen's blurred background is left to GNOME (the still the desktop sets as its picture).
//
// The protocol with the desktop program: the object /org/glowpane/Shell on the session bus, under
// the well-known name org.glowpane.Shell, interface org.glowpane.Shell1, two read-only properties
// announced with PropertiesChanged:
//   Monitors  a(iiiibs)  one entry per monitor: x, y, width, height (logical pixels, desktop
//                        coordinates), whether the desktop there is out of sight, and why
//                        ("covered": a window maximised both ways or full screen on the active
//                        workspace; "locked": the session is locked; "" when in sight). The
//                        Activities overview shows every background, so none is covered then.
//   Showing   b          the desktop's windows are shown in the shell's background now.
// A desktop that starts later reads the properties. It trusts them only when the name's owner is
// the connection that owns org.gnome.Shell, i.e. the shell itself.

var BUS_NAME = 'org.glowpane.Shell';
var OBJECT_PATH = '/org/glowpane/Shell';
var WINDOW_ROLE = 'glowpane-desktop';

const INTERFACE = `<node>
  <interface name="org.glowpane.Shell1">
    <property name="Monitors" type="a(iiiibs)" access="read"/>
    <property name="Showing" type="b" access="read"/>
  </interface>
</node>`;

var GlowpaneBackground = class {
    // shell: { Clutter, Gio, GLib, Meta, Main, Background, Clone, global } from the entry point;
    // Clone is a Clutter.Clone that asks for no size of its own.
    constructor(shell) {
        this._shell = shell;
    }

    enable() {
        const { Gio, Background } = this._shell;
        this._clones = new Map();  // background actor -> its clone
        this._own = new Set();     // our windows' actors, concealed
        this._monitors = [];
        this._showing = false;
        this._updateId = 0;

        const self = this;
        const proto = Background.BackgroundManager.prototype;
        this._createBackgroundActor = proto._createBackgroundActor;
        proto._createBackgroundActor = function () {
            const actor = self._createBackgroundActor.call(this);
            self._decorate(actor);
            return actor;
        };
        this._decorateTree(this._shell.Main.layoutManager.uiGroup);

        this._exported = Gio.DBusExportedObject.wrapJSObject(INTERFACE, this);
        this._exported.export(Gio.DBus.session, OBJECT_PATH);
        this._nameId = Gio.bus_own_name_on_connection(Gio.DBus.session, BUS_NAME,
            Gio.BusNameOwnerFlags.NONE, null, null);

        this._watch();
        this._update();
    }

    disable() {
        const { Gio, GLib, Background } = this._shell;
        if (this._updateId)
            GLib.source_remove(this._updateId);
        this._updateId = 0;
        this._unwatch();
        Gio.bus_unown_name(this._nameId);
        this._exported.unexport();
        this._exported = null;
        Background.BackgroundManager.prototype._createBackgroundActor = this._createBackgroundActor;
        for (const clone of this._clones.values())
            clone.destroy();
        this._clones.clear();
        for (const actor of this._own)
            this._restore(actor);
        this._own.clear();
    }

    // The D-Bus properties (read by the exported object).
    get Monitors() {
        return this._monitors;
    }

    get Showing() {
        return this._showing;
    }

    _isOwn(window) {
        const { Meta } = this._shell;
        return window.get_window_type() === Meta.WindowType.DESKTOP && window.get_role() === WINDOW_ROLE;
    }

    // A clone in every background actor of a Meta.BackgroundGroup (the normal view's and the
    // overview workspaces'); the lock screen's backgrounds sit in other containers.
    _decorate(actor) {
        const { Clutter, Meta } = this._shell;
        if (this._clones.has(actor) || !(actor.get_parent() instanceof Meta.BackgroundGroup))
            return;
        const clone = new this._shell.Clone({ reactive: false });
        clone.add_constraint(new Clutter.BindConstraint({ source: actor, coordinate: Clutter.BindCoordinate.SIZE }));
        actor.add_child(clone);
        this._clones.set(actor, clone);
        actor.connectObject('destroy', () => this._clones.delete(actor), clone);
        this._syncClone(actor, clone);
    }

    _decorateTree(parent) {
        const { Meta } = this._shell;
        for (const child of parent.get_children()) {
            if (child instanceof Meta.BackgroundActor)
                this._decorate(child);
            else
                this._decorateTree(child);
        }
    }

    _ownActors() {
        return this._shell.global.get_window_actors().filter(a => a.meta_window && this._isOwn(a.meta_window));
    }

    _syncClone(actor, clone) {
        const source = this._ownActors().find(a => a.meta_window.get_monitor() === actor.monitor) ?? null;
        if (clone.source !== source)
            clone.source = source;
        clone.visible = source !== null;
    }

    // Our window's own actor stays out of sight and out of reach, its clones show it. Hidden, it
    // would no longer be painted at all and the X11 window's picture would stand still: it stays
    // shown with no opacity, and none of it takes input.
    _hide(actor) {
        if (this._own.has(actor))
            return;
        this._own.add(actor);
        const conceal = () => {
            actor.opacity = 0;
            for (const child of actor.get_children())
                child.reactive = false;
        };
        conceal();
        actor.connectObject('notify::opacity', () => {
            if (actor.opacity !== 0)
                actor.opacity = 0;
        }, 'actor-added', conceal, 'destroy', () => this._own.delete(actor), this);
    }

    // A window's surfaces take input (the shell makes them so).
    _restore(actor) {
        actor.disconnectObject(this);
        actor.opacity = 255;
        for (const child of actor.get_children())
            child.reactive = child.constructor.$gtype.name.startsWith('MetaSurfaceActor');
    }

    _watch() {
        const { Main, global } = this._shell;
        const later = () => this._queueUpdate();
        global.display.connectObject('restacked', later, 'window-created', (display, window) => {
            this._watchWindow(window);
            later();
        }, 'in-fullscreen-changed', later, 'window-entered-monitor', later, 'window-left-monitor', later, this);
        global.window_manager.connectObject('map', later, 'destroy', later, 'minimize', later, 'unminimize', later,
            'size-changed', later, 'switch-workspace', later, this);
        global.workspace_manager.connectObject('active-workspace-changed', later, this);
        Main.overview.connectObject('showing', later, 'hidden', later, this);
        Main.sessionMode.connectObject('updated', later, this);
        Main.layoutManager.connectObject('monitors-changed', later, this);
        for (const window of global.display.list_all_windows())
            this._watchWindow(window);
    }

    _watchWindow(window) {
        const later = () => this._queueUpdate();
        window.connectObject('notify::maximized-horizontally', later, 'notify::maximized-vertically', later,
            'notify::fullscreen', later, 'notify::minimized', later, 'workspace-changed', later,
            'unmanaged', () => {
                window.disconnectObject(this);
                later();
            }, this);
    }

    _unwatch() {
        const { Main, global } = this._shell;
        for (const source of [global.display, global.window_manager, global.workspace_manager, Main.overview,
            Main.sessionMode, Main.layoutManager])
            source.disconnectObject(this);
        for (const window of global.display.list_all_windows())
            window.disconnectObject(this);
    }

    _queueUpdate() {
        const { GLib } = this._shell;
        if (this._updateId)
            return;
        this._updateId = GLib.idle_add(GLib.PRIORITY_DEFAULT, () => {
            this._updateId = 0;
            this._update();
            return GLib.SOURCE_REMOVE;
        });
    }

    _covers(window, index, workspace) {
        const { Meta } = this._shell;
        return window.get_monitor() === index && !this._isOwn(window) && !window.minimized &&
            window.showing_on_its_workspace() && window.located_on_workspace(workspace) &&
            (window.is_fullscreen() || window.get_maximized() === Meta.MaximizeFlags.BOTH);
    }

    _update() {
        const { GLib, Main, global } = this._shell;
        const own = this._ownActors();
        own.forEach(actor => this._hide(actor));
        for (const [actor, clone] of this._clones)
            this._syncClone(actor, clone);

        const locked = Main.sessionMode.isLocked;
        const overview = Main.overview.visible;
        const workspace = global.workspace_manager.get_active_workspace();
        const windows = global.display.list_all_windows();
        const monitors = Main.layoutManager.monitors.map((m, index) => {
            let why = '';
            if (locked)
                why = 'locked';
            else if (!overview && windows.some(w => this._covers(w, index, workspace)))
                why = 'covered';
            return [m.x, m.y, m.width, m.height, why !== '', why];
        });
        const showing = own.length > 0;
        const changed = {};
        if (JSON.stringify(monitors) !== JSON.stringify(this._monitors)) {
            this._monitors = monitors;
            changed.Monitors = new GLib.Variant('a(iiiibs)', monitors);
        }
        if (showing !== this._showing) {
            this._showing = showing;
            changed.Showing = new GLib.Variant('b', showing);
        }
        for (const [name, value] of Object.entries(changed))
            this._exported.emit_property_changed(name, value);
        if (Object.keys(changed).length > 0)
            this._exported.flush();
    }
};
