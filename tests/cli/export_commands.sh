#!/usr/bin/env bash
# The glowpane tool's export, set-wallpaper, build-screensaver, install-screensaver,
# build-installer, desktop and deactivate-screensaver commands: files written, desktop activation
# and its undoing, exit codes and messages.
# usage: export_commands.sh GLOWPANE
#
# The tool runs as a copy in a fake application folder whose templates are a small shell
# script (bytes appended to it are never read), so built programs start and say so.
set -u
tool=$(realpath "$1")
work=$(mktemp -d /tmp/glow-cli-export.XXXXXX)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/cli-lib.sh"
cd "$work" || exit 1

export HOME="$work/home" TMPDIR="$work/tmp"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME" "$TMPDIR" app bin
cp "$tool" app/glowpane
G="$work/app/glowpane"
printf '#!/bin/sh\necho "$(basename "$0") $*" >>"$HOME/started"\nexit 0\n' >app/GlowSaver.dat
cp app/GlowSaver.dat app/GlowInst.dat
chmod 755 app/GlowSaver.dat app/GlowInst.dat
# A stand-in for the screensaver settings program, found through PATH.
printf '#!/bin/sh\necho "xscreensaver-settings $*" >>"$HOME/started"\n' >bin/xscreensaver-settings
chmod 755 bin/xscreensaver-settings
export PATH="$work/bin:$PATH"

files() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' '); }
# Waits for a line in ~/started (programs are started without waiting for them).
started() {
  for _ in $(seq 100); do grep -qF -- "$1" "$HOME/started" 2>/dev/null && return 0; sleep 0.05; done
  fail "never started: $1 ($(cat "$HOME/started" 2>/dev/null))"
}

# A project with movie, background and preview.
printf 'FWS\x04movie' >movie.swf
printf '\xFF\xD8\xFFJFIF' >back.jpg
printf 'GIF89a' >prev.gif
expect 0 "$G" new Party.glw
expect 0 "$G" set Party.glw movie=movie.swf background=back.jpg preview=prev.gif installer-name="Party Time"
cp Party.glw original.glw

# export: exactly the four files, named as the page names them.
mkdir exported
expect 0 "$G" export Party.glw exported
[[ $(files exported) == "Party-Preview.gif Party.htm Party.jpg Party.swf " ]] || fail "export wrote: $(files exported)"
has exported/Party.htm '"Party.swf"'
has exported/Party.htm 'src="Party.jpg"'
has exported/Party.htm 'src="Party-Preview.gif"'
same exported/Party.swf movie.swf
mkdir named
expect 0 "$G" export Party.glw named "My Desk"
[[ $(files named) == "My Desk-Preview.gif My Desk.htm My Desk.jpg My Desk.swf " ]] || fail "export NAME wrote: $(files named)"
mkdir -p deep/a
for name in ../evil .. . a/b ""; do
  expect 1 "$G" export Party.glw deep/a "$name"
  has err "glowpane: "
done
[[ -z $(files deep) ]] || fail "hostile names wrote: $(files deep)"
expect 1 "$G" export Party.glw missing-folder
has err "glowpane: cannot export into 'missing-folder': no such folder"
expect 1 "$G" export missing.glw exported
has err "glowpane: cannot load 'missing.glw': No such file or directory"

# set-wallpaper: the default place, then a relative path made absolute for the desktop.
expect 0 "$G" set-wallpaper Party.glw
page="$HOME/.local/share/glowpane/Web/Wallpaper/Glowpane.htm"
[[ -f $page ]] || fail "no default wallpaper page"
has "$HOME/.config/autostart/glowpane-desktop.desktop" "--desktop"
has "$HOME/.config/Norvane/Glowpane.conf" "Glowpane.htm"
[[ -x $HOME/.local/share/glowpane/GlowDesk ]] || fail "GlowDesk not in place"
started "GlowDesk --desktop $page"
mkdir inst
expect 0 "$G" set-wallpaper Party.glw "inst/My Desk"
[[ -f "inst/My Desk.htm" && -f "inst/My Desk.swf" ]] || fail "set-wallpaper PATH wrote: $(files inst)"
started "GlowDesk --desktop $work/inst/My Desk.htm"
expect 1 "$G" set-wallpaper Party.glw inst/..
expect 1 "$G" set-wallpaper Party.glw nowhere/Desk
has err "no such folder"

