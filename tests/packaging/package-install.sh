#!/usr/bin/env bash
# The Debian package from end to end, on this machine: cpack builds it from the finished build tree,
# apt-get installs it with its dependencies, the installed commands build an installer and a
# screensaver from a sample project, the screensaver taken out of that installer plays the movie
# under Xvfb, and apt-get removes the package without leaving files behind.
#
# It changes the machine, so it runs only as root and removes the package again whatever happens.
# Exit 77 (skipped): not root, no apt, the programs it needs are not built, or a glowpane package
# is installed already (it is left alone).
# usage: package-install.sh BUILD_DIR      (needs DISPLAY: run it under tests/xvfb-run.sh)
set -u
build=$(cd "$1" && pwd)
bin=$build/bin
skip() { echo "SKIP: $*"; exit 77; }

[[ $(id -u) -eq 0 ]] || skip "installing a package needs root"
command -v apt-get >/dev/null && command -v dpkg-query >/dev/null || skip "no apt-get"
for f in glowpane GlowInst.dat GlowSaver.dat Glowpane.swf GlowHelp.html; do
  [[ -e $bin/$f ]] || skip "$bin/$f is not built"
done
# The export commands are the heart of this test: a tool without them has nothing to show.
if "$bin/glowpane" build-installer 2>&1 | grep -q "not available"; then
  skip "this glowpane cannot build installers yet"
fi
if [[ $(dpkg-query -W -f='${Status}' glowpane 2>/dev/null) == *" installed" ]]; then
  skip "a glowpane package is installed already; remove it to run this test"
fi

work=$(mktemp -d /tmp/glow-deb-test.XXXXXX)
installed=0
saver_pid=""
installer_pid=""
editor_pid=""
. "${BASH_SOURCE%/*}/../support/check-lib.sh"
export DEBIAN_FRONTEND=noninteractive
# Recommended packages are left out: the test changes no more of the machine than it must.
apt_get() { apt-get -o DPkg::Lock::Timeout=600 -y --no-install-recommends "$@"; }

