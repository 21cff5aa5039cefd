#!/usr/bin/env bash
# The playing bot on one level of the gameplay scene, from a fixed seed (1 unless given): it
# must win, and say so in its report line. A level it no longer wins fails with the level,
# the seed and the line.
# Usage: bot_test.sh TITANSHIFT SOURCE_DIR LEVEL SECONDS [SEED]
set -u
bin=$1
level=$3
seconds=$4
seed=${5:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin" --headless --scene GamePlay --level "$level" --bot --seed "$seed" --seconds "$seconds" \
  --log "$work/log.txt" --data-dir "$work/data" >"$work/stdout" 2>"$work/stderr"
code=$?
line=$(grep -m1 -o 'BOT level=.*' "$work/log.txt")
if [ "$code" -ne 0 ] || [[ "$line" != "BOT level=$level result=won "* ]]; then
  echo "FAILED: the bot no longer wins level $level from seed $seed (exit code $code): ${line:-no report line}"
  grep '^E ' "$work/log.txt" | head -5
  exit 1
fi
# The level controller agrees: the win is credited to this level.
grep -qxF "I C:$level" "$work/log.txt" || { echo "FAILED: level $level is not credited: $line"; exit 1; }
grep -q '^E ' "$work/log.txt" && { grep '^E ' "$work/log.txt" | head -5; echo "FAILED: error lines in level $level"; exit 1; }
echo "$line"
