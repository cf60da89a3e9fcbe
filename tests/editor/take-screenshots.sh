#!/usr/bin/env bash
# Takes the README's screenshots of the editor with a sample project into docs/.
# usage: tests/editor/take-screenshots.sh   (after a build; runs its own Xvfb with openbox)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
bin=$root/build/bin
shoot() {
  local project=$1 out_main=$2 out_menu=$3
  openbox >/dev/null 2>&1 &
  local wm=$!
  sleep 0.5
  "$bin/GlowEd" "$project" >/dev/null 2>&1 &
  local ed=$!
  sleep 8
  local win
  win=$(xdotool search --sync --onlyvisible --name ' - Glowpane$' | head -1)
  import -frame -window "$win" "$out_main"
  # The Position menu open from the Edit menu.
  xdotool key --window "$win" alt+e
  sleep 0.5
  xdotool key p
  sleep 0.8
  # The open menus are windows of their own: take the screen around the main window.
  import -window root "$out_menu"
  mogrify -trim +repage "$out_menu"
  kill "$ed" "$wm" 2>/dev/null || true
  wait 2>/dev/null || true
}
if [[ ${1:-} == --shoot ]]; then
  shoot "$2" "$3" "$4"
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
mkdir -p "$work/config" "$work/data" "$work/cache" "$root/docs"

# A sample project: an evening gradient, the default movie bottom right, a caption.
convert -size 1280x800 gradient:'#1b2a5e-#f0a35e' "$work/evening.png"
"$bin/glowpane" new "$work/Evening.glw" >/dev/null
sets=(background="$work/evening.png" position=9 caption="Good evening" text-position=1 font-height=-28)
[[ -f $bin/Glowpane.swf ]] && sets+=(movie="$bin/Glowpane.swf")
"$bin/glowpane" set "$work/Evening.glw" "${sets[@]}" >/dev/null

xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp -noreset" "$0" --shoot \
  "$work/Evening.glw" "$root/docs/editor-main.png" "$root/docs/editor-position-menu.png"
echo "wrote docs/editor-main.png and docs/editor-position-menu.png"
