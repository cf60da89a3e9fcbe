#!/usr/bin/env bash
# A built installer, a built screensaver and the live desktop on a machine without the Qt 6
# WebEngine runtime: each exits with the launcher's own status and names the command that
# installs the runtime for the distribution in /etc/os-release; the installer also shows it in a
# window, whose Install button runs the install through pkexec and then starts the installer
# (screenshots: OUT/runtime-missing.png, OUT/runtime-installed.png). The machine is made in a
# private mount namespace: an overlay whose whiteouts take the WebEngine libraries out of the
# library folder, and a file of our own over /etc/os-release. A machine where the library is
# there but of another build (a stub bound over it) is told apart: no install is offered for it.
# usage: runtime-missing.sh GLOWPANE OUT   (needs root for the namespace; exits 77 otherwise)
set -u
readonly kRuntimeMissing=69

# Inside the namespace: --inside OS_RELEASE COMMAND... hides the libraries, then runs the command;
# with GLOW_STUB set, that library is bound over the WebEngine widgets library instead.
if [[ "${1:-}" == --inside ]]; then
  release=$2; shift 2
  lib=$(ldconfig -p | awk '$1 == "libQt6WebEngineWidgets.so.6" { print $NF; exit }')
  if [[ -n "${GLOW_STUB:-}" ]]; then
    mount --bind "$GLOW_STUB" "$(readlink -f "$lib")" || exit 90
  else
    folder=$(dirname "$(readlink -f "$lib")")
    layer=$(mktemp -d "$TMPDIR/layer.XXXXXX") && mkdir "$layer/upper" "$layer/work" || exit 90
    for soname in libQt6WebEngineWidgets.so.6 libQt6WebEngineCore.so.6; do
      mknod "$layer/upper/$soname" c 0 0 || exit 90
    done
    mount -t overlay overlay -o "lowerdir=$folder,upperdir=$layer/upper,workdir=$layer/work" "$folder" || exit 90
    export GLOW_HIDDEN=$folder  # what a stand-in for pkexec unmounts to "install" the runtime
  fi
  mount --bind "$release" /etc/os-release || exit 91
  exec "$@"
fi

tool=$(realpath "$1")
out=$(realpath "$2")
app=$(dirname "$tool")
self=$(realpath "$0")
[[ $(id -u) == 0 ]] && unshare -m true 2>/dev/null || { echo "SKIP: needs root and unshare -m"; exit 77; }

