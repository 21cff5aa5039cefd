#!/usr/bin/env bash
# Replays data/scripts/menus.jsonl headless from a fresh data folder: the first launch passes
# the consent and splash panels (waiting) to the main menu, Play, level 1 and the hero's
# Play load the gameplay scene behind the loading bar; the pause menu's Menu button brings
# the run back to the menus, where the main menu opens at once.
# Usage: menus_test.sh TITANSHIFT SOURCE_DIR
. "$(dirname "$0")/replay_lib.sh" "$1" "$2"
"$bin" --headless --scene Menus --input "$src/data/scripts/menus.jsonl" --seconds 9 \
  --log "$work/log.txt" --data-dir "$work/data" >"$work/stdout" 2>"$work/stderr" || fail "the run exits 0"
grep -q '^E ' "$work/log.txt" && { grep '^E ' "$work/log.txt" | head -5; fail "no error lines"; }
grep -q 'event(s) not played' "$work/log.txt" && fail "every event of the script is played"

# The way through the menus, in order: consent, splash, main menu, level selection, hero
# selection, the level; then the menus again, straight to the main menu.
steps=$(grep -E '^I (Menus: |scene "(Menus|GamePlay)" loaded)' "$work/log.txt" | sed 's/^I //' | paste -sd'|')
want='scene "Menus" loaded|Menus: GotoConsentMenu|Menus: GotoSplashScreen|Menus: GotoMainMenu|Menus: GotoLevelSelection|Menus: GotoPlayerSelection|scene "GamePlay" loaded|scene "Menus" loaded|Menus: GotoMainMenu'
[ "$steps" = "$want" ] || { echo "  got:  $steps"; echo "  want: $want"; fail "first launch and return follow the menus' order"; }

# The splash waits its 2.5 s before the main menu: the Play click at 3 s finds it.
grep -qF "New Game Creation Successful --> $work/data/SavedGame.json" "$work/log.txt" || fail "the first screen creates the save"
[ -f "$work/data/SavedGame.json" ] || fail "SavedGame.json is written in the data folder"
grep -q '"Level": 1' "$work/data/SavedGame.json" || fail "the new save starts at level 1"
exit $failed
