#!/usr/bin/env bash
# The .glw type: update-mime-database accepts our package, and Qt's database then tells a project
# by its name and by its magic, and leaves other files alone.
# usage: mime-type.sh MIME_QUERY PACKAGE.xml
set -u
query=$1
package=$2
. "${BASH_SOURCE%/*}/../support/check-lib.sh"
scratch mime-test

mkdir -p "$work/share/mime/packages" "$work/home" "$work/files"
cp "$package" "$work/share/mime/packages/"
xmllint --noout "$package" || fail "the package is not well-formed XML"
if ! update-mime-database -V "$work/share/mime" >"$work/update.log" 2>&1 || grep -qi -e error -e warning "$work/update.log"; then
  fail "update-mime-database: $(cat "$work/update.log")"
fi
[[ -f $work/share/mime/application/x-glowpane.xml ]] || fail "no application/x-glowpane in the database"

# Fixtures: a project (magic and name), a project under another name (magic only), an empty
# .glw (name only), an upper-case name, and two files that are not projects.
cd "$work/files" || exit 1
printf 'GlowEd400\0\0\0\0' >Holiday.glw
cp Holiday.glw renamed-project
: >empty.glw
cp Holiday.glw SHOUT.GLW
printf 'GlowEd40' >nearly
printf 'hello\n' >notes.txt

# type_of FILE [DATA_DIRS]: the file's type in a database made of DATA_DIRS only (default: ours).
type_of() {
  HOME=$work/home XDG_DATA_HOME=$work/home/share XDG_DATA_DIRS=${2:-$work/share} "$query" "$1" | cut -f2
}
expect_type() { local got; got=$(type_of "$1"); [[ $got == "$2" ]] || fail "$1 is '$got', expected '$2'"; }
expect_other() { local got; got=$(type_of "$1"); [[ $got != "$2" ]] || fail "$1 is '$got'"; }
expect_type Holiday.glw application/x-glowpane
expect_type renamed-project application/x-glowpane
expect_type empty.glw application/x-glowpane
expect_type SHOUT.GLW application/x-glowpane
expect_other nearly application/x-glowpane
expect_other notes.txt application/x-glowpane

# Without our package the same project is unknown: the type really comes from it.
mkdir -p "$work/bare/mime"
got=$(type_of Holiday.glw "$work/bare")
[[ $got != application/x-glowpane ]] || fail "Holiday.glw resolves without the package"

finish "mime-type: all checks passed"
