#!/usr/bin/env bash
# Writes the small seed corpora of the package fuzzers with the glowpane tool and Info-ZIP zip.
# usage: fuzz/package/make-corpus.sh build/bin/glowpane
set -euo pipefail
glowpane=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '\177ELF host bytes of a small program' > host
printf 'GlowEd400 project bytes' > project
seq 1 200 > selfexe.se

cp host "$here/corpus/read/plain"
cp host two && "$glowpane" package append two project >/dev/null && "$glowpane" package append two selfexe.se >/dev/null
cp two "$here/corpus/read/two-raw"
cp host packed && "$glowpane" package append packed selfexe.se --compress >/dev/null
"$glowpane" package append packed missing >/dev/null 2>&1 || true
cp packed "$here/corpus/read/compressed-and-empty"

zip -q -j "$here/corpus/expand/zip-deflated.zip" selfexe.se
zip -q -0 -j "$here/corpus/expand/zip-stored.zip" selfexe.se
zip -q - selfexe.se | cat > "$here/corpus/expand/zip-streamed.zip"
size=$("$glowpane" package list packed | head -n 1 | cut -d" " -f2)
tail -c +"$(( $(stat -c %s host) + 1 ))" packed | head -c "$size" > "$here/corpus/expand/ours.zip"
