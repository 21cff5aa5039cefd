#!/usr/bin/env bash
# The determinism check: level 5 (the tornado) played from data/scripts/tornado.jsonl with
# seed 1, twice, each from a fresh data directory. Both runs must end with the same state hash, and that
# hash must be the pinned one below, in every build (normal, sanitized and Release).
# Usage: hash_test.sh TITANSHIFT SOURCE_DIR
#
# When the game changes on purpose (a scene, a template, a component's fields, the
# script), the pinned hash changes with it: run
#   titanshift --headless --scene GamePlay --level 5 --input data/scripts/tornado.jsonl \
#     --seconds 62 --seed 1 --hash --data-dir "$(mktemp -d)"
# and put the hash it prints here. A hash that changes with no change of the game is a
# determinism fault: TITANSHIFT_HASH_FRAMES=types on both runs shows where they part.
pinned=7eaf0babc8a6b24f
. "$(dirname "$0")/replay_lib.sh" "$1" "$2"

run() {  # run NAME [ENV...]: one run into $work/NAME.*
  local name=$1
  shift
  env "$@" "$bin" --headless --scene GamePlay --level 5 --input "$src/data/scripts/tornado.jsonl" --seconds 62 \
    --seed 1 --hash --log "$work/$name.log" --data-dir "$work/$name.data" >"$work/$name.out" 2>"$work/$name.err" ||
    fail "run $name exits 0"
  grep -q '^E ' "$work/$name.log" && { grep '^E ' "$work/$name.log" | head -5; fail "no error lines in run $name"; }
}

run first
run second
a=$(cat "$work/first.out")
b=$(cat "$work/second.out")
[[ "$a" =~ ^HASH\ [0-9a-f]{16}$ ]] || fail "the run prints one line \"HASH <16 hex digits>\" on stdout, not \"$a\""
grep -qxF "I $a" "$work/first.log" || fail "the hash line is in the log too"
grep -qxF 'I C:5' "$work/first.log" || fail "the hashed run wins level 5"
if [ "$a" != "$b" ]; then
  fail "the same seed and script give the same hash ($a, then $b)"
  run first_frames TITANSHIFT_HASH_FRAMES=types
  run second_frames TITANSHIFT_HASH_FRAMES=types
  diff <(grep '^I HASH frame' "$work/first_frames.log") <(grep '^I HASH frame' "$work/second_frames.log") | head -20
fi
[ "$a" = "HASH $pinned" ] || fail "the state hash is the pinned $pinned, not \"${a#HASH }\" (see the head of this script)"
exit $failed
