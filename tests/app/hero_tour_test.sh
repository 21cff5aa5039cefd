#!/usr/bin/env bash
# Replays data/scripts/hero_tour.jsonl headless in level 4 of the gameplay scene: walk,
# run, jump, crouch, into the car and drive, back to the robot, swap heroes, become the
# giant and back. Checks the run ends cleanly and the log shows the roster's swaps, each
# change of form and the giant's health swap.
# Usage: hero_tour_test.sh TITANSHIFT SOURCE_DIR
. "$(dirname "$0")/replay_lib.sh" "$1" "$2"
replay 4 hero_tour.jsonl 31
# The first hero comes on at the start, the swap brings the second.
grep -qxF 'I i ============ 0' "$work/log.txt" || fail "the first hero is switched on"
grep -qxF 'I i ============ 1' "$work/log.txt" || fail "the swap switches the second hero on"
[ "$(grep -n 'i ============ 0' "$work/log.txt" | head -1 | cut -d: -f1)" -lt \
  "$(grep -n 'i ============ 1' "$work/log.txt" | head -1 | cut -d: -f1)" ] || fail "hero 0 before hero 1"
# Each change of form ends with its line, in the tour's order: car, robot, giant, robot.
changes=$(grep -oE '^I change: [a-z ]+,' "$work/log.txt" | tr '\n' '|')
[ "$changes" = "I change: transformed form,|I change: robot form,|I change: giant on,|I change: giant off,|" ] ||
  fail "the changes car, robot, giant on, giant off in order (got: $changes)"
grep -q '^I giant health: 1000 ' "$work/log.txt" || fail "the giant's health swap begins"
grep -q '^I giant health: back to ' "$work/log.txt" || fail "the giant's health swap ends"
exit $failed