work=$(mktemp -d /tmp/glow-launcher.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
       TMPDIR=$work/tmp XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$TMPDIR" && mkdir -m 0700 "$XDG_RUNTIME_DIR"
. "${BASH_SOURCE%/*}/../support/check-lib.sh"

"$tool" new Holiday.glw >/dev/null && "$tool" set Holiday.glw caption=Holiday installer-name=Holiday >/dev/null &&
  "$tool" build-installer Holiday.glw Holiday.run >/dev/null &&
  "$tool" build-screensaver Holiday.glw Holiday.scr >/dev/null || { echo "FAIL: cannot build the programs"; exit 1; }
mkdir -p "$XDG_DATA_HOME/glowpane" && cp "$app/GlowSaver.dat" "$XDG_DATA_HOME/glowpane/GlowDesk"
desk=$XDG_DATA_HOME/glowpane/GlowDesk

# os-release files of the distributions the launcher knows, and one it does not.
release() { printf '%s\n' "$2" >"$work/$1.os-release"; }
release debian 'PRETTY_NAME="Debian GNU/Linux 12 (bookworm)"
ID=debian'
release mint 'NAME="Linux Mint"
ID=linuxmint
ID_LIKE="ubuntu debian"'
release fedora 'NAME="Fedora Linux"
ID=fedora'
release arch 'NAME="Arch Linux"
ID=arch'
release suse 'NAME="openSUSE Tumbleweed"
ID="opensuse-tumbleweed"
ID_LIKE="opensuse suse"'
release other 'NAME="Other"
ID=other'

# run_missing RELEASE WANT PROGRAM ARGS...: the program in the namespace, without a display; it must
# exit with the launcher's status and print WANT on stderr.
run_missing() {
  local os=$1 want=$2; shift 2
  DISPLAY= WAYLAND_DISPLAY= unshare -m bash "$self" --inside "$work/$os.os-release" "$@" >stdout 2>stderr
  local rc=$?
  [[ $rc == "$kRuntimeMissing" ]] || fail "$* on $os exited $rc, expected $kRuntimeMissing: $(cat stderr)"
  grep -qF -- "$want" stderr || fail "$* on $os: stderr lacks '$want': $(cat stderr)"
  grep -qF -- "libQt6WebEngineWidgets.so.6" stderr || fail "$* on $os does not name the library: $(cat stderr)"
  [[ ! -s stdout ]] || fail "$* on $os wrote to stdout: $(cat stdout)"
}

debian='sudo apt install libqt6webenginewidgets6 libqt6webenginecore6-bin libqt6svg6 qt6-qpa-plugins'
# Every program says it in the same words, and names both hidden libraries.
run_missing debian "$debian" ./Holiday.run
grep -qF "libQt6WebEngineCore.so.6" stderr || fail "the installer names only one hidden library: $(cat stderr)"
run_missing debian "$debian" ./Holiday.scr /s
run_missing debian "$debian" ./Holiday.scr --root
run_missing debian "$debian" "$desk" --desktop
run_missing debian "$debian" "$app/GlowInst.dat"
# Each distribution its own command.
while read -r os want; do
  run_missing "$os" "$want" ./Holiday.run
done <<'CASES'
mint sudo apt install libqt6webenginewidgets6
fedora sudo dnf install qt6-qtwebengine qt6-qtsvg
arch sudo pacman -S --needed qt6-webengine qt6-svg
suse sudo zypper install libQt6WebEngineWidgets6 libQt6Svg6
other Install the packages of your distribution that provide libQt6WebEngineWidgets.so.6
CASES

# A program whose name is as long as a file name may be still starts (the memory file the launcher
# loads it from has a fixed name).
long=$(printf 'L%.0s' $(seq 251))
cp Holiday.scr "$long"
run_missing debian "$debian" "./$long" /s
grep -qF "no memory" stderr && fail "a 251-byte program name: $(cat stderr)"
rm -f "$long"

# The library is there but is not the one the program was built for: the loader's reason is told,
# and nothing is offered for installation (installing what is installed changes nothing).
printf 'int glow_stub;\n' >stub.c
cc -shared -fPIC -o stub.so -Wl,-soname,libQt6WebEngineWidgets.so.6 stub.c || fail "cannot build the stub library"
DISPLAY= WAYLAND_DISPLAY= GLOW_STUB=$work/stub.so unshare -m bash "$self" --inside "$work/debian.os-release" \
  ./Holiday.scr /s >stdout 2>stderr
rc=$?
[[ $rc == "$kRuntimeMissing" ]] || fail "with a stub library the saver exited $rc: $(cat stderr)"
grep -qF "installed but cannot be loaded" stderr && grep -qF "do not match this program: undefined symbol: _ZN14QWebEngineView" stderr ||
  fail "the stub library is not told apart with the loader's reason: $(cat stderr)"
grep -qF "is missing" stderr && fail "the stub library is called missing: $(cat stderr)"
grep -qF "sudo apt install" stderr && fail "an installed library is offered for installation: $(cat stderr)"

# The package is still read from the built file itself.
"$tool" package list Holiday.run | wc -l | grep -qx 2 || fail "the installer no longer lists two entries"

# find_window NAME [PID]: the id of a visible window by that name (a regular expression).
find_window() {
  local found
  for _ in $(seq 150); do
    found=$(xdotool search --onlyvisible ${2:+--pid "$2"} --name "$1" 2>/dev/null | head -1)
    [[ -n "$found" ]] && { echo "$found"; return 0; }
    sleep 0.1
  done
  return 1
}

# On a display the installer shows the message in a window. With pkexec and apt-get on the PATH it
# offers Install; this pkexec records what it was asked to run and fails, as a refused password does.
mkdir -p bin
printf '#!/bin/sh\necho "$@" >"%s/pkexec-args"\nexit 126\n' "$work" >bin/pkexec
printf '#!/bin/sh\nexit 0\n' >bin/apt-get
chmod 755 bin/pkexec bin/apt-get
PATH=$work/bin:$PATH unshare -m bash "$self" --inside "$work/debian.os-release" ./Holiday.run >stdout 2>stderr &
pid=$!
window=$(find_window '^Holiday\.run$')
if [[ -z "$window" ]]; then
  fail "no message window on screen: $(cat stderr)"
  kill "$pid" 2>/dev/null
else
  sleep 0.3
  mkdir -p "$out" && import -window root "$out/runtime-missing.png"
  # Return presses the default button, Install; the refused install leaves the window up, saying so.
  xdotool windowactivate --sync "$window" key Return 2>/dev/null || xdotool key --window "$window" Return
  for _ in $(seq 50); do [[ -s pkexec-args ]] && break; sleep 0.1; done
  grep -qx "apt-get install -y libqt6webenginewidgets6 libqt6webenginecore6-bin libqt6svg6 qt6-qpa-plugins" pkexec-args ||
    fail "Install ran: $(cat pkexec-args 2>/dev/null)"
  for _ in $(seq 50); do grep -qF "did not finish" stderr && break; sleep 0.1; done
  grep -qF "The installation did not finish." stderr || fail "no word of the failed install: $(cat stderr)"
  window=$(find_window '^Holiday\.run$')
  [[ -n "$window" ]] && xdotool windowactivate --sync "$window" key Escape 2>/dev/null
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { fail "the window did not close on Escape"; kill "$pid"; }
fi
wait "$pid"
rc=$?
[[ $rc == "$kRuntimeMissing" ]] || fail "the installer on a display exited $rc, expected $kRuntimeMissing"

# Install that succeeds (this pkexec lifts the namespace's hiding instead) starts the installer
# itself, also when the installer was started with SIGCHLD ignored (the launcher then once waited
# for the install forever).
printf '#!/bin/sh\necho "$@" >"%s/pkexec-args"\numount -l "$GLOW_HIDDEN"\nexit 0\n' "$work" >bin/pkexec
export QTWEBENGINE_DISABLE_SANDBOX=1
PATH=$work/bin:$PATH unshare -m bash "$self" --inside "$work/debian.os-release" \
  perl -e '$SIG{CHLD} = "IGNORE"; exec @ARGV' ./Holiday.run >stdout 2>stderr &
pid=$!
if window=$(find_window '^Holiday\.run$'); then
  xdotool windowactivate --sync "$window" key Return 2>/dev/null || xdotool key --window "$window" Return
  if find_window '^Holiday Setup$' "$pid" >/dev/null; then
    sleep 1 && import -window root "$out/runtime-installed.png"
  else
    fail "the installer did not start after the install: $(cat stderr)"
  fi
else
  fail "no message window for the install that succeeds: $(cat stderr)"
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

finish "PASS"
