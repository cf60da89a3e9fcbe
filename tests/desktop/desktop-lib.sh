# Shared by the desktop tests and the desktop benchmark: private folders, projects, the desktop
# process tree and its CPU and memory read from /proc. Source it; APP_DIR must be set.

# Private HOME and XDG folders under a fresh temporary folder ($WORK), removed on exit.
desk_setup_home() {
  WORK=$(mktemp -d)
  export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/config XDG_DATA_HOME=$WORK/data \
         XDG_CACHE_HOME=$WORK/cache XDG_RUNTIME_DIR=$WORK/run TMPDIR=$WORK/tmp
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$TMPDIR"
  mkdir -m 0700 "$XDG_RUNTIME_DIR"
  GLOWDESK=$XDG_DATA_HOME/glowpane/GlowDesk
}

# desk_project FILE KEY=VALUE...: a new project with those settings.
desk_project() {
  local file=$1; shift
  "$APP_DIR/glowpane" new "$file" >/dev/null && "$APP_DIR/glowpane" set "$file" "$@" >/dev/null
}

# The pids of running GlowDesk programs (by their executable, this user's only), not counting
# the helpers that render a page's loop (--render-loop).
desk_pids() {
  local p exe
  for p in /proc/[0-9]*; do
    exe=$(readlink "$p/exe" 2>/dev/null) || continue
    [ "$exe" = "$GLOWDESK" ] && ! tr '\0' ' ' <"$p/cmdline" 2>/dev/null | grep -q -- --render-loop && echo "${p#/proc/}"
  done
}

# desk_wait_pid SECONDS: prints the pid once exactly one GlowDesk runs; fails after SECONDS.
desk_wait_pid() {
  local i pids
  for ((i = 0; i < $1 * 10; i++)); do
    pids=$(desk_pids)
    if [ -n "$pids" ] && [ "$(wc -w <<<"$pids")" = 1 ]; then echo "$pids"; return 0; fi
    sleep 0.1
  done
  return 1
}

# desk_tree PID: PID and all its descendants.
desk_tree() {
  local all=" $1 " changed=1 p ppid
  while [ $changed = 1 ]; do
    changed=0
    for p in /proc/[0-9]*; do
      ppid=$(sed -E 's/.*\) [A-Za-z] ([0-9]+) .*/\1/' "$p/stat" 2>/dev/null) || continue
      if [[ "$all" == *" $ppid "* && "$all" != *" ${p#/proc/} "* ]]; then
        all+="${p#/proc/} "; changed=1
      fi
    done
  done
  echo $all
}

# desk_ticks PID...: user + system clock ticks of those processes.
desk_ticks() {
  local sum=0 p fields
  for p in "$@"; do
    fields=$(sed -E 's/.*\) //' "/proc/$p/stat" 2>/dev/null) || continue
    set -- $fields
    sum=$((sum + ${12} + ${13}))
  done
  echo $sum
}

# desk_cpu PID SECONDS: CPU of the process tree over SECONDS, percent of one core (one decimal).
desk_cpu() {
  local tree before after hz
  hz=$(getconf CLK_TCK)
  tree=$(desk_tree "$1")
  before=$(desk_ticks $tree)
  sleep "$2"
  after=$(desk_ticks $tree)
  awk -v d=$((after - before)) -v s="$2" -v hz="$hz" 'BEGIN { printf "%.1f", 100 * d / hz / s }'
}

# desk_pss PID: proportional set size of the process tree, MiB.
desk_pss() {
  local sum=0 p kb
  for p in $(desk_tree "$1"); do
    kb=$(awk '/^Pss:/ { print $2 }' "/proc/$p/smaps_rollup" 2>/dev/null) || continue
    sum=$((sum + ${kb:-0}))
  done
  echo $((sum / 1024))
}

# desk_rss PID: resident set size of the process tree, MiB. Unlike PSS it does not depend on
# which other processes share the libraries, so it is the steadier figure for growth over time.
desk_rss() {
  local sum=0 p kb
  for p in $(desk_tree "$1"); do
    kb=$(awk '/^Rss:/ { print $2 }' "/proc/$p/smaps_rollup" 2>/dev/null) || continue
    sum=$((sum + ${kb:-0}))
  done
  echo $((sum / 1024))
}

# check NAME COMMAND..., fail TEXT and finish TEXT: the shared ones; failures counts the FAILs.
. "${BASH_SOURCE%/*}/../support/check-lib.sh"

