#!/usr/bin/env bash
# Builds one sanitizer preset and runs every test under it: scripts/sanitize.sh asan|tsan [ctest args...]
# asan = address + undefined behaviour (build/asan), tsan = thread (build/tsan).
# JOBS=<n> limits the parallel build and test jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-}
case "$preset" in
  asan|tsan) shift ;;
  *) echo "usage: scripts/sanitize.sh asan|tsan [ctest args...]" >&2; exit 2 ;;
esac

./scripts/setup.sh
./scripts/build.sh "$preset"

# A finding must fail its test, with a stack that names the line. Options the caller set
# come last, so they win over these.
export ASAN_OPTIONS="detect_stack_use_after_return=1:check_initialization_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export TSAN_OPTIONS="second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp${TSAN_OPTIONS:+:$TSAN_OPTIONS}"

ctest --preset "$preset" --parallel "${JOBS:-$(nproc)}" "$@"
