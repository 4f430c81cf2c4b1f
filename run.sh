#!/usr/bin/env bash
# Sets everything up, builds, and runs the demo game headless.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
./scripts/build.sh release
exec build/release/bin/pennacrest run examples/arena "$@"
