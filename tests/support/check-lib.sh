# check-lib.sh: what the test scripts share — counted failures, a work folder of their own, the
# closing line. Source it near the top: . "${BASH_SOURCE%/*}/../support/check-lib.sh"
failures=0

# fail TEXT: one failed check; the script goes on.
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# scratch NAME: a fresh folder in $work (below $TMPDIR, else /tmp), removed when the script ends.
scratch() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/glow-$1.XXXXXX") || exit 1
  trap 'rm -rf "$work"' EXIT
}

# finish TEXT: exits 1 with the count of failures, or 0 with TEXT.
finish() {
  if ((failures)); then
    echo "$failures failure(s)"
    exit 1
  fi
  echo "$1"
  exit 0
}
