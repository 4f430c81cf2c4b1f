#!/usr/bin/env bash
# Configures (once) and builds one preset: scripts/build.sh [preset] [ninja targets...]
# The compiler's output goes to build/<preset>/build.log; on failure its end is shown.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}
shift || true
extra=()
if [[ "${CI:-}" == "true" ]]; then extra+=(-DPENNACREST_WERROR=ON); fi
mkdir -p "build/$preset"
log="build/$preset/build.log"
if [[ ! -f build/$preset/build.ninja ]] || ((${#extra[@]})); then
  cmake --preset "$preset" "${extra[@]}" >"build/$preset/configure.log" 2>&1 || { cat "build/$preset/configure.log"; exit 1; }
fi
start=$SECONDS
if ! cmake --build "build/$preset" --parallel "${JOBS:-$(nproc)}" ${1:+--target "$@"} >"$log" 2>&1; then
  grep -E -B2 -A12 'error|FAILED' "$log" | head -150
  echo "build: failed (full log in $log)" >&2
  exit 1
fi
warnings=$(grep -c 'warning:' "$log" || true)
if [[ "$warnings" != 0 ]]; then
  echo "build: $preset ready in $((SECONDS - start)) s, $warnings warning line(s) in $log"
else
  echo "build: $preset ready in $((SECONDS - start)) s"
fi
