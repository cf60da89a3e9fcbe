#!/usr/bin/env bash
# The glowpane tool's new, info, set and page commands: results, messages and exit codes.
# usage: project_commands.sh GLOWPANE TEST_DATA_FOLDER
set -u
G=$1
DATA=$2
work=$(mktemp -d /tmp/glow-cli-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/cli-lib.sh"
cd "$work" || exit 1
# The tool reads the user's settings (the player addresses): a home of its own.
export HOME="$work/home" TMPDIR="$work"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR
mkdir -p "$HOME"



# new + set movie gives the new project's golden page (no default movie beside a test build is assumed).
expect 0 "$G" new Glowpane.glw
printf 'FWS\x04movie' >movie.swf
expect 0 "$G" set Glowpane.glw movie=movie.swf
expect 0 "$G" page Glowpane.glw
same out "$DATA/pages/new-project.htm"

# A bottom caption over a 30-pixel task bar, metrics from the options.
expect 0 "$G" set Glowpane.glw caption="Bottom line" text-position=1
expect 0 "$G" page Glowpane.glw --dpi 96 --screen-height 768 --work-area-height=738
same out "$DATA/pages/caption-bottom-taskbar.htm"
# Without options: no task bar, so the spacer is 0.
expect 0 "$G" page Glowpane.glw
has out '<tr><td height="0">'

# info: one key per field; text as JSON strings, line breaks stored as CR LF.
expect 0 "$G" set Glowpane.glw 'caption=100% "sure"
line two' background-colour=0x336699 position=10 custom=10%,5px,80%,300px font-face=Comic\ Sans\ MS \
  font-height=-13 font-weight=700 italic=1 underline=1 strike-out=1 installer-name=Party installer-info=More \
  installer-folder=/opt/party use-windows-folder=1 copyright='(c) Norvane' wallpaper-state=2 screensaver-state=1 \
  installer-info-set=1 text-colour=255
expect 0 "$G" info Glowpane.glw
for line in '"name": "Glowpane"' '"caption": "100% \"sure\"\r\nline two"' '"background-colour": "0x336699"' \
  '"position": 10' '"custom-left": "10%"' '"custom-height": "300px"' '"font-face": "Comic Sans MS"' \
  '"font-height": -13' '"font-weight": 700' '"italic": 1' '"underline": 1' '"strike-out": 1' \
  '"installer-name": "Party"' '"installer-info": "More"' '"installer-folder": "/opt/party"' \
  '"use-windows-folder": 1' '"copyright": "(c) Norvane"' '"wallpaper-state": 2' '"screensaver-state": 1' \
  '"installer-info-set": 1' '"text-colour": "0x0000FF"' '"movie-size": 9' '"text-position": 1'; do
  has out "$line"
done
[[ $(grep -c '": ' out) == 40 ]] || fail "info should print 40 keys, printed $(grep -c '": ' out)"

# Pictures: extension rule, and an extension longer than 9 characters is refused.
printf 'GIF89a' >sky.JPEG
printf 'GIF89a' >sky
printf 'GIF89a' >sky.123456789
expect 0 "$G" set Glowpane.glw background=sky.JPEG preview=sky
expect 0 "$G" info Glowpane.glw
has out '"background-extension": ".JPEG"'
has out '"preview-extension": ""'
has out '"preview-size": 6'

# Refused values: exit 1, a clear message, and the file is left as it was.
cp Glowpane.glw before.glw
printf 'just some notes\n' >notes.swf
cp notes.swf notes.png
while IFS= read -r pair; do
  expect 1 "$G" set Glowpane.glw caption=changed "$pair"
  has err "glowpane: "
  same Glowpane.glw before.glw
done <<'PAIRS'
position=11
position=-1
position=five
text-position=2
background-colour=0x1000000
text-colour=red
custom=1,2,3
custom=1,2,3,4,5
custom=1234567890,0,0,0
font-face=abcdefghijklmnopqrstuvwxyz012345
font-weight=1001
font-height=2147483648
italic=2
installer-name=aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
copyright=12345678901234567890123456789012345678901234567890
wallpaper-state=3
background=sky.123456789
movie=missing.swf
movie=notes.swf
background=notes.png
custom=0,0,abc,0
PAIRS
# A text file is no movie or picture, and abc no width: each says why.
expect 1 "$G" set Glowpane.glw movie=notes.swf
has err "cannot load 'notes.swf': not a Flash movie"
expect 1 "$G" set Glowpane.glw background=notes.png
has err "not a GIF, JPEG, PNG or BMP picture"
expect 1 "$G" set Glowpane.glw custom=0,0,abc,0
has err "'abc' is not a length"
expect 1 "$G" set Glowpane.glw background=sky.123456789
has err "longer than 9 characters"
expect 1 "$G" set Glowpane.glw font-weight=1001
has err "font-weight"
# The boundaries themselves fit.
expect 0 "$G" set Glowpane.glw copyright=1234567890123456789012345678901234567890123456789 \
  font-face=abcdefghijklmnopqrstuvwxyz01234 custom=123456789,0,0,0

# An empty movie file is refused and the old movie stays.
: >empty.swf
expect 1 "$G" set Glowpane.glw movie=empty.swf
expect 0 "$G" info Glowpane.glw
has out '"movie-size": 9'
expect 0 "$G" set Glowpane.glw movie=
expect 0 "$G" info Glowpane.glw
has out '"movie-size": 0'

# Failures and usage errors.
expect 1 "$G" info missing.glw
has err "glowpane: cannot load 'missing.glw'"
printf 'not a project' >junk.glw
expect 1 "$G" page junk.glw
has err "not a Glowpane project file"
expect 1 "$G" new no-such-folder/x.glw
expect 2 "$G" set Glowpane.glw unknown=1
expect 2 "$G" set Glowpane.glw novalue
expect 2 "$G" set Glowpane.glw
expect 2 "$G" info
expect 2 "$G" new
expect 2 "$G" page Glowpane.glw --dpi 0
expect 2 "$G" page Glowpane.glw --screen-height 100 --work-area-height 200
expect 2 "$G" page Glowpane.glw --bogus
for cmd in new info set page; do
  expect 0 "$G" "$cmd" --help
  has out "usage: glowpane $cmd"
done

finish "all project command checks passed"
