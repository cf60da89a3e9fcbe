# Shared by the tool's test scripts: counted failures and checks of a command's output.
# Source it after setting up the work folder; end the script with `finish`.
. "${BASH_SOURCE%/*}/../support/check-lib.sh"
# expect CODE COMMAND...: runs the command, keeps stdout in out and stderr in err.
expect() {
  local want=$1; shift
  "$@" >out 2>err
  local rc=$?
  [[ $rc == "$want" ]] || fail "'$*' exited $rc, expected $want: $(cat err)"
}
has() { grep -qF -- "$2" "$1" || fail "$1 lacks '$2': $(head -c 400 "$1")"; }
same() { cmp -s "$1" "$2" || fail "$1 differs from $2: $(cmp "$1" "$2" 2>&1)"; }
