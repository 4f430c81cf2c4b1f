#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, address + undefined behaviour sanitizers) and runs
# them: scripts/fuzz.sh [target] [seconds]
#   target   one of fuzz/*.cpp without extension, or "all" (default)
#   seconds  run time per target (default 30)
# Each target keeps its corpus in build/fuzz/corpus/<target> (seeded from the demo content on
# the first run); a crash leaves its input in build/fuzz/artifacts/ and fails the script.
# FUZZ_BUILD_DIR overrides the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-all}
seconds=${2:-30}
dir=${FUZZ_BUILD_DIR:-build/fuzz}

if [[ "$target" == all ]]; then
  targets=()
  for f in fuzz/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
elif [[ -f fuzz/$target.cpp ]]; then
  targets=("$target")
else
  echo "usage: scripts/fuzz.sh [all|$(ls fuzz/*.cpp | xargs -n1 basename | sed 's/\.cpp$//' | paste -sd'|')] [seconds]" >&2
  exit 2
fi
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "scripts/fuzz.sh: seconds must be a whole number" >&2; exit 2; }

./scripts/setup.sh
command -v clang++ >/dev/null || { echo "scripts/fuzz.sh: clang++ is needed" >&2; exit 1; }
mkdir -p "$dir"
if [[ ! -f $dir/build.ninja ]]; then
  # The libraries get coverage instrumentation too, or the fuzzer would only see the harness.
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPENNACREST_FUZZ=ON -DPENNACREST_TESTS=OFF -DPENNACREST_BENCH=OFF \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
    "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
    "-DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer" \
    "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" >"$dir/configure.log" 2>&1 \
    || { cat "$dir/configure.log"; exit 1; }
fi
build_targets=()
for t in "${targets[@]}"; do build_targets+=("fuzz_$t"); done
if ! cmake --build "$dir" --parallel "$(nproc)" --target "${build_targets[@]}" >"$dir/build.log" 2>&1; then
  grep -E -B2 -A12 'error|FAILED' "$dir/build.log" | head -100
  echo "scripts/fuzz.sh: build failed (full log in $dir/build.log)" >&2
  exit 1
fi

export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1:halt_on_error=1"
mkdir -p "$dir/artifacts"
failed=()
for t in "${targets[@]}"; do
  corpus="$dir/corpus/$t"
  if [[ ! -d $corpus ]]; then
    mkdir -p "$corpus"
    python3 fuzz/seeds.py "$t" "$corpus"
  fi
  log="$dir/fuzz_$t.log"
  if "$dir/fuzz/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
       -artifact_prefix="$dir/artifacts/$t-" "$corpus" >"$log" 2>&1; then
    echo "fuzz_$t: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') runs in ${seconds} s, no finding"
  else
    echo "fuzz_$t: FINDING (log: $log)"
    grep -E -A25 '==ERROR|runtime error|deadly signal|Test unit written' "$log" | head -40
    failed+=("$t")
  fi
done
((${#failed[@]} == 0)) || { echo "scripts/fuzz.sh: findings in ${failed[*]}" >&2; exit 1; }
