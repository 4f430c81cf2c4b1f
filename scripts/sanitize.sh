#!/usr/bin/env bash
# Builds one sanitizer preset and runs every test under it: scripts/sanitize.sh asan|tsan [ctest args...]
# asan = address + undefined behaviour (build/asan), tsan = thread (build/tsan).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-}
case "$preset" in
  asan|tsan) shift ;;
  *) echo "usage: scripts/sanitize.sh asan|tsan [ctest args...]" >&2; exit 2 ;;
esac

./scripts/setup.sh
if [[ ! -f build/$preset/build.ninja ]]; then
  cmake --preset "$preset" >/dev/null
fi
cmake --build "build/$preset" --parallel "$(nproc)"

# A finding must fail its test, with a stack that names the line. Options already set by the
# caller come first so they can still be overridden.
supp="$PWD/scripts/sanitizers"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="${TSAN_OPTIONS:+$TSAN_OPTIONS:}second_deadlock_stack=1"
if [[ -f $supp/lsan.supp ]]; then export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$supp/lsan.supp"; fi
if [[ -f $supp/tsan.supp ]]; then TSAN_OPTIONS+=":suppressions=$supp/tsan.supp"; fi

ctest --preset "$preset" --parallel "$(nproc)" "$@"
