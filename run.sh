#!/usr/bin/env bash
# Sets everything up, builds, and runs the demo game headless as a phone would (Android by
# default), with its loopback peers: the demo game server and the hot-update content server.
#   ./run.sh [pennacrest run flags...]   e.g. ./run.sh --platform desktop --realtime
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
./scripts/build.sh "${PENNACREST_PRESET:-release}"
bin=build/release/bin

# The demo's packaged archives (repacked only when its content changed).
examples/arena/pack-archives.sh "$bin/pennacrest-pack"

pids=()
port_file=$(mktemp -u)
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -f "$port_file"
}
trap cleanup EXIT

# The demo game server, on a free loopback port.
"$bin/pennacrest-demo-server" --host 127.0.0.1 --port 0 --port-file "$port_file" >/dev/null &
pids+=($!)
# The content server of the hot update; it prints its port on its first line.
exec 3< <(exec python3 tests/peers/http_peer.py --root examples/arena/HotUpdate)
pids+=($!)
read -r _ content_port <&3
export PENNACREST_CONTENT_URL="http://127.0.0.1:$content_port/static/"
for _ in $(seq 100); do [[ -s $port_file ]] && break; sleep 0.05; done

flags=("$@")
[[ " $* " == *" --platform "* || " $* " == *" --platform="* ]] || flags=(--platform android "${flags[@]}")
"$bin/pennacrest" run examples/arena "${flags[@]}" -- "--server=127.0.0.1:$(cat "$port_file")"
