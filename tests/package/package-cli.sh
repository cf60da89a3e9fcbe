#!/usr/bin/env bash
# The `glowpane package` commands: output lines, content, exit codes.
set -uo pipefail
glowpane=$1
dir=$(mktemp -d "${TMPDIR:-/tmp}/glow-package-cli-XXXXXX")
trap 'rm -rf "$dir"' EXIT
failures=0
check() {  # check NAME EXPECTED ACTUAL
  if [[ "$2" != "$3" ]]; then
    echo "FAIL $1: expected [$2], got [$3]"
    failures=$((failures + 1))
  fi
}
status() { "$@" >/dev/null 2>&1; echo $?; }

head -c 1000 /dev/zero > "$dir/host"
seq 1 20000 > "$dir/text"
printf 'abc' > "$dir/small"
text_size=$(stat -c %s "$dir/text")

check "help" 0 "$(status "$glowpane" package --help)"
check "no subcommand" 2 "$(status "$glowpane" package)"
check "unknown subcommand" 2 "$(status "$glowpane" package frob "$dir/host")"
check "bad index" 2 "$(status "$glowpane" package read "$dir/host" one)"
check "unknown option" 2 "$(status "$glowpane" package append "$dir/host" "$dir/small" --fast)"
check "list missing file" 1 "$(status "$glowpane" package list "$dir/none")"
check "plain file lists nothing" "" "$("$glowpane" package list "$dir/host")"

check "append raw" "0 3 1000 0" "$("$glowpane" package append "$dir/host" "$dir/small")"
line=$("$glowpane" package append "$dir/host" "$dir/text" --compress)
check "append compressed" "1 1003 1" "$(cut -d' ' -f1,3,4 <<<"$line")"
stored=$(cut -d' ' -f2 <<<"$line")
(( stored > 0 && stored < text_size )) || { echo "FAIL compressed size $stored"; failures=$((failures + 1)); }
check "append missing source" 1 "$(status "$glowpane" package append "$dir/host" "$dir/none")"
check "list" "0 3 1000 0
1 $stored 1003 1
2 0 $((1003 + stored)) 0" "$("$glowpane" package list "$dir/host")"
check "file length" $((1000 + 3 + stored + 3 * 28 + 24)) "$(stat -c %s "$dir/host")"

check "read raw" abc "$("$glowpane" package read "$dir/host" 0)"
"$glowpane" package read "$dir/host" 1 > "$dir/back"
check "read compressed" 0 "$(status cmp "$dir/text" "$dir/back")"
check "read empty entry" 0 "$(status "$glowpane" package read "$dir/host" 2)"
check "read past the last entry" 1 "$(status "$glowpane" package read "$dir/host" 3)"

((failures == 0)) && echo "all package command checks passed"
exit $((failures > 0))
