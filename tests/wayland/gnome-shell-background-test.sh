#!/usr/bin/env bash
# The live desktop in GNOME Shell's own background through our extension, under GNOME Shell run
# headless with two virtual monitors side by side, one shell start for every case:
#   - activated while the shell runs, the extension is installed and enabled but not loaded: the
#     tool says so, the XWayland window plays and the status says why;
#   - loaded as at the next login: the movie moves in the shell's background on both monitors,
#     below a native and an X11 window, and in the overview (shaped as the shell's own picture); a
#     click at the desktop reaches the shell's background; our windows are in no window list;
#   - a window maximised on one monitor pauses that monitor only; both covered, the desktop's CPU
#     falls to the paused level; the overview resumes it;
#   - the lock screen pauses it and shows the project's still;
#   - disabled by the user, the XWayland window plays again; disabling the desktop takes the
#     extension and the still away and puts GNOME's background back.
# usage: gnome-shell-background-test.sh APP_DIR TEST_WINDOW
set -uo pipefail
APP_DIR=$1
TEST_WINDOW=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wayland-lib.sh"
. "$here/gnome-lib.sh"
. "$here/../desktop/desktop-lib.sh"
wl_require gnome-shell weston-terminal gnome-extensions
desk_setup_home
kids=()
trap "exit 1" TERM INT
trap 'for p in $(desk_pids); do kill $p; done; for p in "${kids[@]}"; do kill $p 2>/dev/null; done;
      gnome_stop; rm -rf "$WORK"' EXIT
export GSETTINGS_BACKEND=dconf
UUID=glowpane@glowpane
USER_COPY=$XDG_DATA_HOME/gnome-shell/extensions/$UUID

LEFT=480x320+400+260      # the movie's middle on the left monitor, clear of both windows
RIGHT=480x320+1680+260    # the same on the right monitor
shots() { gnome_screenshot "$WORK/$1-1.png"; sleep 0.7; gnome_screenshot "$WORK/$1-2.png"; }
moving() { diff_pixels "$WORK/$1-1.png" "$WORK/$1-2.png" "$2"; }
# moves AREA: the movie moves there (looked at up to three times: a live page may be switching
# to its replay just then)
moves() {
  local i
  for i in 1 2 3; do
    shots m
    [ "$(moving m "$1")" -gt 500 ] && return 0
    echo "no movement in $1 yet"; sleep 1
  done
  return 1
}
status() { "$APP_DIR/glowpane" desktop status; }
mode_is() { status | grep -qx "mode: $1"; }
paused_is() { status | grep -qx "paused: $1"; }
# maximise TITLE 1|0: maximises or unmaximises the window of that title
maximise() {
  gnome_eval "(() => { const w = global.display.list_all_windows().find(w => w.get_title() === '$1');
    if ($2) w.maximize(3); else w.unmaximize(3); return 'ok'; })()" >/dev/null
}

GNOME_MONITORS="1280x800 1280x800" gnome_start lockable || { echo "FAIL GNOME Shell did not start"; exit 1; }
check "two monitors" gnome_eval_is 2 'Main.layoutManager.monitors.length'
echo "GNOME Shell on $WAYLAND_DISPLAY, XWayland on $DISPLAY"

# A native window on the left monitor, an X11 window on the right one, clear of the movie's middle.
setsid weston-terminal >/dev/null 2>&1 & kids+=($!)
coproc XWIN { "$TEST_WINDOW" "X11 window"; }
kids+=($XWIN_PID)
read -r -t 20 ready <&"${XWIN[0]}"
check "a native and an X11 window are open" wl_wait 10 bash -c "$(declare -f gnome_eval gnome_windows);
  gnome_windows | grep -q '|wayland|' && gnome_windows | grep -q '^X11 window|x11|'"
terminal=$(gnome_windows | awk -F'|' '$2 == "wayland" { print $1; exit }')
gnome_place "$terminal" 20 60 320 200
gnome_place "X11 window" 2200 560 320 200