shot() { import -window root "$1"; }
# diff_pixels A B WxH+X+Y: differing pixels of two screenshots inside a rectangle
diff_pixels() {
  convert "$1" -crop "$3" +repage "$WORK/crop1.png"; convert "$2" -crop "$3" +repage "$WORK/crop2.png"
  compare -metric AE "$WORK/crop1.png" "$WORK/crop2.png" null: 2>&1 | cut -d' ' -f1
}
# moves_within WxH+X+Y PAIRS: true once three pairs of shots half a second apart have differed
# inside the rectangle in more than 100 pixels, over up to PAIRS pairs. A new browser on a busy
# machine can take many seconds to its first frames, and a page that plays live can stall for a
# moment; a page that stands still never moves, and its coming up (the picture before, perhaps a
# blank, its first frame) fills two pairs at most.
moves_within() {
  local k moved moving=0
  for ((k = 0; k < $2; k++)); do
    shot "$WORK/moved1.png"; sleep 0.5; shot "$WORK/moved2.png"
    moved=$(diff_pixels "$WORK/moved1.png" "$WORK/moved2.png" "$1")
    [ "${moved:-0}" -gt 100 ] && moving=$((moving + 1))
    [ $moving -ge 3 ] && return 0
  done
  echo "moved in $moving of $2 pairs" >&2
  return 1
}
# pixel FILE X Y: the colour there, RRGGBB
# shots_faults PREFIX FIRST LAST: of the 1280x800 shots PREFIX$j.png for j in FIRST..LAST-1, how
# many are blank (under 16 colours in the middle) and how many did not move from the shot before;
# prints "BLANK STILL" and names each fault.
shots_faults() {
  local blank=0 still=0 j colours moved
  for ((j = $2; j < $3; j++)); do
    colours=$(convert "$1$j.png" -crop 640x400+320+200 -format '%k' info:)
    [ "$colours" -lt 16 ] && { echo "shot $j is blank ($colours colours)" >&2; blank=$((blank + 1)); }
    moved=$(diff_pixels "$1$((j - 1)).png" "$1$j.png" 1280x800+0+0)
    [ "${moved:-0}" -lt 100 ] && { echo "shot $j did not move from shot $((j - 1))" >&2; still=$((still + 1)); }
  done
  echo "$blank $still"
}
pixel() { convert "$1" -alpha off -crop "1x1+$2+$3" -format '%[hex:p{0,0}]' info:; }
desktop_window() { xdotool search --name '^Glowpane desktop$' 2>/dev/null | head -1; }

# desk_activate_a: activates $WORK/A.glw (the default movie full screen) into $WORK/pages/A and
# checks that its movie moves on the desktop; sets pid and win (the window once the desktop
# started over in replay form). Fails when no program started.
desk_activate_a() {
  local i moving
  check "set-wallpaper A" "$APP_DIR/glowpane" set-wallpaper "$WORK/A.glw" "$WORK/pages/A"
  pid=$(desk_wait_pid 20) || { fail "no GlowDesk started"; return 1; }
  for ((i = 0; i < 100; i++)); do win=$(desktop_window); [ -n "$win" ] && break; sleep 0.2; done
  check "desktop window appears" test -n "$win"
  sleep 8  # WebEngine start-up and the movie's first frames
  shot "$WORK/a1.png"; sleep 0.7; shot "$WORK/a2.png"
  moving=$(diff_pixels "$WORK/a1.png" "$WORK/a2.png" 640x400+320+200)
  echo "moving pixels in the movie area: $moving"
  check "movie plays on the desktop" test "${moving:-0}" -gt 500
  desk_started_over "$pid" 60 && win=$(desktop_window)
}
# desk_started_over PID SECONDS: waits for the desktop PID to start over in replay form after its
# first activation: its program image was started anew (exec: its environment carries the
# hand-over), its bridge has gone and one desktop window is left (its id may be the old one again:
# the X server hands the new connection the same ids). False (and a note) when it never came.
desk_started_over() {
  local end=$((SECONDS + $2))
  while [ $SECONDS -lt $end ]; do
    if grep -qa GLOWPANE_DESKTOP_RESTART "/proc/$1/environ" 2>/dev/null && [ "$(desk_pids | wc -w)" = 1 ] &&
       [ "$(xdotool search --name '^Glowpane desktop$' 2>/dev/null | wc -l)" = 1 ]; then
      sleep 1; return 0
    fi
    sleep 0.5
  done
  echo "note: the desktop did not start over in replay form within $2 s" >&2
  return 1
}
# desk_gone TREE: true when none of those processes is left
desk_gone() { local p; for p in "$@"; do [ -d /proc/$p ] && return 1; done; return 0; }

# At a device pixel ratio of 2 on the 1280x800 screen, with the "sharp" test movie full screen on white:
# edges_white SHOT: every pixel of the outermost rows and columns is the page's white.
edges_white() {
  local crop
  for crop in 1280x1+0+0 1280x1+0+799 1x800+0+0 1x800+1279+0; do
    [ "$(convert "$1" -alpha off -crop $crop +repage -format '%k %[hex:p{0,0}]' info:)" = "1 FFFFFF" ] ||
      { echo "  edge $crop of $1 is not the page alone"; return 1; }
  done
}
# edge_strength PNG: the mean of the picture's Laplacian in grey, high where edges are crisp, lower
# where a picture drawn at logical pixels was enlarged (the sharpness checks compare the two).
edge_strength() { convert "$1" -colorspace gray -morphology Convolve Laplacian:0 -format '%[fx:mean]' info:; }

# hairlines_sharp SHOT NAME: the upright hairlines (logical 40..200 x 60..300) stand apart at device
# pixels: their edge strength against the same picture made at logical pixels and enlarged (bilinear).
hairlines_sharp() {
  local sharp blurred
  convert "$1" -crop 320x480+80+120 +repage "$WORK/lines.png"
  convert "$WORK/lines.png" -filter Box -resize 50% -filter Triangle -resize 200% "$WORK/lines-enlarged.png"
  sharp=$(edge_strength "$WORK/lines.png")
  blurred=$(edge_strength "$WORK/lines-enlarged.png")
  echo "$2: edge strength of the hairlines $sharp, enlarged from logical pixels $blurred"
  awk -v s="$sharp" -v b="$blurred" 'BEGIN { exit !(s > 0.2 && s > 3 * b) }'
}
