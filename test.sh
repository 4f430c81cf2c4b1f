#!/usr/bin/env bash
# Sets everything up, builds, and runs every test. Ends with ctest's summary line.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
./scripts/build.sh release
ctest --test-dir build/release --output-on-failure --parallel "$(nproc)" "$@"
