#!/usr/bin/env bash
# Builds the Release tree and runs the benchmarks: all of bench/, or the ones named (core, physics...).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build/release Release
names=("$@")
if ((${#names[@]} == 0)); then
  for f in bench/*_bench.cpp; do n=$(basename "$f" _bench.cpp); names+=("$n"); done
fi
for n in "${names[@]}"; do
  echo "== bench_$n"
  "build/release/bench/bench_$n" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_min_time=0.2
done
