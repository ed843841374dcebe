#!/usr/bin/env bash
# Runs the game in real windows under Xvfb (a 1280 x 1024 screen) and checks the screenshots: the
# asked size, the default 9:16 window fitting the screen's height, and that size and full screen
# (toggled by F11 and by Alt+Enter) are remembered for the next start.
#   screenshot_check.sh <snack-sprint> <work-dir> <scene> [VAR=value ...]
# The VAR=value settings go to the game only (the sanitizer build's window settings).
set -euo pipefail
bin=$1; dir=$2; scene=$3; shift 3
gameenv=("$@")
rm -rf "$dir"; mkdir -p "$dir"
export SDL_AUDIODRIVER=dummy  # no sound card here: a silent device keeps the log clean
run() {  # run <data-dir> <shot> [args...]; the size checks after the first use a light scene
  local data=$1 shot=$2; shift 2
  xvfb-run -a -s "-screen 0 1280x1024x24" env "${gameenv[@]}" "$bin" --data-dir "$data" --scene "$scene" --screenshot "$shot" "$@"
  scene=scenes/ui_test.json
}
size() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
w, h = struct.unpack(">II", data[16:24])
print(f"{w}x{h}")
PY
}
expect() {  # expect <what> <actual> <wanted>
  if [ "$2" != "$3" ]; then echo "FAIL: $1: $2, wanted $3" >&2; exit 1; fi
  echo "ok: $1: $2"
}

run "$dir/asked" "$dir/asked.png" --frames 60 --window 540x960
expect "--window 540x960" "$(size "$dir/asked.png")" 540x960

# First start: the tallest 9:16 window below the usable height (1024 less room for a title bar).
run "$dir/data" "$dir/first.png" --frames 20
expect "first start" "$(size "$dir/first.png")" 549x976
expect "remembered" "$(tr -d ' \n' < "$dir/data/window.json")" '{"fullscreen":false,"height":976,"width":549}'

# A size left by the player comes back, shrunk to the screen when it no longer fits.
printf '{"width": 600, "height": 1000, "fullscreen": false}' > "$dir/data/window.json"
run "$dir/data" "$dir/kept.png" --frames 20
expect "kept size, keeping its shape" "$(size "$dir/kept.png")" 585x976
printf '{"width": 500, "height": 880, "fullscreen": false}' > "$dir/data/window.json"

# F11 goes full screen; the next start is full screen; Alt+Enter leaves it and the size is back.
printf '[{"t": 0.05, "type": "key", "key": "F11"}]' > "$dir/f11.json"
run "$dir/data" "$dir/full.png" --frames 30 --input "$dir/f11.json"
expect "F11" "$(size "$dir/full.png")" 1280x1024
run "$dir/data" "$dir/full-again.png" --frames 20
expect "full screen remembered" "$(size "$dir/full-again.png")" 1280x1024
printf '[{"t": 0.05, "type": "key-down", "key": "Left Alt"}, {"t": 0.1, "type": "key", "key": "Return"}]' > "$dir/alt.json"
run "$dir/data" "$dir/windowed.png" --frames 30 --input "$dir/alt.json"
expect "Alt+Enter" "$(size "$dir/windowed.png")" 500x880
expect "windowed remembered" "$(tr -d ' \n' < "$dir/data/window.json")" '{"fullscreen":false,"height":880,"width":500}'

# A damaged placement file is set aside and the window fits the screen again.
printf 'not json' > "$dir/data/window.json"
run "$dir/data" "$dir/damaged.png" --frames 20
expect "after a damaged file" "$(size "$dir/damaged.png")" 549x976
ls "$dir/data" | grep -q '^window.json.corrupt-' || { echo "FAIL: the damaged file was not kept" >&2; exit 1; }
echo "ok: the damaged file was kept aside"
