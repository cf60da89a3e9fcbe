// The Glowpane live desktop in GNOME Shell's background: the entry point the shell loads.
//
// Everything the extension takes from the shell is gathered here and handed to the background
// (glowpane.js), which imports nothing itself: a shell that loads extensions as modules needs only
// another entry point like this one.
const { Clutter, Gio, GLib, Meta } = imports.gi;
const Main = imports.ui.main;
const Background = imports.ui.background;
const Me = imports.misc.extensionUtils.getCurrentExtension();

function init() {
    return new Me.imports.glowpane.GlowpaneBackground({ Clutter, Gio, GLib, Meta, Main, Background, global });
}
