#!/usr/bin/env bash
# Builds the Release tree and runs the benchmarks: all of bench/, or the ones named (core, physics...).
# "speed" names the two programs that measure the game as a whole (bench_headless, bench_window).
# Programs that open windows run under a virtual display when there is none.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build/release Release
names=()
for n in "$@"; do
  if [ "$n" = speed ]; then names+=(headless window); else names+=("$n"); fi
done
if ((${#names[@]} == 0)); then
  for f in bench/*_bench.cpp; do n=$(basename "$f" _bench.cpp); names+=("$n"); done
fi
for n in "${names[@]}"; do
  echo "== bench_$n"
  run=()
  if [ -z "${DISPLAY:-}" ] && grep -q 'xvfb-run' "bench/${n}_bench.cpp"; then run=(xvfb-run -a -s "-screen 0 1280x1024x24"); fi
  "${run[@]}" "build/release/bench/bench_$n" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_min_time=0.2
done
