#!/usr/bin/env bash
# Runs the game in a real window under Xvfb and checks the screenshot is a 540 x 960 PNG.
#   screenshot_check.sh <snack-sprint> <work-dir> <scene> [VAR=value ...]
# The VAR=value settings go to the game only (the sanitizer build's window settings).
set -euo pipefail
bin=$1; dir=$2; scene=$3; shift 3
rm -rf "$dir"; mkdir -p "$dir"
xvfb-run -a -s "-screen 0 1280x1024x24" env "$@" "$bin" --data-dir "$dir/data" --scene "$scene" --frames 90 \
  --screenshot "$dir/shot.png"
python3 - "$dir/shot.png" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
w, h = struct.unpack(">II", data[16:24])
assert (w, h) == (540, 960), f"size {w}x{h}"
print(f"screenshot {w}x{h}, {len(data)} bytes")
PY
