#!/usr/bin/env bash
# The documents that ship: man pages format without warnings; the user's guide is well-formed,
# self-contained (the editor's browser fetches nothing from the network), its own links all lead
# somewhere, and the application folder of the build tree carries the current copy.
# usage: documents.sh SOURCE_DIR APP_DIR
set -u
src=$1
app=$2
. "${BASH_SOURCE%/*}/../support/check-lib.sh"

for page in "$src"/packaging/*.1; do
  warnings=$(LC_ALL=C.UTF-8 groff -man -ww -z "$page" 2>&1)
  [[ -z $warnings ]] || fail "$(basename "$page"): $warnings"
  grep -q '^\.SH NAME' "$page" || fail "$(basename "$page") has no NAME section"
done

help=$src/assets/help/GlowHelp.html
xmllint --noout "$help" || fail "GlowHelp.html is not well-formed"
# Nothing loaded from elsewhere: no remote or protocol-relative address, no external style or script.
if grep -n -i -E '(src|href)="(https?:)?//|url\((["'\'']?)(https?:)?//|@import|<link |<script|<iframe' "$help"; then
  fail "GlowHelp.html loads something from outside itself"
fi
# Every link inside the guide has its target.
ids=$(grep -o -E ' id="[^"]+"' "$help" | sed -E 's/ id="([^"]+)"/\1/' | sort)
dupes=$(uniq -d <<<"$ids")
[[ -z $dupes ]] || fail "ids used twice: $dupes"
while read -r target; do
  [[ -z $target ]] && continue
  grep -qx -- "$target" <<<"$ids" || fail "the link #$target leads nowhere"
done < <(grep -o -E 'href="#[^"]*"' "$help" | sed -E 's/href="#([^"]*)"/\1/' | sort -u)
cmp -s "$help" "$app/GlowHelp.html" || fail "$app/GlowHelp.html is not the current guide"

finish "documents: all checks passed"
