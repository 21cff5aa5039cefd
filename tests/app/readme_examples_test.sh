#!/usr/bin/env bash
# Runs every titanshift example of README.md as written, so that the examples cannot drift
# from the game: each indented code block that starts the program runs as one shell
# script in a fresh folder (where ./build/app/titanshift is the binary under test) and
# must exit 0 with no error line in the logs it writes.
# Usage: readme_examples_test.sh TITANSHIFT SOURCE_DIR
set -u
bin=$(realpath "$1")
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

# Splits the README's indented code blocks into block.N files.
awk -v dir="$work" '
  /^    / { if (!open) { n++; open = 1 } sub(/^    /, ""); print > (dir "/block." n); next }
  /^$/ { next }
  { if (open) close(dir "/block." n); open = 0 }
' "$src/README.md"

blocks=0
scripted=0
for block in "$work"/block.*; do
  grep -q '\./build/app/titanshift' "$block" || continue
  blocks=$((blocks + 1))
  grep -q -- '--input' "$block" && scripted=$((scripted + 1))
  dir="$work/run.$blocks"
  mkdir -p "$dir/build/app"
  ln -s "$bin" "$dir/build/app/titanshift"
  # The examples run from the project's root: its data/ folder is there too.
  ln -s "$(realpath "$src")/data" "$dir/data"
  (cd "$dir" && XDG_DATA_HOME="$dir/xdg" bash -eo pipefail "$block" >"$dir/stdout" 2>"$dir/stderr")
  code=$?
  errors=$(cat "$dir"/*.txt 2>/dev/null | grep -c '^E ')
  if [ "$code" = 0 ] && [ "$errors" = 0 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: README example (exit code $code, $errors error lines in its logs):"
    sed 's/^/  $ /' "$block"
    cat "$dir"/*.txt 2>/dev/null | grep '^E ' | sed 's/^/  | /'
    tail -5 "$dir/stderr" | sed 's/^/  | /'
  fi
done

# The examples were found: the plain runs and the one with an input script.
if [ "$blocks" -ge 2 ] && [ "$scripted" -ge 1 ]; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  echo "FAILED: README.md shows $blocks titanshift example blocks, $scripted with --input"
fi

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
