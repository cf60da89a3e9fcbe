#!/bin/bash
# What each library and program may link, checked on what the build made.
#   link-rules.sh RULE=FILE...    a file that breaks its rule fails the check
#   link-rules.sh '!RULE=FILE'    the file must break the rule (shows the check still catches it)
# A static library is read with nm (what it calls from elsewhere); a program with readelf
# (the libraries it needs) and nm (the code it carries).
set -u
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

qt_calls='(^|[^A-Za-z])(Q[A-Z][A-Za-z0-9]*::|QString|QByteArray|qt_)'
xlib_calls='^X[A-Z][A-Za-z]+$|^Xss|^XScreenSaver'
wayland_calls='^wl_|_interface$'
gui_calls='(^|[^A-Za-z])(QGuiApplication|QWindow|QScreen|QImage|QPainter|QRegion)'
dbus_calls='QDBus'
widget_calls='QWidget|QApplication::|QWebEngine'
# X11 window code and Wayland surfaces a watcher that waits for idleness has no use for.
window_code='CForeignWindow|CX11Stacking|CX11Coverage|CX11Desktop|CKeyboardLocks|CWaylandClient|CWaylandLayerSurface|CWaylandToplevels|zwlr_layer_shell|zwlr_layer_surface|zwlr_foreign_toplevel|xdg_wm_base'

# violations RULE FILE: one line per thing FILE links that RULE forbids.
violations() {
  local rule=$1 file=$2 undefined
  undefined=$(nm -C --undefined-only "$file" 2>/dev/null | awk '{ $1=""; sub(/^ /, ""); print }' | sort -u)
  case $rule in
  standard) # engine, package, replay: the standard library, libzip, zlib, zstd
    grep -E "$qt_calls" <<<"$undefined" | sed 's/^/calls Qt: /'
    grep -E "$xlib_calls|$wayland_calls" <<<"$undefined" | sed 's/^/calls the display: /' ;;
  platform-base) # Qt Core and Network
    grep -E "$xlib_calls" <<<"$undefined" | sed 's/^/calls Xlib: /'
    grep -E "$wayland_calls" <<<"$undefined" | sed 's/^/calls Wayland: /'
    grep -E "$gui_calls|$dbus_calls|$widget_calls" <<<"$undefined" | sed 's/^/calls Qt Gui, DBus or Widgets: /' ;;
  platform-x11) # Qt Gui, X11, Xss
    grep -E "$wayland_calls" <<<"$undefined" | sed 's/^/calls Wayland: /'
    grep -E "$dbus_calls|$widget_calls" <<<"$undefined" | sed 's/^/calls Qt DBus or Widgets: /' ;;
  platform-wayland) # Qt Gui, libwayland-client
    grep -E "$xlib_calls" <<<"$undefined" | sed 's/^/calls Xlib: /'
    grep -E "$dbus_calls|$widget_calls" <<<"$undefined" | sed 's/^/calls Qt DBus or Widgets: /' ;;
  platform-session | platform-setup) # no widgets, no browser
    grep -E "$widget_calls" <<<"$undefined" | sed 's/^/calls Qt Widgets or WebEngine: /' ;;
  idle-program) # GlowIdle: no browser, no widgets, no Qt Gui, no window code
    readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' |
      grep -E 'WebEngine|Widgets|Qt6Gui|Qt6Quick|xcb' | sed 's/^/needs: /'
    nm -C "$file" | awk '$2 ~ /^[TtDdRrBb]$/ { $1=""; $2=""; sub(/^  /, ""); print }' |
      grep -E "$window_code" | sed -E 's/^([^(]+)\(.*/\1/' | sort -u | sed 's/^/carries: /' ;;
  *)
    echo "no such rule: $rule" ;;
  esac
}

(($#)) || { echo "usage: $0 RULE=FILE..." >&2; exit 2; }
for check in "$@"; do
  expect_violation=0
  [[ $check == '!'* ]] && expect_violation=1 && check=${check#!}
  rule=${check%%=*} file=${check#*=}
  if [[ ! -f $file ]]; then
    fail "$file: not built"
    continue
  fi
  found=$(violations "$rule" "$file")
  if ((expect_violation)); then
    [[ -n $found ]] || fail "$(basename "$file") should break $rule, but the check finds nothing"
  elif [[ -n $found ]]; then
    fail "$(basename "$file") breaks $rule:"
    sed 's/^/    /' <<<"$found" | head -20
  fi
done
if ((failures)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "every library and program links only what its folder may"
