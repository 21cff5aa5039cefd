#!/usr/bin/env bash
# The CJK face is read only when Chinese is asked for: an English run of the menus never
# opens it, and switching the language to Chinese opens it at the switch. The face's file
# is pointed at a path that does not exist, so opening it is the warning that says so.
# Usage: fonts_on_demand_test.sh TITANSHIFT SOURCE_DIR
set -u
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
missing="$work/no-such-cjk-font.ttc"
run() {  # NAME [INPUT_SCRIPT]
  local extra=()
  [ $# -gt 1 ] && extra=(--input "$2")
  TITANSHIFT_FONT_CJK="$missing" "$bin" --headless --scene Menus --seconds 1 --data-dir "$work/data-$1" \
    --log "$work/$1.log" "${extra[@]}" >/dev/null 2>&1 || { echo "FAILED: the $1 run did not finish"; exit 1; }
}
run english
if grep -q "no-such-cjk-font" "$work/english.log"; then
  echo "FAILED: an English run opened the CJK face:"
  grep "no-such-cjk-font" "$work/english.log"
  exit 1
fi
echo '{"t": 0.5, "language": "zh"}' >"$work/zh.jsonl"
run chinese "$work/zh.jsonl"
if ! grep -q "ui: font file \"$missing\" not found" "$work/chinese.log"; then
  echo "FAILED: switching to Chinese did not open the CJK face"
  exit 1
fi
echo "ok"
