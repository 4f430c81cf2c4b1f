#!/usr/bin/env bash
# Configures (once) and builds one preset: scripts/build.sh [preset] [ninja targets...]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}
shift || true
extra=()
if [[ "${CI:-}" == "true" ]]; then extra+=(-DPENNACREST_WERROR=ON); fi
if [[ ! -f build/$preset/build.ninja ]] || ((${#extra[@]})); then
  cmake --preset "$preset" "${extra[@]}" >/dev/null
fi
cmake --build "build/$preset" --parallel "$(nproc)" ${1:+--target "$@"}