cleanup() {
  for pid in "$saver_pid" "$installer_pid" "$editor_pid"; do
    [[ -n $pid ]] && kill "$pid" 2>/dev/null
  done
  if ((installed)); then
    apt_get remove glowpane >"$work/remove.log" 2>&1 || cat "$work/remove.log"
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP  # a stopped run still removes the package

# ---- build the package from the build tree -----------------------------------------------------
echo "== cpack"
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  fail "cpack failed"
  exit 1
fi
deb=$(ls "$work"/deb/glowpane_*.deb 2>/dev/null | head -1)
[[ -f $deb ]] || { fail "no glowpane_*.deb in $work/deb"; exit 1; }
echo "built $(basename "$deb") ($(du -h "$deb" | cut -f1))"

depends=$(dpkg-deb -f "$deb" Depends)
for dep in libzip4 libqt6webenginecore6-bin libqt6webenginewidgets6 libqt6gui6; do
  [[ $depends == *"$dep"* ]] || fail "Depends lacks $dep: $depends"
done
contents=$(dpkg-deb -c "$deb")
for path in ./usr/lib/glowpane/glowpane ./usr/lib/glowpane/GlowInst.dat ./usr/lib/glowpane/GlowSaver.dat \
            ./usr/lib/glowpane/Glowpane.swf ./usr/lib/glowpane/GlowHelp.html ./usr/bin/glowpane \
            ./usr/share/applications/glowpane-glowed.desktop ./usr/share/mime/packages/glowpane.xml \
            ./usr/share/icons/hicolor/scalable/apps/glowpane.svg ./usr/share/man/man1/glowpane.1.gz \
            ./usr/share/man/man1/GlowEd.1.gz ./usr/share/man/man1/glowed.1.gz; do
  grep -q " $path\( \|$\)" <<<"$contents" || fail "the package lacks $path"
done
if [[ -e $bin/GlowEd ]]; then
  for path in ./usr/lib/glowpane/GlowEd ./usr/bin/glowed; do
    grep -q " $path\( \|$\)" <<<"$contents" || fail "the package lacks $path"
  done
fi

# ---- install ------------------------------------------------------------------------------------
echo "== apt-get install"
installed=1
if ! apt_get install "$deb" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  fail "apt-get install failed"
  exit 1
fi
[[ $(readlink -f /usr/bin/glowpane) == /usr/lib/glowpane/glowpane ]] || fail "/usr/bin/glowpane does not lead to /usr/lib/glowpane"
if [[ -e /usr/lib/glowpane/GlowEd ]]; then
  [[ $(readlink -f /usr/bin/glowed) == /usr/lib/glowpane/GlowEd ]] || fail "/usr/bin/glowed does not lead to /usr/lib/glowpane/GlowEd"
fi
desktop-file-validate /usr/share/applications/glowpane-glowed.desktop || fail "the installed desktop entry is refused"
mime_query=$build/tests/glow_mime_query
if [[ -x $mime_query ]]; then
  printf 'GlowEd400' >"$work/Probe.glw"
  got=$(HOME=$work XDG_DATA_HOME=$work/nothing XDG_DATA_DIRS=/usr/share "$mime_query" "$work/Probe.glw" | cut -f2)
  [[ $got == application/x-glowpane ]] || fail "after installation a .glw file is '$got'"
fi

# ---- use the installed commands as a user would, in a home of their own ---------------------------
echo "== installed glowpane"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
       XDG_CACHE_HOME=$work/home/.cache TMPDIR=$work/tmp
unset XDG_RUNTIME_DIR
mkdir -p "$HOME" "$TMPDIR"
cd "$work" || exit 1
run() { "$@" >"$work/out" 2>"$work/err" || { fail "'$*' exited $?: $(cat "$work/err")"; return 1; }; }
# wait_window NAME_PATTERN PID: true once a window whose name matches shows, within a minute.
wait_window() {
  for _ in $(seq 1 60); do
    sleep 1
    [[ -n $(xdotool search --name "$1" 2>/dev/null) ]] && return 0
    kill -0 "$2" 2>/dev/null || return 1
  done
  return 1
}
stop() { local -n pid=$1; kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; pid=""; }

run glowpane new Sample.glw
run glowpane info Sample.glw && grep -q '"movie-size": *"\?[1-9]' "$work/out" \
  || fail "the new project has no default movie: $(cat "$work/out")"
run glowpane build-installer Sample.glw Sample.run
[[ -x Sample.run ]] || fail "the installer is not executable"
run glowpane package list Sample.run
[[ $(wc -l <"$work/out") -eq 2 ]] || fail "the installer should carry the project and the screensaver: $(cat "$work/out")"
run glowpane build-screensaver Sample.glw Plain.scr
[[ -x Plain.scr ]] || fail "the screensaver is not executable"

# The screensaver template the installer carries, made into a screensaver and started full screen.
glowpane package read Sample.run 1 >InstallerSaver.dat || fail "cannot read the installer's template"
chmod 755 InstallerSaver.dat
run glowpane build-screensaver Sample.glw FromInstaller.scr --template InstallerSaver.dat

echo "== screensaver /s"
./FromInstaller.scr /s >"$work/saver.log" 2>&1 &
saver_pid=$!
bright=0
background=0
# The movie is there when its glowing logo lights a few per cent of the screen (about 3 %) and
# the project's dark blue background (0x770000, red in the low byte) still covers most of it;
# a black, white or background-only screen fails one of the two.
shows_movie() { awk -v b="$bright" -v g="$background" 'BEGIN { exit !(b > 0.01 && b < 0.5 && g > 0.3) }'; }
for _ in $(seq 1 60); do
  sleep 1
  kill -0 "$saver_pid" 2>/dev/null || break
  import -window root "$work/shot.png" 2>/dev/null || continue
  bright=$(convert "$work/shot.png" -colorspace Gray -threshold 70% -format '%[fx:mean]' info: 2>/dev/null || echo 0)
  background=$(convert "$work/shot.png" -fuzz 8% -fill black +opaque '#000077' -fill white -opaque '#000077' \
               -format '%[fx:mean]' info: 2>/dev/null || echo 0)
  shows_movie && break
done
shows_movie || fail "the screensaver shows no movie (bright $bright, background $background): $(tail -5 "$work/saver.log")"
echo "bright share $bright, background share $background"
stop saver_pid

# The installer starts: it unpacks its own package and shows its wizard.
echo "== installer"
./Sample.run >"$work/installer.log" 2>&1 &
installer_pid=$!
wait_window ' Setup$' "$installer_pid" || fail "the installer shows no wizard: $(tail -5 "$work/installer.log")"
stop installer_pid

# The installed editor starts from the PATH and finds its default movie beside itself.
if [[ -x /usr/bin/glowed ]]; then
  echo "== installed glowed"
  glowed >"$work/editor.log" 2>&1 &
  editor_pid=$!
  wait_window 'Glowpane' "$editor_pid" || fail "the installed editor shows no window: $(tail -5 "$work/editor.log")"
  # The preview of the new project carries the default movie from /usr/lib/glowpane, in the
  # editor's own scratch folder.
  preview="$TMPDIR/glowpane-$(id -u)/Glowpane/$editor_pid.*/Glowpane.swf"
  for _ in $(seq 1 20); do
    compgen -G "$preview" >/dev/null && break
    sleep 1
  done
  compgen -G "$preview" >/dev/null \
    || fail "the editor's preview has no movie: $(ls -R "$TMPDIR" 2>&1 | head -20)"
  stop editor_pid
fi

# ---- remove ---------------------------------------------------------------------------------------
echo "== apt-get remove"
cd / || exit 1
if apt_get remove glowpane >"$work/remove.log" 2>&1; then
  installed=0
else
  cat "$work/remove.log"
  fail "apt-get remove failed"
fi
[[ -z $(ls -A /usr/lib/glowpane 2>/dev/null) ]] || fail "files left in /usr/lib/glowpane: $(ls -A /usr/lib/glowpane)"
for path in /usr/bin/glowpane /usr/bin/glowed /usr/share/applications/glowpane-glowed.desktop \
            /usr/share/mime/packages/glowpane.xml /usr/share/icons/hicolor/scalable/apps/glowpane.svg \
            /usr/share/mime/application/x-glowpane.xml; do
  [[ ! -e $path && ! -L $path ]] || fail "$path is left after removal"
done

finish "package-install: all checks passed"