# --- activated while the shell runs: installed and enabled, loaded only at the next login ---
desk_project "$WORK/A.glw" movie="$APP_DIR/Glowpane.swf" position=0 background-colour=0x000000
mkdir -p "$WORK/pages"
before=$(gsettings get org.gnome.desktop.background picture-uri)
"$APP_DIR/glowpane" set-wallpaper "$WORK/A.glw" "$WORK/pages/A" >"$WORK/set.out"
check "set-wallpaper" test $? = 0
check "and it says the extension loads at the next login" grep -q "until the next login" "$WORK/set.out"
pid=$(desk_wait_pid 20) || { echo "FAIL no GlowDesk started"; exit 1; }
check "the extension is copied for the user" test -f "$USER_COPY/metadata.json" -a -f "$USER_COPY/glowpane.js"
check "and enabled" bash -c "gsettings get org.gnome.shell enabled-extensions | grep -q \"'$UUID'\""
sleep 10  # WebEngine start-up and the movie's first frames
status
check "not loaded yet: the window path, and the status says why" \
  mode_is "window (the GNOME Shell extension is not loaded yet: it loads at the next login)"
check "not loaded yet: the XWayland window plays" moves $LEFT
attention="global.display.list_all_windows().filter(w => w.get_role() === 'glowpane-desktop' && w.demands_attention).length"
check "no attention flag on our windows" gnome_eval_is 0 "$attention"

# --- loaded, as at the next login ---
gnome_eval "(() => { const m = Main.extensionManager;
  m.loadExtension(m.createExtensionObject('$UUID', imports.gi.Gio.File.new_for_path('$USER_COPY'), 2));
  return 'ok'; })()" >/dev/null
check "the shell runs the extension" wl_wait 10 gnome_eval_is 1 "Main.extensionManager.lookup('$UUID').state"
check "mode: GNOME Shell background" wl_wait 10 mode_is "GNOME Shell background"
sleep 2
shots n
cp "$WORK/n-2.png" "$PWD/gnome-shell-background.png" 2>/dev/null  # kept for a person to look at
echo "moving pixels: left $(moving n $LEFT), right $(moving n $RIGHT)"
check "the movie moves in the background of the left monitor" test "$(moving n $LEFT)" -gt 500
check "and of the right monitor" test "$(moving n $RIGHT)" -gt 500
check "the native window is drawn over it" test "$(moving n 280x160+40+80)" -lt 50
check "the X11 window is drawn over it" test "$(moving n 280x160+2220+580)" = 0
check "a click at the desktop reaches the shell's background" \
  gnome_eval_is '"MetaBackgroundActor"' 'global.stage.get_actor_at_pos(imports.gi.Clutter.PickMode.REACTIVE, 640, 420).constructor.$gtype.name'
# (the overview and the dash leave out windows that skip the task bar)
check "our two windows are in no window switcher or overview list" gnome_eval_is '"0,0,2"' \
  "(() => { const ours = w => w.get_role() === 'glowpane-desktop';
    return [global.display.get_tab_list(imports.gi.Meta.TabList.NORMAL_ALL, null).filter(ours).length,
            global.display.list_all_windows().filter(w => ours(w) && !w.skip_taskbar).length,
            global.display.list_all_windows().filter(ours).length].join(); })()"

gnome_eval 'Main.overview.show(); "ok"' >/dev/null
check "the overview shows" wl_wait 10 gnome_eval_is true 'Main.overview.visible && !Main.overview.animationInProgress'
sleep 1
shots o
cp "$WORK/o-2.png" "$PWD/gnome-shell-overview.png" 2>/dev/null
check "the movie moves in the overview's workspace" test "$(moving o 400x200+440+300)" -gt 500
# The shell crops its own picture to a workspace: a background actor of the monitor's shape with the
# top bar's strip cut off. Our clones must take that actor's size and leave the layout to the shell.
shapes="(() => { const out = []; const walk = a => { for (const c of a.get_children()) {
    if (!(c instanceof imports.gi.Meta.BackgroundActor)) { walk(c); continue; }
    const k = c.get_children().find(x => x instanceof imports.gi.Clutter.Clone);
    if (k && k.width > 0) out.push(k.width === c.width && k.height === c.height && Math.abs(c.width / c.height - 1.6) < 0.02);
  } }; walk(Main.layoutManager.uiGroup); return out.length > 2 && out.every(x => x); })()"
