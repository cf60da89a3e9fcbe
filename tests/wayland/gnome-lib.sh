# GNOME Shell run headless for the tests: its own private system and session buses, XWayland, the
# composited output as a PNG and JavaScript evaluated inside the shell. Source it after
# wayland-lib.sh, with HOME and XDG_CONFIG_HOME private to the test (the shell's settings are
# written there).
#
# After gnome_start: WAYLAND_DISPLAY, DISPLAY and XAUTHORITY name the shell and its XWayland
# server, DBUS_SESSION_BUS_ADDRESS and DBUS_SYSTEM_BUS_ADDRESS its buses; WL_COMPOSITOR is "gnome".
#
# The shell has no switch that opens its screenshot and Eval interfaces to any caller: a tiny
# extension of our own, enabled before the start, sets the shell's unsafe mode. It also leaves
# the overview the shell opens at start-up.

GNOME_BUS_PGID=
GNOME_GDM_PGID=
GNOME_EXTENSION=glowpane-test-access@glowpane.invalid

# gnome_extension: writes the extension into the user's data folder.
gnome_extension() {
  local folder=${XDG_DATA_HOME:-$HOME/.local/share}/gnome-shell/extensions/$GNOME_EXTENSION
  mkdir -p "$folder"
  cat >"$folder/metadata.json" <<JSON
{"uuid": "$GNOME_EXTENSION", "name": "Test access", "shell-version": ["43", "44"],
 "description": "Opens the screenshot and Eval interfaces and leaves the overview, for tests"}
JSON
  cat >"$folder/extension.js" <<'JS'
const Main = imports.ui.main;

function init() {
    return {
        enable() {
            global.context.unsafe_mode = true;
            if (Main.layoutManager._startingUp)
                Main.layoutManager.connect('startup-complete', () => Main.overview.hide());
            else
                Main.overview.hide();
        },
        disable() {},
    };
}
JS
}

# gnome_start [lockable]: GNOME Shell on one 1280x800 virtual monitor (GNOME_MONITORS: the sizes of
# several, side by side, e.g. "1280x800 1280x800"), ready for screenshots and
# X clients. lockable: a stand-in for the display manager (python3-dbusmock) is put on the private
# system bus first, for the shell builds its lock screen only where a display manager runs.
gnome_start() {
  wl_require gnome-shell gdbus gsettings dbus-daemon
  wl_runtime
  local folder=$XDG_RUNTIME_DIR/gnome
  mkdir -p "$folder"
  # The shell aborts on the real system bus without a logind session of its own: a private
  # bus stands in, with nothing on it.
  setsid bash -c "dbus-daemon --session --nofork --address=unix:path=$folder/system-bus &
                  dbus-daemon --session --nofork --address=unix:path=$folder/session-bus & wait" \
    >"$folder/bus.log" 2>&1 &
  GNOME_BUS_PGID=$!
  export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$folder/system-bus
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$folder/session-bus
  wl_wait 10 test -S "$folder/system-bus" -a -S "$folder/session-bus" || { echo "the private buses did not start"; return 1; }
  if [ "${1:-}" = lockable ]; then
    setsid /usr/bin/python3 -m dbusmock --system org.gnome.DisplayManager /org/gnome/DisplayManager/Manager \
      org.gnome.DisplayManager.Manager >"$folder/gdm.log" 2>&1 &
    GNOME_GDM_PGID=$!
    wl_wait 10 gdbus call --system --dest org.gnome.DisplayManager --object-path /org/gnome/DisplayManager/Manager \
      --method org.freedesktop.DBus.Mock.AddProperty org.gnome.DisplayManager.Manager Version "<'43.0'>" ||
      { echo "the display manager stand-in did not start"; return 1; }
    gdbus call --system --dest org.gnome.DisplayManager --object-path /org/gnome/DisplayManager/Manager \
      --method org.freedesktop.DBus.Mock.AddMethod org.gnome.DisplayManager.Manager RegisterSession 'a{sv}' '' '' >/dev/null
  fi

  gnome_extension
  gsettings set org.gnome.shell enabled-extensions "['$GNOME_EXTENSION']"
  gsettings set org.gnome.shell welcome-dialog-last-shown-version 999
  gsettings set org.gnome.desktop.notifications show-banners false
  # Nothing else locks or blanks the screen while a test runs.
  gsettings set org.gnome.desktop.session idle-delay 0
  gsettings set org.gnome.desktop.screensaver lock-enabled false

  unset DISPLAY WAYLAND_DISPLAY XAUTHORITY
  rm -f "$XDG_RUNTIME_DIR/gnome-shell-disable-extensions"
  local monitors=() size
  for size in ${GNOME_MONITORS:-1280x800}; do monitors+=(--virtual-monitor "$size"); done
  setsid gnome-shell --headless --wayland "${monitors[@]}" >"$folder/log" 2>&1 &
  WL_PGID=$!
  WL_COMPOSITOR=gnome
  if ! wl_wait 30 gnome_eval 'Main.layoutManager._startingUp ? "" : "up"' ||
     ! wl_wait 10 gnome_eval_is true 'global.context.unsafe_mode && !Main.overview.visible'; then
    echo "GNOME Shell did not start:"; tail -5 "$folder/log"; return 1
  fi
  WAYLAND_DISPLAY=$(sed -n "s/.*Using Wayland display name '\([^']*\)'.*/\1/p" "$folder/log" | head -1)
  DISPLAY=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$folder/log" | head -1)
  XAUTHORITY=$(compgen -G "$XDG_RUNTIME_DIR/.mutter-Xwaylandauth.*" | head -1)
  export WAYLAND_DISPLAY DISPLAY XAUTHORITY
  [ -n "$WAYLAND_DISPLAY" ] && [ -n "$DISPLAY" ] && [ -n "$XAUTHORITY" ] || { echo "GNOME Shell: no display found"; return 1; }
}

