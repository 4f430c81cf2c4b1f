#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need.
# Idempotent: asks dpkg first and touches apt only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build git
  libluajit-5.1-dev luajit lua-cjson lua-cjson-dev lua-socket
  librecast-dev libbullet-dev libzip-dev zip unzip
  libcurl4-openssl-dev ca-certificates libasio-dev libnanoflann-dev libpcre2-dev
  nlohmann-json3-dev libssl-dev openssl libpng-dev libstb-dev
  libspdlog-dev libfmt-dev libcli11-dev libtweeny-dev
  libgtest-dev libgmock-dev libbenchmark-dev libopenal-dev
  python3 python3-scipy python3-numpy curl ccache
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "setup: done"
