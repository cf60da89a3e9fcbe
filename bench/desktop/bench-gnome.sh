#!/usr/bin/env bash
# The live desktop under GNOME Shell 43 run headless (1280x800): CPU (percent of one core) and
# memory (PSS) of the GlowDesk process tree, and the shell's own CPU (with XWayland), in one shell start: first
# the XWayland window path (the extension enabled but not loaded yet), then through the extension
# in the shell's background playing, paused by a maximised native window, and in the overview.
# The movie plays live (GLOWPANE_LIVE_ONLY=1), the costlier case.
# usage: bench/desktop/bench-gnome.sh [BUILD_DIR] [SECONDS]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
seconds=${2:-20}
APP_DIR=$build/bin
. "$here/../../tests/desktop/desktop-lib.sh"
. "$here/../../tests/wayland/wayland-lib.sh"
. "$here/../../tests/wayland/gnome-lib.sh"
desk_setup_home
export GSETTINGS_BACKEND=dconf GLOWPANE_LIVE_ONLY=1
kids=()
trap 'for p in $(desk_pids); do kill $p; done; for p in "${kids[@]}"; do kill $p 2>/dev/null; done; gnome_stop; rm -rf "$WORK"' EXIT
trap 'exit 1' TERM INT
UUID=glowpane@glowpane

gnome_start >/dev/null || exit 1
setsid weston-terminal >/dev/null 2>&1 & kids+=($!)
wl_wait 10 bash -c "$(declare -f gnome_eval gnome_windows); gnome_windows | grep -q '|wayland|'"
terminal=$(gnome_windows | awk -F'|' '$2 == "wayland" { print $1; exit }')
gnome_place "$terminal" 20 60 320 200

desk_project "$WORK/A.glw" movie="$APP_DIR/Glowpane.swf" position=0
"$APP_DIR/glowpane" set-wallpaper "$WORK/A.glw" "$WORK/A" >/dev/null 2>&1
pid=$(desk_wait_pid 20) || { echo "the desktop did not start"; exit 1; }
shell=$WL_PGID

# measure NAME: the desktop's CPU and PSS and the shell's CPU over the same seconds (the shell's
# through a file), with the status's mode and pause.
measure() {
  local cpu sampler
  desk_cpu "$shell" "$seconds" >"$WORK/shellcpu" &
  sampler=$!
  cpu=$(desk_cpu "$pid" "$seconds")
  wait "$sampler"
  printf '%-40s %8s %%  %6s MiB  %8s %%   (%s)\n' "$1" "$cpu" "$(desk_pss "$pid")" "$(cat "$WORK/shellcpu")" \
    "$("$APP_DIR/glowpane" desktop status | sed -n 's/^mode: //p; s/^paused: /paused: /p' | paste -sd, -)"
}

printf '%-40s %10s  %10s  %10s\n' "default movie live, 1280x800" "CPU" "PSS" "shell CPU"
sleep 12  # start-up and the first frames
measure "XWayland window, playing"
gnome_eval "(() => { const m = Main.extensionManager;
  m.loadExtension(m.createExtensionObject('$UUID',
    imports.gi.Gio.File.new_for_path('$XDG_DATA_HOME/gnome-shell/extensions/$UUID'), 2));
  return 'ok'; })()" >/dev/null
wl_wait 10 bash -c "'$APP_DIR/glowpane' desktop status | grep -q 'mode: GNOME Shell background'"
sleep 10  # the still for the lock screen is made once, after 8 s
measure "GNOME Shell background, playing"
gnome_eval "(() => { global.display.list_all_windows().find(w => w.get_title() === '$terminal').maximize(3); return 'ok'; })()" >/dev/null
sleep 2
measure "GNOME Shell background, native maximised"
gnome_eval 'Main.overview.show(); "ok"' >/dev/null
sleep 2
measure "GNOME Shell background, overview"
