#!/usr/bin/env bash
# The soak: N levels played by the autoplay bot headless in one process, from a fresh data folder.
# Reports wins, losses, crashes, wall time against game time, peak memory (after 100 levels and at
# the end) and the per-frame time of logic and physics. Exit code 1 when the run crashed, the bot
# could not go on, or the memory after N levels is more than 10 % above that after 100 levels.
#
#   scripts/soak.sh                  1000 levels, Release build (built first)
#   scripts/soak.sh 30               a short one (./test runs this)
#   scripts/soak.sh --game build/sanitize/app/snack-sprint 100     another build of the game
#   scripts/soak.sh --style poor --seed 7 60
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
levels=1000 game="" style=good seed=1 keep=""
while (($#)); do
  case "$1" in
    --game) game=$2; shift ;;
    --style) style=$2; shift ;;
    --seed) seed=$2; shift ;;
    --keep) keep=$2; shift ;;  # leave the run's folder here instead of a temporary one
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    *) [[ "$1" =~ ^[0-9]+$ ]] || { echo "soak: unknown argument $1" >&2; exit 2; }; levels=$1 ;;
  esac
  shift
done
if [[ -z "$game" ]]; then
  "$here/scripts/setup.sh" "$here/build/release" Release -DSNACK_SANITIZE=OFF >/dev/null || exit 1
  game="$here/build/release/app/snack-sprint"
fi
if [[ -n "$keep" ]]; then dir=$keep; rm -rf "$dir"; mkdir -p "$dir"; else dir=$(mktemp -d /tmp/snack-soak-XXXXXX); fi
trap '[[ -z "$keep" ]] && rm -rf "$dir"' EXIT

start=$(date +%s.%N)
"$game" --headless --autoplay="$style" --levels "$levels" --seed "$seed" --data-dir "$dir/data" \
  --state-out "$dir/state.json" >"$dir/run.log" 2>&1
code=$?
end=$(date +%s.%N)

python3 - "$dir/state.json" "$code" "$start" "$end" "$levels" "$dir/run.log" <<'EOF'
import json, sys
path, code, start, end, wanted, log = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5]), sys.argv[6]
wall = end - start
bad = []
try:
    state = json.load(open(path))
    a = state["autoplay"]
except Exception:
    state, a = None, None
if code >= 128 or code < 0:
    bad.append(f"crashed (signal {code - 128 if code >= 128 else -code})")
elif code != 0:
    bad.append(f"exit code {code}")
if a is None:
    print(f"soak: no record of the run (exit code {code}); the end of the log:")
    print("".join(open(log, errors="replace").readlines()[-20:]))
    sys.exit(1)
game_time = sum(r["seconds"] for r in a["perLevel"])
run_time = state.get("time", 0)
f = a["frameMs"]
memory = {m["levels"]: m["peakKb"] for m in a["memory"]}
print(f"soak: {a['levels']} levels ({wanted} asked): {a['wins']} won, {a['losses']} lost")
print(f"  wall time {wall:.1f} s for {run_time:.0f} s of the run ({game_time:.0f} s of levels played): "
      f"{run_time / wall:.0f}x real time")
print(f"  frame (logic and physics): median {f['median']:.3f} ms, p99 {f['p99']:.3f} ms, max {f['max']:.1f} ms "
      f"over {f['frames']} frames")
last = max(memory)
print("  peak memory: " + ", ".join(f"{m / 1024:.1f} MB after {n} levels" for n, m in sorted(memory.items())))
if 100 in memory and last >= 200:
    growth = memory[last] / memory[100] - 1
    print(f"  growth from 100 to {last} levels: {growth * 100:+.1f} %")
    if growth > 0.10:
        bad.append(f"memory grew {growth * 100:.1f} % from 100 to {last} levels")
seconds = [r["seconds"] for r in a["perLevel"]]
if seconds:
    print(f"  level seconds: {min(seconds):.0f} to {max(seconds):.0f}, mean {sum(seconds) / len(seconds):.0f}")
for fault in a["faults"]:
    print("  fault: " + fault)
if a["levels"] < wanted:
    bad.append(f"only {a['levels']} of {wanted} levels finished")
if bad:
    print("soak: FAILED: " + "; ".join(bad))
    sys.exit(1)
EOF
