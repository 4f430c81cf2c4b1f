#!/usr/bin/env bash
# Builds and runs every benchmark, then prints one table: each result as a ratio
# against the baseline of its group measured in the same run.
#   bench/run.sh [filter-regex]
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh release
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for b in build/release/bench/bench_*; do
  [[ -x "$b" ]] || continue
  # What a binary writes to stderr (a baseline tool's progress meter, "no benchmark matched")
  # would break up the table: keep it, and show it only when the binary fails.
  name=$(basename "$b")
  if ! "$b" --benchmark_format=json --benchmark_out="$out/$name.json" \
       --benchmark_out_format=json ${1:+--benchmark_filter="$1"} >/dev/null 2>"$out/$name.log"; then
    cat "$out/$name.log" >&2
    echo "bench/run.sh: $name failed" >&2
    exit 1
  fi
done
python3 bench/report.py "$out"/*.json
