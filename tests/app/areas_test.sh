#!/usr/bin/env bash
# Replays data/scripts/areas.jsonl headless in level 3 of the gameplay scene (seeded, game
# time): the hero runs up to the street's enemy area, picks the gun on the weapon bar, aims
# (R) and fires while sweeping the view until the area's two waves are down, leaves the aim
# mode and walks behind the tornado to the crossing, whose area the tornado clears.
# Checks both areas call their second wave, the shooters die, both objectives complete and
# the level is won after the second.
# Usage: areas_test.sh TITANSHIFT SOURCE_DIR
. "$(dirname "$0")/replay_lib.sh" "$1" "$2"
replay 3 areas.jsonl 80
log=$work/log.txt
waves=$(grep -c '^I Spawned enemies\.\.\. [23]$' "$log")
[ "$waves" -eq 2 ] || fail "both areas call their second wave once (got $waves)"
deaths=$(grep -cxF 'I Dead' "$log")
[ "$deaths" -ge 5 ] || fail "the gun brings the street's shooters down (got $deaths deaths)"
grep -qE '^I Cross(Rifle|Gunner)[0-9]* \(CapsuleShape\) is Added$' "$log" || fail "the tornado catches the crossing's shooters"
grep -qE '^I (Crate|Barrel)[0-9]+ \(BoxShape\) is Added$' "$log" || fail "the tornado catches the crossing's props"
grep -qxF 'I C:3' "$log" || fail "level 3 is won"
[ "$(grep -n '^I Spawned enemies' "$log" | tail -1 | cut -d: -f1)" -lt "$(grep -n -xF 'I C:3' "$log" | head -1 | cut -d: -f1)" ] \
  || fail "the win comes after the crossing's wave"
grep -q '"Coins": [1-9]' "$work/data/SavedGame.json" || fail "the win's coins are saved"
exit $failed
