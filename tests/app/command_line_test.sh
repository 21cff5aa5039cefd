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
for opt in --headless --scene --level --hero --frames --seconds --dt --input --record --log --data-dir --seed --channel --ad-sdk --screenshot --bench --hash --monkey --help; do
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
check "script that is a folder" run 2 --headless --scene CoreDemo --input "$work" --frames 5
check "folder is named" has "$work/stderr" "\"$work\": it is a folder"
check "missing script" run 2 --headless --scene CoreDemo --input "$work/nothing.jsonl" --frames 5
# A line nested far deeper than any script needs is refused by the reader, not the stack.
python3 -c 'n = 100000; print("{\"t\":0,\"axis\":" + "[" * n + "]" * n + ",\"value\":1}")' >"$work/deep.jsonl"
check "deep line" run 2 --headless --scene CoreDemo --input "$work/deep.jsonl" --frames 5
check "deep line names file and line" has "$work/stderr" "input script \"$work/deep.jsonl\" line 1: not valid JSON"
check "deep line says why" has "$work/stderr" "nested deeper than"

# Axis, button and key names are checked with the rest of the script, before the run:
# exit code 2 and a line naming the file, the line and the unknown name.
for bad in 'axis|NoSuchAxis|"value":1' 'button|Fly|"down":true' 'key|Esc|"down":true'; do
  IFS='|' read -r kind name rest <<<"$bad"
  printf '{"t":0.1,"key":"Escape","down":true}\n{"t":0.2,"%s":"%s",%s}\n' "$kind" "$name" "$rest" >"$work/names.jsonl"
  check "unknown $kind" run 2 --headless --scene Menus --input "$work/names.jsonl" --frames 5 --log "$work/names.txt" --data-dir "$work/data"
  check "unknown $kind named" has "$work/stderr" "input script \"$work/names.jsonl\" line 2: $kind event: unknown $kind \"$name\""
  check "unknown $kind in the log" has "$work/names.txt" "unknown $kind \"$name\""
  check "unknown $kind: scene never loads" bash -c "! grep -q 'scene \"Menus\" loaded' '$work/names.txt'"
done

# The language event switches the labels' language; only "en" and "zh" are known.
printf '{"t":0.1,"language":"fr"}\n' >"$work/lang.jsonl"
check "unknown language" run 2 --headless --scene Menus --input "$work/lang.jsonl" --frames 5 --data-dir "$work/data"
check "unknown language named" has "$work/stderr" "input script \"$work/lang.jsonl\" line 1: language: expected \"en\" or \"zh\""
printf '{"t":0.1,"language":"zh"}\n' >"$work/lang.jsonl"
check "language zh" run 0 --headless --scene Menus --input "$work/lang.jsonl" --frames 10 --log "$work/lang.txt" --data-dir "$work/data"
check "language zh: no warning" bash -c "! grep -q '^[EW] ' '$work/lang.txt'"

# A click on an object path that is not there when it comes due is an error naming the
# path, and the run stops after that frame with exit code 1: the later click never plays.
printf '{"t":0.3,"click":"Canvas/NoSuchButton"}\n{"t":1,"click":"Canvas/MainMenu/Buttons/PlayBtn"}\n' >"$work/missing_click.jsonl"
check "missing click fails the run" run 1 --headless --scene Menus --input "$work/missing_click.jsonl" --seconds 3 --log "$work/click.txt" --data-dir "$work/data"
check "missing click names path and line" grep -qE '^E input script ".*" line 1: click: no active object "Canvas/NoSuchButton"' "$work/click.txt"
check "missing click stops at once" bash -c "! grep -q 'loading \"GamePlay\"' '$work/click.txt'"
check "missing click exit code logged" has "$work/click.txt" "titanshift stopped (exit code 1)"
# Events the run never reaches are reported.
printf '{"t":9,"click":"Canvas/MainMenu/Buttons/PlayBtn"}\n' >"$work/late.jsonl"
check "late event run" run 0 --headless --scene Menus --input "$work/late.jsonl" --seconds 1 --log "$work/late.txt" --data-dir "$work/data"
check "late event reported" grep -qE '^W input script .*1 event\(s\) not played.*line 1' "$work/late.txt"

cat >"$work/ok.jsonl" <<'JSONL'
{"t":0.1,"native":{"object":"SDKManager","handler":"onAdShow","payload":"{}"}}
{"t":0.2,"axis":"Vertical","value":1}
{"t":0.4,"key":"Escape","down":true}
JSONL
check "script runs" run 0 --headless --scene CoreDemo --input "$work/ok.jsonl" --record "$work/rec.jsonl" --frames 30 --log "$work/script.txt" --data-dir "$work/data"
check "script run has no error line" bash -c "! grep -q '^E ' '$work/script.txt'"
check "record file written" test -s "$work/rec.jsonl"
check "record replays" run 0 --headless --scene CoreDemo --input "$work/rec.jsonl" --frames 30 --data-dir "$work/data"

