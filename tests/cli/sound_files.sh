#!/usr/bin/env bash
# The tool on a disk that fills up, and builds killed half-way: each failure ends with exit 1
# and the system's reason, and the file that was there before stays byte-identical.
# usage: sound_files.sh GLOWPANE   (the tool in the application folder, templates beside it)
#
# The small disk is a tmpfs in a private mount namespace, so the test needs root; it re-runs
# itself inside the namespace and the mount goes with it.
set -u
if [[ ${GLOW_IN_NAMESPACE:-} != 1 ]]; then
  if [[ $(id -u) != 0 ]]; then
    echo "a private tmpfs needs root: skipped"
    exit 77
  fi
  exec env GLOW_IN_NAMESPACE=1 unshare --mount --propagation private bash "$0" "$@"
fi
G=$(realpath "$1")
work=$(mktemp -d /tmp/glow-sound-files.XXXXXX)
trap 'umount "$work/disk" 2>/dev/null; rm -rf "$work"' EXIT
. "$(dirname "$0")/cli-lib.sh"
cd "$work" || exit 1
export HOME="$work/home" TMPDIR="$work/tmp"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR DISPLAY WAYLAND_DISPLAY
mkdir -p home tmp disk
mount -t tmpfs -o size=80m tmpfs disk || { echo "cannot mount a tmpfs"; exit 1; }

# Fills the disk until only $1 KiB are left.
fill_to() {
  rm -f disk/filler
  local avail
  avail=$(df --output=avail -k disk | tail -1)
  dd if=/dev/zero of=disk/filler bs=1k count=$((avail - $1)) status=none 2>/dev/null
}
# Only the files named are on the disk: no temporary left behind by a failure.
only() {
  local found
  found=$(cd disk && ls -A | LC_ALL=C sort | tr '\n' ' ')
  [[ $found == "$* " ]] || fail "the disk holds: $found (expected: $*)"
}

{ printf 'CWS'; head -c 1999997 /dev/urandom; } >movie.swf  # a Flash signature, then noise
expect 0 "$G" new Holiday.glw
expect 0 "$G" set Holiday.glw movie=movie.swf caption="Happy holidays"

# A screensaver build on a full disk.
expect 0 "$G" build-screensaver Holiday.glw disk/Holiday.scr
cp disk/Holiday.scr before.scr
fill_to 1024
expect 1 "$G" build-screensaver Holiday.glw disk/Holiday.scr
has err "glowpane: cannot build disk/Holiday.scr: No space left on device"
same disk/Holiday.scr before.scr
only Holiday.scr filler

# An installer build on a full disk.
rm -f disk/filler disk/Holiday.scr
expect 0 "$G" build-installer Holiday.glw disk/Holiday.run
cp disk/Holiday.run before.run
fill_to 1024
expect 1 "$G" build-installer Holiday.glw disk/Holiday.run
has err "No space left on device"
same disk/Holiday.run before.run
only Holiday.run filler

# A project save on a full disk: the project file stays as it was.
rm -f disk/filler disk/Holiday.run
cp Holiday.glw disk/Holiday.glw
cp Holiday.glw before.glw
fill_to 512
{ printf 'CWS'; head -c 1499997 /dev/urandom; } >bigger.swf
expect 1 "$G" set disk/Holiday.glw movie=bigger.swf
has err "glowpane: cannot write 'disk/Holiday.glw' (the file is unchanged): No space left on device"
same disk/Holiday.glw before.glw
only Holiday.glw filler

# A package append on a full disk keeps every entry.
rm -f disk/filler disk/Holiday.glw
printf 'host program' >disk/pack
expect 0 "$G" package append disk/pack movie.swf
expect 0 "$G" package append disk/pack Holiday.glw
cp disk/pack before.pack
fill_to 256
expect 1 "$G" package append disk/pack bigger.swf
has err "No space left on device"
same disk/pack before.pack
expect 0 "$G" package list disk/pack
[[ $(wc -l <out) == 2 ]] || fail "entries after a failed append: $(cat out)"
rm -f disk/filler

# A build killed part way leaves the previous program; the next build replaces it whole.
expect 0 "$G" build-screensaver Holiday.glw disk/Killed.scr
cp disk/Killed.scr before-killed.scr
for delay in 0.02 0.05 0.1 0.2 0.4; do
  "$G" set Holiday.glw caption="caption $delay" 2>/dev/null
  "$G" build-screensaver Holiday.glw disk/Killed.scr &
  pid=$!
  sleep "$delay"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  if ! cmp -s disk/Killed.scr before-killed.scr; then
    # The build finished before the kill: then it must be whole, never a mix.
    "$G" package list disk/Killed.scr >out 2>&1 || fail "after a kill at ${delay}s: not a program: $(cat out)"
    [[ $(wc -l <out) == 1 ]] || fail "after a kill at ${delay}s: $(cat out)"
    cp disk/Killed.scr before-killed.scr
  fi
done
expect 0 "$G" package list disk/Killed.scr

finish "all full-disk and killed-build checks passed"
