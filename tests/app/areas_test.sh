#!/usr/bin/env bash
# Replays data/scripts/areas.jsonl headless in level 3 of the gameplay scene (the fixed frame
# time and the default seed make every run the same): the hero runs up to the street's enemy
# area, picks the gun on the weapon bar, aims (R) and fires while sweeping the view and
# walking into the area, until both of its waves are down; leaves the aim mode and walks on
# up the street to the crossing's marker.
# Checks: the area calls its second wave once, the street's shooters die under the gun, the
# marker's objective comes only once the street is clear, and level 3 is won on the marker.
# Usage: areas_test.sh TITANSHIFT SOURCE_DIR
. "$(dirname "$0")/replay_lib.sh" "$1" "$2"
replay 3 areas.jsonl 80
log=$work/log.txt
no_warnings
waves=$(grep -cE '^I Spawned enemies\.\.\. [23]$' "$log")
[ "$waves" -eq 1 ] || fail "the area calls its second wave once (got $waves)"
# Three placed shooters and a second wave of two or three, all shot.
deaths=$(grep -cxF 'I Dead' "$log")
[ "$deaths" -ge 5 ] || fail "the gun brings the street's shooters down (got $deaths deaths)"
walk=$(grep -n '^I Objective 2 of 2: ' "$log" | head -1 | cut -d: -f1)
last_death=$(grep -n -xF 'I Dead' "$log" | tail -1 | cut -d: -f1)
[ -n "$walk" ] && [ -n "$last_death" ] && [ "$last_death" -lt "$walk" ] \
  || fail "the walk to the crossing comes once the street is clear"
# The win: on the crossing's marker, with its coins saved.
win=$(grep -n -xF 'I C:3' "$log" | head -1 | cut -d: -f1)
[ -n "$win" ] || fail "level 3 is won"
[ -n "$win" ] && [ -n "$walk" ] && [ "$walk" -lt "$win" ] || fail "the win comes on the crossing's marker"
grep -qE '^I Reward # 0-> (500|200) Coins$' "$log" || fail "the level's reward tier is credited"
grep -q '"Coins": [1-9]' "$work/data/SavedGame.json" || fail "the win's coins are saved"
exit $failed