# A level played to a win through the on-screen demo buttons: the save file gains 1000
# coins, its digest checks on the next start, and the log names the save path.
check "gameplay win" run 0 --headless --dev --scene GamePlay --level 1 --input "$src/tests/data/flow_win_level1.jsonl" --seconds 6 --log "$work/win.txt" --data-dir "$work/play"
check "save file written" test -f "$work/play/SavedGame.json"
check "coins rose by 1000" grep -q '"Coins": 1000' "$work/play/SavedGame.json"
check "save path logged" has "$work/win.txt" "Saving progress --> $work/play/SavedGame.json"
check "achievement logged" grep -q "^I Acheivement .* is unlocked" "$work/win.txt"
check "next start" run 0 --headless --scene GamePlay --frames 30 --log "$work/again.txt" --data-dir "$work/play"
check "digest checks on load" has "$work/again.txt" "Game Load Successful --> $work/play/SavedGame.json"
check "no reset" bash -c "! grep -q 'modification detected' '$work/again.txt'"
# An edited save never counts: the last good copy beside it comes back; with the copy
# edited too, progress is reset.
sed -i 's/"Coins": 1000/"Coins": 99999/' "$work/play/SavedGame.json"
check "tampered start" run 0 --headless --scene GamePlay --frames 30 --log "$work/tamper.txt" --data-dir "$work/play"
check "tampering restores the copy" has "$work/tamper.txt" "restored the last good copy --> $work/play/SavedGame.json.bak"
check "the copy's coins" grep -q '"Coins": 1000' "$work/play/SavedGame.json"
sed -i 's/"Coins": 1000/"Coins": 99999/' "$work/play/SavedGame.json" "$work/play/SavedGame.json.bak"
check "tampered start, copy too" run 0 --headless --scene GamePlay --frames 30 --log "$work/tamper2.txt" --data-dir "$work/play"
check "tampering resets" has "$work/tamper2.txt" "Save file modification detected, Resetting your progress !"

# The monkey: a bad seed is refused; Ctrl-C (SIGINT) ends a run without an end as a quit
# does, with exit code 0 and a line saying so.
check "monkey needs a number" run 2 --headless --monkey x
stopped() {
  "$bin" --headless --scene Menus --monkey 3 --channel OPPO --ad-sdk sim --log "$work/monkey.txt" \
    --data-dir "$work/monkey" >/dev/null 2>&1 &
  local pid=$!
  sleep 3
  kill -INT "$pid"
  wait "$pid" || { echo "exit code $? after Ctrl-C"; return 1; }
  grep -q "^I stopped by signal 2" "$work/monkey.txt" && grep -q "^I monkey: click " "$work/monkey.txt" &&
    ! grep -q "^E " "$work/monkey.txt"
}
check "monkey runs until Ctrl-C" stopped

# Same script, same seed: the same run. The logs (with the data folder's name taken out)
# and the save files match line for line.
for n in 1 2; do
  "$bin" --headless --dev --scene GamePlay --level 1 --seed 5 --input "$src/tests/data/flow_win_level1.jsonl" --seconds 6 \
    --log "$work/det$n.txt" --data-dir "$work/det$n" >/dev/null 2>&1
  sed "s|$work/det$n|DATA|g" "$work/det$n.txt" >"$work/det$n.norm"
done
check "runs repeat: log" cmp -s "$work/det1.norm" "$work/det2.norm"
check "runs repeat: save" cmp -s "$work/det1/SavedGame.json" "$work/det2/SavedGame.json"

# A windowed start that cannot open a window says so in one line, points at --headless,
# and exits 1: no display at all, a driver that cannot start, and a renderer that fails
# after the display answered.
windowed() {  # windowed ENV... ; the run's stderr in $work/stderr
  env -u DISPLAY -u WAYLAND_DISPLAY "$@" "$bin" --scene CoreDemo --frames 5 --data-dir "$work/data" \
    >"$work/stdout" 2>"$work/stderr" </dev/null &
  local pid=$! waited=0
  while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt 100 ]; do sleep 0.1; waited=$((waited + 1)); done
  if kill -0 "$pid" 2>/dev/null; then kill "$pid"; echo "windowed start still running after 10 s: $*"; return 1; fi
  wait "$pid"
  local code=$?
  local lines
  lines=$(wc -l <"$work/stderr")
  if [ "$code" != 1 ] || [ "$lines" != 1 ] || ! grep -qF -- "--headless" "$work/stderr" ||
     ! grep -qF "cannot open the game window" "$work/stderr"; then
    echo "windowed start with $*: exit code $code, $lines stderr lines:"
    sed 's/^/  | /' "$work/stderr" | head -10
    return 1
  fi
}
check "windowed, no display" windowed -u SDL_VIDEODRIVER
check "windowed, x11 with no display" windowed SDL_VIDEODRIVER=x11
check "windowed, driver that does not exist" windowed SDL_VIDEODRIVER=nosuch
check "windowed, no GL library" windowed SDL_VIDEODRIVER=offscreen SDL_VIDEO_EGL_DRIVER=/nonexistent/libEGL.so

# The windowed loop paces itself even where the buffer swap does not wait (SDL's
# offscreen driver, asked for by name, honours no vertical sync): 90 frames take at
# least a second, where an unpaced loop is done in a fraction of that.
paced() {
  local start end
  start=$(date +%s%N)
  run 0 --scene CoreDemo --frames 90 --data-dir "$work/data" || return 1
  end=$(date +%s%N)
  local ms=$(((end - start) / 1000000))
  [ "$ms" -ge 1000 ] || { echo "90 windowed frames took $ms ms"; return 1; }
}
check "windowed loop is paced" paced

# Seeds and frame times are accepted.
check "seed and dt" run 0 --headless --scene CoreDemo --seed 7 --dt 0.02 --frames 10 --data-dir "$work/data"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
