#!/usr/bin/env bash
# Sets everything up, builds, and runs the demo game headless as a phone would (Android by
# default), with its loopback peers: the demo game server and the hot-update content server.
#   ./run.sh [pennacrest run flags...]   e.g. ./run.sh --platform desktop --realtime
# Unless --snapshot FILE is given, the last frame is painted to build/<preset>/arena-last-frame.png.
# Unless --audio-capture FILE or --audio-device is given, the mix is written to build/<preset>/arena-audio.wav.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
preset=${PENNACREST_PRESET:-release}
./scripts/build.sh "$preset"
# The programs of the preset just built (build/<preset>, as scripts/build.sh lays it out).
bin=build/$preset/bin

# The demo's packaged archives (repacked only when its content changed).
examples/arena/pack-archives.sh "$bin/pennacrest-pack"

pids=()
port_file=$(mktemp -u)
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -f "$port_file" "${started_at:-}"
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
# On Android the SDK's Java side is the scripted one of the demo (unless the user names another).
if [[ " ${flags[*]} " == *" --platform android "* || " ${flags[*]} " == *" --platform=android "* ]] &&
  [[ " $* " != *" --sdk-scenario"* ]]; then
  flags+=(--sdk-scenario examples/arena/sdk-scenario.json)
fi
# Where the picture of the last frame goes: the user's --snapshot FILE, else a default one.
snapshot=
for ((i = 1; i <= $#; i++)); do
  case ${!i} in
    --snapshot) j=$((i + 1)); snapshot=${!j:-} ;;
    --snapshot=*) snapshot=${!i#--snapshot=} ;;
  esac
done
if [[ -z $snapshot ]]; then
  snapshot=build/$preset/arena-last-frame.png
  flags+=(--snapshot "$snapshot")
fi
# Where the mix goes: the user's --audio-capture FILE, else a default one (none when the user
# plays on a device instead).
capture=
device=0
for ((i = 1; i <= $#; i++)); do
  case ${!i} in
    --audio-capture) j=$((i + 1)); capture=${!j:-} ;;
    --audio-capture=*) capture=${!i#--audio-capture=} ;;
    --audio-device | --audio-device=*) device=1 ;;
  esac
done
if [[ -z $capture ]] && ((!device)); then
  capture=build/$preset/arena-audio.wav
  flags+=(--audio-capture "$capture")
fi
# A picture left by an earlier run must not pass for this run's: it has to be newer than this.
started_at=$(mktemp)
status=0
"$bin/pennacrest" run examples/arena "${flags[@]}" -- "--server=127.0.0.1:$(cat "$port_file")" || status=$?
fresh=0
[[ -s $snapshot && $snapshot -nt $started_at ]] && fresh=1
heard=0
[[ -n $capture && -s $capture && $capture -nt $started_at ]] && heard=1
rm -f "$started_at"
if ((fresh)); then
  [[ $snapshot = /* ]] || snapshot=$PWD/$snapshot
  echo "run.sh: the last frame is pictured in $snapshot"
else
  echo "run.sh: no picture of the last frame was written (see the log above)" >&2
fi
if ((heard)); then
  [[ $capture = /* ]] || capture=$PWD/$capture
  echo "run.sh: the mix of the run is in $capture"
elif [[ -n $capture ]]; then
  echo "run.sh: no audio capture was written (see the log above)" >&2
fi
exit "$status"
