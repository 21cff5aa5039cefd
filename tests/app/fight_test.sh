#!/usr/bin/env bash
# Replays data/scripts/fight.jsonl headless in level 6 of the gameplay scene: the hero walks
# up the street to the three brawlers, holds the attack button, lets go of it for a special
# (the graph takes a special from its resting state only) and holds it again while the special
# plays, so that the special's blow lands. Checks the run ends cleanly, every brawler dies
# once, the special deals its own damage, and each death counts as an objective: the third
# one brings the level's next part, the walk up to the square (the giant's part follows).
# Usage: fight_test.sh TITANSHIFT SOURCE_DIR
. "$(dirname "$0")/replay_lib.sh" "$1" "$2"
replay 6 fight.jsonl 42
# The three brawlers wake up, and each one dies exactly once.
[ "$(grep -cxF 'I Rampage' "$work/log.txt")" -ge 3 ] || fail "the three brawlers start their rounds"
deaths=$(grep -cxF 'I Dead' "$work/log.txt")
[ "$deaths" -eq 3 ] || fail "each of the three brawlers dies once (got $deaths deaths)"
# The hero's blows land: its damage lines come before the first death.
grep -qE '^I Damage(20|25|40)$' "$work/log.txt" || fail "the hero's blows deal their damage"
# The special lands with its own damage (the ranger's specials deal 45, 55 or 60).
grep -qE '^I Special Damage(45|55|60)$' "$work/log.txt" || fail "the special attack lands its special damage"
# Each death moves the level on by one objective; the third one to the square.
for n in 2 3 4; do
  grep -qE "^I Objective $n of 8: " "$work/log.txt" || fail "a brawler's death brings objective $n"
done
[ "$(grep -n -xF 'I Dead' "$work/log.txt" | tail -1 | cut -d: -f1)" -lt \
  "$(grep -n -xF 'I Objective 4 of 8: Walk up to the square' "$work/log.txt" | head -1 | cut -d: -f1)" ] ||
  fail "the walk to the square comes after the last death"
grep -q '^I Objective 5 ' "$work/log.txt" && fail "nothing but the brawl is done"
exit $failed
