#!/usr/bin/env bash
# The bot's run that does not win: cut short by --seconds it reports a timeout and exits 3;
# a level lost by the game itself reports its reason. Usage: bot_lost_test.sh TITANSHIFT SOURCE_DIR
set -u
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $1"; failed=1; }

"$bin" --headless --scene GamePlay --level 5 --bot --seed 1 --seconds 3 --log "$work/timeout.txt" \
  --data-dir "$work/data" >/dev/null 2>&1
code=$?
[ "$code" -eq 3 ] || fail "a run cut short exits 3 (got $code)"
grep -qE '^I BOT level=5 result=lost reason=timeout seconds=3\.0 health=[0-9]+ objectives=0/2$' "$work/timeout.txt" ||
  fail "the timeout's report line: $(grep -o 'BOT level=.*' "$work/timeout.txt")"
[ "$(grep -c 'BOT level=' "$work/timeout.txt")" -eq 1 ] || fail "one report line"

# Level 4 lost at once through the developer panel's button (--dev): the level's own loss.
cat > "$work/lose.jsonl" <<'EOS'
{"t":1.0,"click":"Canvas/Demo/LoseTimeBtn"}
EOS
"$bin" --headless --dev --scene GamePlay --level 4 --bot --seed 1 --seconds 30 --input "$work/lose.jsonl" \
  --log "$work/lose.txt" --data-dir "$work/data2" >/dev/null 2>&1
code=$?
[ "$code" -eq 3 ] || fail "a lost level exits 3 (got $code)"
grep -qE '^I BOT level=4 result=lost reason=(time|area) ' "$work/lose.txt" ||
  fail "the loss's report line: $(grep -o 'BOT level=.*' "$work/lose.txt")"
# The run ends a few seconds after the level, not at --seconds.
grep -q 'BOT level=4 result=lost reason=[a-z]* seconds=1\.' "$work/lose.txt" || fail "the report comes at the loss"
exit $failed
