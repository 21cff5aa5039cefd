#!/usr/bin/env bash
# cmake --install into a temporary prefix: every file a desktop needs is there, the
# installed program finds its data beside itself and runs headless, and the desktop entry
# and the AppStream file pass their validators.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix with space"
id=io.titanshift.Titanshift

cmake --install "$build" --prefix "$prefix" >/dev/null

fail=0
expect() {
  if [ ! -e "$prefix/$1" ]; then echo "install: missing $1"; fail=1; fi
}
expect bin/titanshift
expect share/titanshift/project.json
expect share/titanshift/scenes/Menus.json
expect share/applications/$id.desktop
expect share/metainfo/$id.metainfo.xml
expect share/man/man6/titanshift.6.gz
expect share/doc/titanshift/copyright
for size in 16 22 24 32 48 64 128 256 512; do
  icon="share/icons/hicolor/${size}x${size}/apps/$id.png"
  expect "$icon"
  # The picture's own size matches its folder.
  if [ -e "$prefix/$icon" ]; then
    got=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$prefix/$icon")
    [ "$got" = "${size}x${size}" ] || { echo "install: $icon is $got"; fail=1; }
  fi
done
[ -x "$prefix/bin/titanshift" ] || { echo "install: bin/titanshift is not executable"; fail=1; }
# Nothing of the data folder is left out.
(cd "$src/data" && find . -type f | sort) > "$work/source.txt"
(cd "$prefix/share/titanshift" && find . -type f | sort) > "$work/installed.txt"
if ! diff -q "$work/source.txt" "$work/installed.txt" >/dev/null; then
  echo "install: the data folder differs from the source tree's:"
  diff "$work/source.txt" "$work/installed.txt" | head -20
  fail=1
fi
gzip -t "$prefix/share/man/man6/titanshift.6.gz" || fail=1

# The installed program, started from elsewhere, finds ../share/titanshift beside itself.
cd "$work"
env -u TITANSHIFT_DATA "$prefix/bin/titanshift" --headless --scene Menus --frames 10 \
  --data-dir "$work/user" --log "$work/run.log" >/dev/null 2>&1 || { echo "install: the installed program failed"; cat "$work/run.log"; fail=1; }
grep -qF "titanshift starting (data \"$prefix/share/titanshift\"" "$work/run.log" \
  || { echo "install: the program did not use its installed data folder"; grep starting "$work/run.log"; fail=1; }
grep -q '^E ' "$work/run.log" && { echo "install: errors in the run"; grep '^E ' "$work/run.log"; fail=1; }
# A wrong TITANSHIFT_DATA is one line and exit code 1.
set +e
out=$(TITANSHIFT_DATA="$work/nowhere" "$prefix/bin/titanshift" --headless --frames 1 --data-dir "$work/user" 2>&1)
code=$?
set -e
[ "$code" = 1 ] || { echo "install: a missing data folder gave exit code $code"; fail=1; }
[ "$(printf '%s\n' "$out" | wc -l)" = 1 ] && [[ "$out" == *"TITANSHIFT_DATA names \"$work/nowhere\""* ]] \
  || { echo "install: the missing data folder said: $out"; fail=1; }

desktop-file-validate "$prefix/share/applications/$id.desktop" || { echo "install: desktop-file-validate failed"; fail=1; }
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >"$work/appstream.txt" 2>&1 \
  || { echo "install: appstreamcli validate failed"; cat "$work/appstream.txt"; fail=1; }

if [ "$fail" = 0 ]; then echo "install: all good"; fi
exit "$fail"
