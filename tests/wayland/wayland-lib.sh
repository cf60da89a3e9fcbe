# Shared by the tests and benchmarks that run under a Wayland compositor started headless here:
# sway (wlroots) and weston, each with its own private runtime folder, XWayland, screenshots of the
# composited output and a stop that leaves nothing running. Source it.
#
# After a start: WAYLAND_DISPLAY and XDG_RUNTIME_DIR name the compositor, DISPLAY its XWayland
# server, SWAYSOCK sway's command socket; WL_COMPOSITOR is "sway" or "weston".
#
# sway refuses to run as root. As root it runs in a user namespace of its own where it is user
# 1000: outside, its files and sockets still belong to root, so it reads a build folder under
# /root and the clients started from the test (as root) reach it as any client would.

WL_COMPOSITOR=
WL_PGID=

# wl_require PROGRAM...: exits 77 (skipped) when one of them is not installed.
wl_require() {
  local program
  for program in "$@"; do
    command -v "$program" >/dev/null || { echo "SKIP: $program is not installed"; exit 77; }
  done
}

# wl_runtime: a private runtime folder (0700): XDG_RUNTIME_DIR when it is one already, else a new one.
wl_runtime() {
  if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ] || [ ! -O "$XDG_RUNTIME_DIR" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
  fi
  chmod 0700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
}

# wl_wait SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds; fails after SECONDS.
wl_wait() {
  local i limit=$(($1 * 10)); shift
  for ((i = 0; i < limit; i++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# sway_start [CONFIG LINE...]: starts sway on one 1280x800 output with XWayland; the lines are
# added to its configuration (e.g. 'output * bg #204080 solid_color' starts swaybg).
sway_start() {
  wl_require sway swaymsg grim
  wl_runtime
  local folder=$XDG_RUNTIME_DIR/sway line
  mkdir -p "$folder"
  {
    echo "output HEADLESS-1 resolution 1280x800"
    echo "xwayland enable"
    for line in "$@"; do echo "$line"; done
  } >"$folder/config"
  local namespace=()
  [ "$(id -u)" = 0 ] && namespace=(unshare --user --map-user=1000 --map-group=1000)
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    setsid "${namespace[@]}" sway -c "$folder/config" >"$folder/log" 2>&1 &
  WL_PGID=$!
  WL_COMPOSITOR=sway
  if ! wl_wait 20 compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock"; then
    echo "sway did not start:"; tail -5 "$folder/log"; return 1
  fi
  SWAYSOCK=$(compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" | head -1)
  export SWAYSOCK
  wl_wait 10 swaymsg -t get_outputs || return 1
  WAYLAND_DISPLAY=$(cd "$XDG_RUNTIME_DIR" && compgen -G "wayland-[0-9]*" | grep -v lock | head -1)
  export WAYLAND_DISPLAY
  # XWayland starts with the first X client; its display is the one sway gives its children.
  rm -f "$folder/display"
  swaymsg "exec printf %s \"\$DISPLAY\" >$folder/display" >/dev/null
  wl_wait 10 test -s "$folder/display" || return 1
  DISPLAY=$(cat "$folder/display")
  export DISPLAY
}

# weston_start: starts weston's headless back end at 1280x800 with XWayland.
weston_start() {
  wl_require weston weston-screenshooter
  wl_runtime
  local folder=$XDG_RUNTIME_DIR/weston
  mkdir -p "$folder"
  # --debug lets the screenshooter in; without the pixman renderer nothing is drawn.
  setsid weston --backend=headless-backend.so --use-pixman --width=1280 --height=800 --xwayland --debug \
    --socket=wayland-glow >"$folder/log" 2>&1 &
  WL_PGID=$!
  WL_COMPOSITOR=weston
  export WAYLAND_DISPLAY=wayland-glow
  if ! wl_wait 20 grep -q "xserver listening on display" "$folder/log"; then
    echo "weston did not start:"; tail -5 "$folder/log"; return 1
  fi
  DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$folder/log" | head -1)
  export DISPLAY
}

# wl_screenshot FILE: the composited output as a PNG.
wl_screenshot() {
  case "$WL_COMPOSITOR" in
    sway) grim "$1" ;;
    weston)
      local shots=$XDG_RUNTIME_DIR/weston/shots
      rm -rf "$shots"; mkdir -p "$shots"
      (cd "$shots" && weston-screenshooter >/dev/null 2>&1) && mv "$shots"/*.png "$1"
      ;;
    *) return 1 ;;
  esac
}

# wl_stop: stops the compositor and everything it started (XWayland, swaybg).
wl_stop() {
  [ -n "$WL_PGID" ] || return 0
  local i
  kill -TERM -- "-$WL_PGID" 2>/dev/null
  for ((i = 0; i < 50; i++)); do
    kill -0 -- "-$WL_PGID" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL -- "-$WL_PGID" 2>/dev/null
  WL_PGID=
}