# gnome_eval SCRIPT: evaluates SCRIPT in the shell and prints its result (JSON); fails when the
# shell refuses or the script throws.
gnome_eval() {
  local reply
  reply=$(gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
            --method org.gnome.Shell.Eval "$1" 2>/dev/null) || return 1
  [[ "$reply" == "(true, "* ]] || return 1
  reply=${reply#"(true, '"}
  printf '%s\n' "${reply%"')"}"
}

# gnome_eval_is VALUE SCRIPT: true when SCRIPT evaluates to VALUE (compared as JSON text).
gnome_eval_is() { [ "$(gnome_eval "$2")" = "$1" ]; }

# gnome_screenshot FILE: the composited output, top bar included, as a PNG (FILE made absolute).
gnome_screenshot() {
  local file
  file=$(realpath -m "$1")
  rm -f "$file"
  gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell/Screenshot \
    --method org.gnome.Shell.Screenshot.Screenshot false false "$file" >/dev/null 2>&1 && test -s "$file"
}

# gnome_pointer X Y [click]: moves a virtual pointer there (and clicks the left button), as a
# person's mouse would: the event goes through the shell's input and counts as activity.
gnome_pointer() {
  local click=
  [ "${3:-}" = click ] && click='
    d.notify_button(t + 10, Clutter.BUTTON_PRIMARY, Clutter.ButtonState.PRESSED);
    d.notify_button(t + 20, Clutter.BUTTON_PRIMARY, Clutter.ButtonState.RELEASED);'
  gnome_eval "(() => { const Clutter = imports.gi.Clutter;
    if (!global._glowPointer)
      global._glowPointer = Clutter.get_default_backend().get_default_seat()
        .create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
    const d = global._glowPointer, t = global.get_current_time() * 1000;
    d.notify_absolute_motion(t, $1, $2); $click
    return 'ok'; })()" >/dev/null
}

# gnome_windows: one line per window the shell manages, bottom first:
# title|client (wayland or x11)|focused (true/false)|x,y,w,h
gnome_windows() {
  gnome_eval "global.display.sort_windows_by_stacking(global.display.list_all_windows())
    .map(w => { const r = w.get_frame_rect();
      return [w.get_title(), w.get_client_type() === 0 ? 'wayland' : 'x11', w.has_focus(),
              [r.x, r.y, r.width, r.height].join(',')].join('|'); })
    .join('#')" | sed 's/^"//; s/"$//' | tr '#' '\n'
}

# gnome_place TITLE X Y W H: moves and sizes the window of that title.
gnome_place() {
  gnome_eval "(() => { const w = global.display.list_all_windows().find(w => w.get_title() === '$1');
    w.move_resize_frame(true, $2, $3, $4, $5); return 'ok'; })()" >/dev/null
}

# gnome_stop: stops the shell, XWayland and the private buses.
gnome_stop() {
  wl_stop
  if [ -n "$GNOME_GDM_PGID" ]; then
    kill -TERM -- "-$GNOME_GDM_PGID" 2>/dev/null
    GNOME_GDM_PGID=
  fi
  if [ -n "$GNOME_BUS_PGID" ]; then
    kill -TERM -- "-$GNOME_BUS_PGID" 2>/dev/null
    GNOME_BUS_PGID=
  fi
}
