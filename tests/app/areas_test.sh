#!/usr/bin/env bash
# Replays data/scripts/areas.jsonl headless in level 3 of the gameplay scene (the fixed frame
# time and the default seed make every run the same): the hero runs up to the street's enemy
# area, picks the gun on the weapon bar, aims (R) and fires while sweeping the view and
# walking into the area, until both of its waves are down; leaves the aim mode and walks
# behind the tornado to the crossing, whose shooters the tornado takes.
# Checks: each area calls its second wave once, the street's shooters die under the gun, the
# tornado catches the crossing's shooters and props, and level 3 is won after the crossing.
# The crossing's area only exists once the first objective is done (it is the second
# objective's marker), so its wave coming at all says the street's report came first.
# Usage: areas_test.sh TITANSHIFT SOURCE_DIR
. "$(dirname "$0")/replay_lib.sh" "$1" "$2"
replay 3 areas.jsonl 80
log=$work/log.txt
grep -q '^W ' "$log" && { grep '^W ' "$log" | head -5; fail "no warning lines"; }
waves=$(grep -cE '^I Spawned enemies\.\.\. [23]$' "$log")
[ "$waves" -eq 2 ] || fail "both areas call their second wave once (got $waves)"
# The street: three placed shooters and a second wave of two or three, all shot.
deaths=$(grep -cxF 'I Dead' "$log")
[ "$deaths" -ge 5 ] || fail "the gun brings the street's shooters down (got $deaths deaths)"
first_cross=$(grep -n '^I Spawned enemies' "$log" | sed -n 2p | cut -d: -f1)
last_death=$(grep -n -xF 'I Dead' "$log" | tail -1 | cut -d: -f1)
[ -n "$first_cross" ] && [ -n "$last_death" ] && [ "$last_death" -lt "$first_cross" ] \
  || fail "the street is cleared by the gun before the crossing's wave"
# The crossing: the tornado takes its shooters and lifts its props.
grep -qE '^I Cross(Rifle[12]|Gunner) \(CapsuleShape\) is Added$' "$log" || fail "the tornado catches the crossing's shooters"
grep -qE '^I (Crate|Barrel)[0-9]+ \(BoxShape\) is Added$' "$log" || fail "the tornado catches the crossing's props"
# The win: after the crossing's wave, with its coins saved.
win=$(grep -n -xF 'I C:3' "$log" | head -1 | cut -d: -f1)
[ -n "$win" ] || fail "level 3 is won"
[ -n "$win" ] && [ -n "$first_cross" ] && [ "$first_cross" -lt "$win" ] || fail "the win comes after the crossing's wave"
grep -qE '^I Reward # 0-> (500|200) Coins$' "$log" || fail "the level's reward tier is credited"
grep -q '"Coins": [1-9]' "$work/data/SavedGame.json" || fail "the win's coins are saved"
exit $failed
