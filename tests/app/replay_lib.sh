# Shared by the replay tests: sourced with the titanshift binary and the source folder as
# $1 and $2. `replay LEVEL SCRIPT SECONDS` plays data/scripts/SCRIPT headless in that level
# of the gameplay scene into $work/log.txt and checks the run ends cleanly (exit 0, no error
# line, every event played); `no_warnings` fails the test on a warning line of that log;
# `fail TEXT` marks the test failed; end with `exit $failed`.
set -u
bin=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $1"; failed=1; }

replay() {
  "$bin" --headless --scene GamePlay --level "$1" --input "$src/data/scripts/$2" --seconds "$3" \
    --log "$work/log.txt" --data-dir "$work/data" >"$work/stdout" 2>"$work/stderr" || fail "the run exits 0"
  grep -q '^E ' "$work/log.txt" && { grep '^E ' "$work/log.txt" | head -5; fail "no error lines"; }
  grep -q 'event(s) not played' "$work/log.txt" && fail "every event of the script is played"
}

no_warnings() {
  grep -q '^W ' "$work/log.txt" && { grep '^W ' "$work/log.txt" | head -5; fail "no warning lines"; }
  return 0
}
