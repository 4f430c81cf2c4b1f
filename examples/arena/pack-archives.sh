#!/usr/bin/env bash
# Packs the demo's shipped content (the built parts of Content/: everything but the bundle
# tool's inputs Assets/ and bundles.json; plus the scripts in Lua/) into
# StreamingAssets/Arena<N>.zip and StreamingAssets/zip.json with pennacrest-pack.
# Repacks only when the content differs from what the archives were made of (its digest is
# kept in .archives.md5), so the archive stamp, and with it the first-run unpack, changes
# only when the content does.
#   examples/arena/pack-archives.sh [path/to/pennacrest-pack] [--force]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
pack=${1:-$here/../../build/release/bin/pennacrest-pack}
[[ "$pack" = /* ]] || pack="$PWD/$pack"
cd "$here"
shipped() { find Content Lua -type f ! -path 'Content/Assets/*' ! -path Content/bundles.json -print0; }
digest=$(shipped | LC_ALL=C sort -z | xargs -0 md5sum | md5sum | cut -d' ' -f1)
if [[ "${2:-}" != "--force" && -f StreamingAssets/zip.json && -f .archives.md5 &&
      "$(cat .archives.md5)" == "$digest" ]]; then
  exit 0
fi
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
shipped | while IFS= read -r -d '' f; do
  rel=${f#Content/}
  mkdir -p "$stage/$(dirname "$rel")"
  cp "$f" "$stage/$rel"
done
mkdir -p StreamingAssets
TZ=UTC "$pack" zip "$stage" StreamingAssets Arena >/dev/null
echo "$digest" > .archives.md5
