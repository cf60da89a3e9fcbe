#!/usr/bin/env bash
# Runs a GUI test on a private Xvfb display of 1280x800, optionally under a window manager.
# The server does not reset when its last client leaves (-noreset), as a session's server
# does not: a reset drops every connection that arrives meanwhile, so a program starting
# just as a short-lived client ends would find its display gone.
# usage: xvfb-run.sh [--wm | --wm=openbox | --wm=i3 | --wm=xfwm4] -- command args...
#   --wm is openbox. xfwm4 keeps its settings in xfconf, so it runs with a private D-Bus session;
#   i3 reads the small configuration beside this script (no bar, no autostart).
set -euo pipefail
wm=
while [[ $# -gt 0 ]]; do
  case "$1" in
    --wm) wm=openbox; shift ;;
    --wm=*) wm=${1#--wm=}; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
here=$(cd "$(dirname "$0")" && pwd)
inner='case "$GLOW_WM" in
  "") ;;
  i3) i3 -c "$GLOW_TESTS/i3-test.config" >/dev/null 2>&1 & wmpid=$! ;;
  xfwm4) xfwm4 --compositor=off >/dev/null 2>&1 & wmpid=$! ;;
  *) "$GLOW_WM" >/dev/null 2>&1 & wmpid=$! ;;
esac
if [ -n "${wmpid:-}" ]; then  # wait until the manager has announced itself
  for ((i = 0; i < 50; i++)); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "#" && break; sleep 0.1; done
  sleep 0.2
fi
"$@"; rc=$?
[ -n "${wmpid:-}" ] && kill "$wmpid" 2>/dev/null
exit $rc'
session=()
[ "$wm" = xfwm4 ] && session=(dbus-run-session --)
GLOW_WM=$wm GLOW_TESTS=$here exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp -noreset" "${session[@]}" bash -c "$inner" bash "$@"
