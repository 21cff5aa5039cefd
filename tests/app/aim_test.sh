#!/usr/bin/env bash
# Replays data/scripts/aim.jsonl headless in level 6 of the gameplay scene: the hero picks the
# gun on the weapon bar, presses "Aim" (the aim-mode button's shortcut), turns the aim a little
# to the left, walks up the street firing at the brawlers, and leaves the aim mode with R.
# Checks the run ends cleanly, the gun fires on every held frame and kills a brawler, and the
# scene needs nothing its graphs lack (no warning line).
# Usage: aim_test.sh TITANSHIFT SOURCE_DIR
. "$(dirname "$0")/replay_lib.sh" "$1" "$2"
replay 6 aim.jsonl 9
grep -q '^W ' "$work/log.txt" && { grep '^W ' "$work/log.txt" | head -5; fail "no warning lines"; }
# Four seconds of fire at one damage line a frame.
shots=$(grep -cxF 'I Damage30' "$work/log.txt")
[ "$shots" -ge 190 ] || fail "the gun deals its damage on every frame the button is held (got $shots lines)"
# The aim ray finds a brawler: gunfire kills it, and its death counts as an objective.
grep -qxF 'I Dead' "$work/log.txt" || fail "a brawler dies under the gun"
exit $failed