check "in the overview our picture has the monitor's shape, as the shell's own" gnome_eval_is true "$shapes"
gnome_eval 'Main.overview.hide(); "ok"' >/dev/null
wl_wait 10 gnome_eval_is false 'Main.overview.visible'

# --- covered monitors pause, one at a time ---
maximise "$terminal" 1
check "native window maximised: the left monitor pauses" wl_wait 10 paused_is "yes (the desktop is covered)"
sleep 1
shots c
check "covered: the left monitor's picture stands still" test "$(moving c $LEFT)" -lt 50
check "while the right one moves" test "$(moving c $RIGHT)" -gt 500
maximise "X11 window" 1
sleep 4  # the shell's word reaches the desktop, and its last frames are drawn
cpu=$(desk_cpu "$pid" 5)
echo "both monitors covered: CPU $cpu %"
# One clock tick in 5 s is 0.2 %: the bound is the paused level of the other desktop tests, which
# leaves room for a loaded machine's wake-ups, not for a page that plays (a fifth of a core or more).
check "both covered: the desktop's CPU is at the paused level" awk -v c="$cpu" 'BEGIN { exit !(c < 1.0) }'
gnome_eval 'Main.overview.show(); "ok"' >/dev/null
check "the overview resumes it" wl_wait 10 paused_is no
gnome_eval 'Main.overview.hide(); "ok"' >/dev/null
check "back from the overview: paused again" wl_wait 10 paused_is "yes (the desktop is covered)"
maximise "$terminal" 0
maximise "X11 window" 0
check "unmaximised: it plays again" wl_wait 10 paused_is no

# --- the lock screen ---
gnome_eval 'Main.screenShield.lock(false); "ok"' >/dev/null
check "locked: the desktop pauses" wl_wait 10 paused_is "yes (the session is locked)"
still=$XDG_DATA_HOME/glowpane/Web/Wallpaper/GlowpaneStill.png
check "the lock screen's background is the project's still" \
  test "$(gsettings get org.gnome.desktop.background picture-uri)" = "'file://$still'"
gnome_eval 'Main.screenShield.deactivate(false); "ok"' >/dev/null
check "unlocked: not paused" wl_wait 10 paused_is no

# --- disabled by the user: the XWayland window again ---
gnome-extensions disable "$UUID"
check "disabled by the user: the status says so" wl_wait 10 mode_is "window (the GNOME Shell extension is disabled)"
sleep 1
check "disabled by the user: the XWayland window plays" moves $LEFT
check "and takes the clicks again" \
  gnome_eval_is '"MetaSurfaceActorWayland"' 'global.stage.get_actor_at_pos(imports.gi.Clutter.PickMode.REACTIVE, 640, 420).constructor.$gtype.name'
gnome_pointer 640 420 click
sleep 1
check "after a click on it: no attention flag on our windows" gnome_eval_is 0 "$attention"
gnome-extensions enable "$UUID"
check "enabled again: GNOME Shell background" wl_wait 10 mode_is "GNOME Shell background"

# --- disabling the desktop takes everything back ---
tree=$(desk_tree "$pid")
check "disable" "$APP_DIR/glowpane" desktop disable
for ((i = 0; i < 50; i++)); do desk_gone $tree && break; sleep 0.2; done
check "disabled: no process left" desk_gone $tree
check "disabled: the extension is no longer enabled" \
  bash -c "! gsettings get org.gnome.shell enabled-extensions | grep -q \"'$UUID'\""
check "disabled: the user's copy is gone" test ! -e "$USER_COPY"
check "disabled: GNOME's background is the one from before" \
  test "$(gsettings get org.gnome.desktop.background picture-uri)" = "$before"
check "disabled: the shell no longer runs it" wl_wait 10 bash -c "$(declare -f gnome_eval);
  ! gdbus introspect --session --dest org.glowpane.Shell --object-path /org/glowpane/Shell >/dev/null 2>&1"

echo "failures: $failures"
exit $((failures > 0))