# build-screensaver: the template's bytes, one compressed entry, a program that starts.
expect 0 "$G" build-screensaver Party.glw Party.scr
[[ $(stat -c %a Party.scr) == 755 ]] || fail "screensaver mode $(stat -c %a Party.scr)"
cmp -s -n "$(stat -c %s app/GlowSaver.dat)" app/GlowSaver.dat Party.scr || fail "screensaver does not start with the template"
expect 0 "$G" package list Party.scr
[[ $(wc -l <out) == 1 && $(cut -d' ' -f4 out) == 1 ]] || fail "screensaver package: $(cat out)"
"$G" package read Party.scr 0 >expanded.glw
expect 0 "$G" info expanded.glw
has out '"name": "GlowSS"'
./Party.scr -s
started "Party.scr -s"
printf '#!/bin/sh\nexit 0\n' >other.dat
expect 0 "$G" build-screensaver Party.glw Other.scr --template other.dat
cmp -s -n "$(stat -c %s other.dat)" other.dat Other.scr || fail "--template not used"
expect 1 "$G" build-screensaver Party.glw X.scr --template missing.dat
has err "glowpane: cannot build X.scr: cannot read the program template: No such file or directory"
[[ ! -e X.scr ]] || fail "a target was created without a template"
expect 1 "$G" build-screensaver Party.glw nowhere/X.scr
has err "glowpane: cannot build nowhere/X.scr: No such file or directory"
expect 2 "$G" build-screensaver Party.glw
expect 2 "$G" build-screensaver Party.glw X.scr --template

# install-screensaver: the default file in the system folder, registered with XScreenSaver; a
# stand-in daemon answers, so XScreenSaver is in charge and its settings open.
printf '#!/bin/sh\n[ "$1" = -version ] && echo "XScreenSaver 6.06"\n' >bin/xscreensaver-command
chmod 755 bin/xscreensaver-command
printf 'mode:\t\trandom\nselected:\t2\nprograms:\t\\\n\t\tmaze -root \\n\\\n\t\tqix -root\n' >"$HOME/.xscreensaver"
cp "$HOME/.xscreensaver" xscreensaver.before
expect 0 "$G" install-screensaver Party.glw
saver="$HOME/.local/share/glowpane/system/Glowpane.scr"
[[ -x $saver ]] || fail "no default screensaver"
has "$HOME/.xscreensaver" "$saver"
has "$HOME/.xscreensaver" "mode:"
started "xscreensaver-settings"
expect 0 "$G" install-screensaver Party.glw Mine.scr --template=other.dat
has "$HOME/.xscreensaver" "$work/Mine.scr"
[[ $(grep -c "Mine.scr" "$HOME/.xscreensaver") == 1 ]] || fail "entry not unique"
# deactivate-screensaver: the file as it was before the first install, byte for byte.
expect 0 "$G" deactivate-screensaver
same "$HOME/.xscreensaver" xscreensaver.before
expect 0 "$G" deactivate-screensaver
expect 2 "$G" deactivate-screensaver extra

# desktop: no desktop runs here (no display); disable takes away what set-wallpaper put in place.
[[ -f $HOME/.config/autostart/glowpane-desktop.desktop ]] || fail "no autostart entry to disable"
has "$HOME/.local/share/applications/glowpane-desktop.desktop" "Actions=Pause;Resume;Stop;"
expect 0 "$G" desktop status
has out "running: no"
expect 1 "$G" desktop pause
has err "glowpane: cannot pause the desktop: no desktop is running"
expect 0 "$G" desktop stop
expect 0 "$G" desktop disable
[[ ! -e $HOME/.config/autostart/glowpane-desktop.desktop ]] || fail "autostart entry left after disable"
[[ ! -e $HOME/.local/share/applications/glowpane-desktop.desktop ]] || fail "menu entry left after disable"
# uninstall: what a record names goes after the question, nothing else.
mkdir -p "$HOME/.local/share/glowpane/Installed" gift
echo ours >gift/Gift.htm; echo mine >gift/Gift.txt
printf 'file %s\nfolder %s\n' "$work/gift/Gift.htm" "$work/gift" >"$HOME/.local/share/glowpane/Installed/Gift.list"
echo n | "$G" uninstall Gift >out 2>err || fail "uninstall answered no: $(cat err)"
has out "$work/gift/Gift.htm"
[[ -f gift/Gift.htm ]] || fail "uninstall removed a file without a yes"
echo y | "$G" uninstall Gift >out 2>err || fail "uninstall answered yes: $(cat err)"
[[ ! -e gift/Gift.htm && -f gift/Gift.txt ]] || fail "uninstall: $(files gift)"
[[ ! -e $HOME/.local/share/glowpane/Installed/Gift.list ]] || fail "uninstall left its record"
expect 1 "$G" uninstall Gift --yes
has err "glowpane: cannot remove 'Gift': nothing is recorded as installed by it"
expect 2 "$G" uninstall
expect 2 "$G" uninstall Gift --now
expect 2 "$G" desktop
expect 2 "$G" desktop sleep
expect 2 "$G" desktop pause now

