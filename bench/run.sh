#!/usr/bin/env bash
# Builds and runs every benchmark, then prints one table: each result as a ratio
# against the baseline of its group measured in the same run.
#   bench/run.sh [filter-regex]
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh release
out=$(mktemp -d)
for b in build/release/bench/bench_*; do
  [[ -x "$b" ]] || continue
  "$b" --benchmark_format=json --benchmark_out="$out/$(basename "$b").json" \
       --benchmark_out_format=json ${1:+--benchmark_filter="$1"} >/dev/null
done
python3 bench/report.py "$out"/*.json
