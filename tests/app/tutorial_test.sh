#!/usr/bin/env bash
# Replays data/scripts/tutorial.jsonl headless in level 1 of the gameplay scene, the
# tutorial: the hero walks, looks round, jumps, punches, changes into its car and back, and
# walks into the ring by the tower. Checks the run ends cleanly, every step is taken once
# and in order (the change of form between steps 5 and 6), the last step reports the
# level's one objective and the level is won.
# Usage: tutorial_test.sh TITANSHIFT SOURCE_DIR
. "$(dirname "$0")/replay_lib.sh" "$1" "$2"
replay 1 tutorial.jsonl 24
log="$work/log.txt"
# The number of the first log line that reads exactly $1; 0 when there is none.
line() { local n; n=$(grep -n -xF "$1" "$log" | head -1 | cut -d: -f1); echo "${n:-0}"; }
prev=0
for n in 1 2 3 4 5 6 7; do
  text="I Tutorial step $n of 7 done"
  count=$(grep -cxF "$text" "$log")
  [ "$count" -eq 1 ] || { fail "step $n is taken once (got $count)"; continue; }
  at=$(line "$text")
  [ "$at" -gt "$prev" ] || fail "step $n comes after step $((n - 1))"
  prev=$at
done
car=$(line "I change: transformed form, Heroes/Ranger/Form on")
robot=$(line "I change: robot form, Heroes/Ranger/Robot on")
[ "$car" -gt 0 ] && [ "$robot" -gt 0 ] || fail "the hero changes into its car and back"
[ "$car" -gt "$(line 'I Tutorial step 5 of 7 done')" ] || fail "the car comes with step 5"
[ "$robot" -gt "$car" ] && [ "$robot" -lt "$(line 'I Tutorial step 7 of 7 done')" ] || fail "the robot is back before the last step"
[ "$(grep -cxF 'I Tutorial finished' "$log")" -eq 1 ] || fail "the tutorial finishes once"
won=$(line "I C:1")
[ "$won" -gt 0 ] && [ "$won" -gt "$(line 'I Tutorial finished')" ] || fail "level 1 is won after the tutorial finished"
grep -q '"Coins": 1000' "$work/data/SavedGame.json" || fail "the win's coins are saved"
grep -q '"Level": 2' "$work/data/SavedGame.json" || fail "level 2 is unlocked"
grep -E '^W .*(GameTutorial|TutorialInput|TutorialTrigger|AutoType|CountDown)' "$log" && fail "no warning from the tutorial, the intro or the recharge"
exit $failed
