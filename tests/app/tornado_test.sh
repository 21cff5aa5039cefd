#!/usr/bin/env bash
# Replays data/scripts/tornado.jsonl headless in level 5 of the gameplay scene: the hero walks
# up the street behind the tornado (the stick walks both), stops in the crossing while the
# tornado takes its shooters, crates and barrels, then walks on up the street to the taxi
# rank's marker.
# Checks: the crossing's area calls its second wave once, the tornado catches the crossing's
# shooters and props, the walk's objective comes once the crossing is clear, and level 5 is
# won on the marker with its coins saved.
# Usage: tornado_test.sh TITANSHIFT SOURCE_DIR
. "$(dirname "$0")/replay_lib.sh" "$1" "$2"
replay 5 tornado.jsonl 62
log=$work/log.txt
no_warnings
waves=$(grep -cE '^I Spawned enemies\.\.\. [23]$' "$log")
[ "$waves" -eq 1 ] || fail "the crossing calls its second wave once (got $waves)"
grep -qE '^I Cross(Rifle[12]|Gunner) \(CapsuleShape\) is Added$' "$log" || fail "the tornado catches the crossing's shooters"
grep -qE '^I (Crate|Barrel)[0-9]+ \(BoxShape\) is Added$' "$log" || fail "the tornado catches the crossing's props"
walk=$(grep -n '^I Objective 2 of 2: ' "$log" | head -1 | cut -d: -f1)
wave=$(grep -n '^I Spawned enemies' "$log" | head -1 | cut -d: -f1)
[ -n "$walk" ] && [ -n "$wave" ] && [ "$wave" -lt "$walk" ] || fail "the walk on comes after the crossing's wave"
win=$(grep -n -xF 'I C:5' "$log" | head -1 | cut -d: -f1)
[ -n "$win" ] || fail "level 5 is won"
[ -n "$win" ] && [ -n "$walk" ] && [ "$walk" -lt "$win" ] || fail "the win comes on the taxi rank's marker"
grep -qE '^I Reward # 0-> (600|250) Coins$' "$log" || fail "the level's reward tier is credited"
grep -q '"Coins": [1-9]' "$work/data/SavedGame.json" || fail "the win's coins are saved"
exit $failed
