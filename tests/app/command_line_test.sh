#!/usr/bin/env bash
# Runs titanshift headless with options, scripts and scenes, and checks exit codes, logs
# and files. Usage: command_line_test.sh TITANSHIFT SOURCE_DIR
set -u
bin=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

check() {  # check NAME CONDITION...
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name"
  fi
}
run() {  # run EXPECTED_CODE ARGS... ; output in $work/stdout, $work/stderr
  local want=$1
  shift
  "$bin" "$@" >"$work/stdout" 2>"$work/stderr"
  local code=$?
  if [ "$code" != "$want" ]; then
    echo "exit code $code, wanted $want for: $*"
    sed 's/^/  | /' "$work/stderr" | tail -20
    return 1
  fi
  return 0
}
has() { grep -qF -- "$2" "$1"; }

# --help lists every option.
check "help exits 0" run 0 --help
for opt in --headless --scene --level --hero --frames --seconds --dt --input --record --log --data-dir --seed --channel --ad-sdk --screenshot --bench --help; do
  check "help lists $opt" has "$work/stdout" "$opt"
done

# A headless run of a scene writes the log, one line per entry with its level letter.
check "demo scene runs" run 0 --headless --scene CoreDemo --seconds 2 --log "$work/out.txt" --data-dir "$work/data"
check "log has the scene line" has "$work/out.txt" 'I scene "CoreDemo" loaded'
check "log has the named call" has "$work/out.txt" "I tick 1 at"
check "log has the routine" has "$work/out.txt" "I tick countdown done"
check "log lines carry a level letter" bash -c "! grep -vqE '^[IWE] ' '$work/out.txt'"
check "data dir made" test -d "$work/data"

# A scene file given by path works the same.
check "scene by path" run 0 --headless --scene "$src/data/scenes/CoreDemo.json" --frames 5 --data-dir "$work/data"

# A missing scene exits non-zero with an error line that names it.
check "missing scene exits 1" run 1 --headless --scene NoSuchScene --frames 5 --log "$work/missing.txt" --data-dir "$work/data"
check "missing scene is named" has "$work/missing.txt" 'E scene "NoSuchScene" not found'

# A broken scene is an error line and exit 1, never a crash.
printf '{"objects": [{"name": "A", "components": [{"type": "NoSuchComponent"}]}]}' >"$work/broken.json"
check "broken scene exits 1" run 1 --headless --scene "$work/broken.json" --frames 5 --log "$work/broken.txt" --data-dir "$work/data"
check "broken scene names the type" has "$work/broken.txt" 'unknown component type "NoSuchComponent"'
printf '{"objects": [' >"$work/truncated.json"
check "truncated scene exits 1" run 1 --headless --scene "$work/truncated.json" --frames 5 --data-dir "$work/data"

# Bad options are a clear message and exit code 2.
check "unknown option" run 2 --headless --fly
check "unknown option message" has "$work/stderr" 'unknown option "--fly"'
check "bad frames" run 2 --headless --frames zero
check "bad channel" run 2 --headless --channel MOON
check "missing value" run 2 --headless --scene
check "frames and seconds" run 2 --headless --frames 3 --seconds 1

# Input scripts: bad lines are exit code 2 naming the line; events no module serves yet
# are reported once per kind.
printf '{"t":0.1,"key":"Escape","down":true}\n{"t":0.2,"axis":"Vertical"}\n' >"$work/bad.jsonl"
check "bad script line" run 2 --headless --scene CoreDemo --input "$work/bad.jsonl" --frames 5
check "bad script names line 2" has "$work/stderr" "line 2"
printf '{"t":0.1,"jump":true}\n' >"$work/unknown.jsonl"
check "unknown event kind" run 2 --headless --scene CoreDemo --input "$work/unknown.jsonl" --frames 5
printf 'not json\n' >"$work/garbage.jsonl"
check "garbage script" run 2 --headless --scene CoreDemo --input "$work/garbage.jsonl" --frames 5
cat >"$work/ok.jsonl" <<'JSONL'
{"t":0.1,"native":{"object":"SDKManager","handler":"onAdShow","payload":"{}"}}
{"t":0.2,"axis":"NoSuchAxis","value":1}
{"t":0.3,"click":"Canvas/NoSuchButton"}
{"t":0.4,"key":"Escape","down":true}
JSONL
check "script runs" run 0 --headless --scene CoreDemo --input "$work/ok.jsonl" --record "$work/rec.jsonl" --frames 30 --log "$work/script.txt" --data-dir "$work/data"
check "missing widget is an error line" grep -qE '^E .*line 3.*Canvas/NoSuchButton' "$work/script.txt"
check "unknown axis is an error line" grep -qE '^E .*line 2.*NoSuchAxis' "$work/script.txt"
check "record file written" test -s "$work/rec.jsonl"
check "record replays" run 0 --headless --scene CoreDemo --input "$work/rec.jsonl" --frames 30 --data-dir "$work/data"

# A level played to a win through the on-screen demo buttons: the save file gains 1000
# coins, its digest checks on the next start, and the log names the save path.
check "gameplay win" run 0 --headless --scene GamePlay --level 1 --input "$src/tests/data/flow_win_level1.jsonl" --seconds 6 --log "$work/win.txt" --data-dir "$work/play"
check "save file written" test -f "$work/play/SavedGame.json"
check "coins rose by 1000" grep -q '"Coins": 1000' "$work/play/SavedGame.json"
check "save path logged" has "$work/win.txt" "Saving progress --> $work/play/SavedGame.json"
check "achievement logged" grep -q "^I Acheivement .* is unlocked" "$work/win.txt"
check "next start" run 0 --headless --scene GamePlay --frames 30 --log "$work/again.txt" --data-dir "$work/play"
check "digest checks on load" has "$work/again.txt" "Game Load Successful --> $work/play/SavedGame.json"
check "no reset" bash -c "! grep -q 'modification detected' '$work/again.txt'"
sed -i 's/"Coins": 1000/"Coins": 99999/' "$work/play/SavedGame.json"
check "tampered start" run 0 --headless --scene GamePlay --frames 30 --log "$work/tamper.txt" --data-dir "$work/play"
check "tampering resets" has "$work/tamper.txt" "Save file modification detected, Resetting your progress !"

# Same script, same seed: the same run. The logs (with the data folder's name taken out)
# and the save files match line for line.
for n in 1 2; do
  "$bin" --headless --scene GamePlay --level 1 --seed 5 --input "$src/tests/data/flow_win_level1.jsonl" --seconds 6 \
    --log "$work/det$n.txt" --data-dir "$work/det$n" >/dev/null 2>&1
  sed "s|$work/det$n|DATA|g" "$work/det$n.txt" >"$work/det$n.norm"
done
check "runs repeat: log" cmp -s "$work/det1.norm" "$work/det2.norm"
check "runs repeat: save" cmp -s "$work/det1/SavedGame.json" "$work/det2/SavedGame.json"

# Seeds and frame times are accepted.
check "seed and dt" run 0 --headless --scene CoreDemo --seed 7 --dt 0.02 --frames 10 --data-dir "$work/data"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
