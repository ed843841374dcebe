#!/usr/bin/env bash
# Installs the game into a scratch prefix and plays it from there: the program finds its content
# beside it (not in the source tree), the menu entry and the icon are in place.
#   install_check.sh <build-dir> <work-dir>
set -euo pipefail
build=$1; dir=$2
rm -rf "$dir"; mkdir -p "$dir"
cmake --install "$build" --prefix "$dir/prefix" >/dev/null
for f in bin/snack-sprint share/applications/snack-sprint.desktop share/icons/hicolor/scalable/apps/snack-sprint.svg \
         share/snack-sprint/assets/build.json share/snack-sprint/assets/fonts/DejaVuSans.ttf; do
  [ -e "$dir/prefix/$f" ] || { echo "FAIL: $f is not installed" >&2; exit 1; }
done
grep -q '^Exec=snack-sprint$' "$dir/prefix/share/applications/snack-sprint.desktop"
grep -q '^Icon=snack-sprint$' "$dir/prefix/share/applications/snack-sprint.desktop"
"$dir/prefix/bin/snack-sprint" --headless --frames 30 --data-dir "$dir/data" --state-out "$dir/state.json"
grep -q '"frame": 30' "$dir/state.json"
# The installed content is what it reads: without its first scene the installed program cannot start.
first=$(sed -n 's/.*"scenes": *\[ *"\([^"]*\)".*/\1/p' "$dir/prefix/share/snack-sprint/assets/build.json")
rm "$dir/prefix/share/snack-sprint/assets/$first"
if "$dir/prefix/bin/snack-sprint" --headless --frames 2 --data-dir "$dir/data" 2>/dev/null; then
  echo "FAIL: the installed program read content from elsewhere" >&2; exit 1
fi
echo "ok: installed and played from $dir/prefix"
