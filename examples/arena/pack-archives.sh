#!/usr/bin/env bash
# Packs the demo's shipped content (Content/ plus the scripts in Lua/) into
# StreamingAssets/Arena<N>.zip and StreamingAssets/zip.json with pennacrest-pack.
# Repacks only when something is newer than zip.json, so the archive stamp (and with it the
# first-run unpack) changes only when the content does.
#   examples/arena/pack-archives.sh [path/to/pennacrest-pack] [--force]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
pack=${1:-$here/../../build/release/bin/pennacrest-pack}
[[ "$pack" = /* ]] || pack="$PWD/$pack"
cd "$here"
if [[ "${2:-}" != "--force" && -f StreamingAssets/zip.json ]] &&
   [[ -z "$(find Content Lua -newer StreamingAssets/zip.json -print -quit)" ]]; then
  exit 0
fi
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp -r Content/. "$stage"/
mkdir -p "$stage/Lua"
cp -r Lua/. "$stage/Lua"/
mkdir -p StreamingAssets
TZ=UTC "$pack" zip "$stage" StreamingAssets Arena >/dev/null
