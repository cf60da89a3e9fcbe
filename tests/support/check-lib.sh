# check-lib.sh: what the test scripts share — counted failures and checks, a work folder of their
# own, the closing line. Source it near the top: . "${BASH_SOURCE%/*}/../support/check-lib.sh"
failures=0

# fail TEXT: one failed check; the script goes on.
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# check NAME COMMAND...: runs COMMAND and says PASS NAME, or counts a failure of NAME.
check() {
  local name=$1; shift
  if "$@"; then echo "PASS $name"; else fail "$name"; fi
}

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
