#!/usr/bin/env bash
# Starts the main program from the build tree: the editor when it exists, else the tool on a sample project.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bin
if [[ -x $bin/GlowEd ]]; then
  exec "$bin/GlowEd" "$@"
fi
sample=$(mktemp -d)/Sample.glw
"$bin/glowpane" new "$sample"
"$bin/glowpane" info "$sample"