# build-installer: two entries, the project and the screensaver template.
expect 0 "$G" build-installer Party.glw Party.run
[[ $(stat -c %a Party.run) == 755 ]] || fail "installer mode"
expect 0 "$G" package list Party.run
[[ $(wc -l <out) == 2 ]] || fail "installer package: $(cat out)"
"$G" package read Party.run 1 >saver.dat
same saver.dat app/GlowSaver.dat
"$G" package read Party.run 0 >inst.glw
expect 0 "$G" info inst.glw
has out '"installer-name": "Party Time"'
./Party.run
started "Party.run"
cp Party.glw Evil.glw
expect 0 "$G" set Evil.glw installer-name=../../evil
expect 1 "$G" build-installer Evil.glw Evil.run
has err "not a file name"
expect 0 "$G" set Evil.glw installer-name=.profile
expect 1 "$G" build-installer Evil.glw Evil.run
has err "starts with a dot"
# A line break in a name would forge lines in the records it is written into: refused.
expect 0 "$G" set Evil.glw installer-name=$'Nice\nscreensaver\nx'
expect 1 "$G" build-installer Evil.glw Evil.run
has err "not a file name"
mkdir -p nl
expect 1 "$G" export Party.glw nl $'Nice\nscreensaver'
has err "control character"
[[ -z $(ls nl) ]] || fail "a name with a line break exported files"
[[ ! -e Evil.run ]] || fail "an installer with a hostile name was built"

# A record named like a dotfile, with a background picture without extension, would export
# the dotfile itself: refused before anything is written.
mkdir dotted
printf '\xFF\xD8\xFFJFIF' >noextension
expect 0 "$G" new .profile.glw
expect 0 "$G" set .profile.glw background=noextension
expect 1 "$G" export .profile.glw dotted
has err "glowpane: cannot export '.profile' into 'dotted': the name starts with a dot"
expect 1 "$G" export Party.glw dotted .bashrc
has err "starts with a dot"
expect 1 "$G" set-wallpaper Party.glw dotted/.bashrc
has err "starts with a dot"
[[ -z $(ls -A dotted) ]] || fail "a hidden name wrote: $(ls -A dotted)"

# Files planted as links at the export's names are replaced, never written through.
mkdir planted victims
for name in Party.swf Party.jpg Party-Preview.gif Party.htm; do
  printf 'keep me' >"victims/$name"
  ln -s "$work/victims/$name" "planted/$name"
done
expect 0 "$G" export Party.glw planted
for name in Party.swf Party.jpg Party-Preview.gif Party.htm; do
  [[ $(cat "victims/$name") == "keep me" ]] || fail "written through a link: $name"
  [[ ! -L "planted/$name" ]] || fail "still a link: $name"
done

# The project file given is never written back, whatever the commands renamed in memory:
# original.glw was taken before the first export command above.
same Party.glw original.glw
[[ -z $(ls "$TMPDIR"/glowpane-*/Glowpane/ 2>/dev/null) ]] || fail "temporary project file left"

# Help and usage for each command.
for cmd in export set-wallpaper build-screensaver install-screensaver build-installer desktop deactivate-screensaver uninstall; do
  expect 0 "$G" "$cmd" --help
  has out "usage: glowpane $cmd"
  [[ $cmd == deactivate-screensaver ]] && continue  # it takes no arguments
  expect 2 "$G" "$cmd"
  has err "usage: glowpane $cmd"
done
expect 2 "$G" export Party.glw exported Name extra
expect 2 "$G" build-installer Party.glw A.run --template x

finish "all export command checks passed"
