#!/usr/bin/env bash
# Runs a GUI test on a private Xvfb display of 1280x800, optionally under openbox.
# usage: xvfb-run.sh [--wm] -- command args...
set -euo pipefail
wm=0
while [[ $# -gt 0 ]]; do
  case "$1" in
    --wm) wm=1; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
inner='if [ "$GLOW_WM" = 1 ]; then openbox >/dev/null 2>&1 & wmpid=$!; sleep 0.5; fi
"$@"; rc=$?
[ -n "${wmpid:-}" ] && kill "$wmpid" 2>/dev/null
exit $rc'
GLOW_WM=$wm exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash -c "$inner" bash "$@"
