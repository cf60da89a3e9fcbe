// The Glowpane live desktop in GNOME Shell's background: the entry point the shell loads.
//
// Everything the extension takes from the shell is gathered here and handed to the background
// (glowpane.js), which imports nothing itself: a shell that loads extensions as modules needs only
// another entry point like this one.
const { Clutter, Gio, GLib, GObject, Meta } = imports.gi;
const Main = imports.ui.main;
const Background = imports.ui.background;
const Me = imports.misc.extensionUtils.getCurrentExtension();

// The clone of our window in a background actor. It asks for no room of its own (a plain clone
// asks for its source's size, and the overview would widen its workspaces for it): it is given the
// background actor's size, so the shell lays out and crops it as it does its own picture.
const Clone = GObject.registerClass(class GlowpaneClone extends Clutter.Clone {
    vfunc_get_preferred_width() {
        return [0, 0];
    }

    vfunc_get_preferred_height() {
        return [0, 0];
    }
});

function init() {
    return new Me.imports.glowpane.GlowpaneBackground({ Clutter, Gio, GLib, Meta, Main, Background, Clone, global });
}
