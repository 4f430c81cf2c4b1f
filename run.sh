#!/usr/bin/env bash
# Sets everything up, builds, and runs the demo game headless.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
./scripts/build.sh release
# The demo's packaged archives (repacked only when its content changed).
examples/arena/pack-archives.sh build/release/bin/pennacrest-pack
# The loopback content server of the demo's hot update, for the length of the run.
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT
exec 3< <(exec python3 tests/peers/http_peer.py --root examples/arena/HotUpdate)
pids+=($!)
read -r _ content_port <&3
export PENNACREST_CONTENT_URL="http://127.0.0.1:$content_port/static/"
build/release/bin/pennacrest run examples/arena "$@"
