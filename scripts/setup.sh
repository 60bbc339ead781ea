#!/usr/bin/env bash
# Installs every Debian package that the build, the program and the tests need.
# Idempotent and non-interactive; packages already installed are left as they are.
set -euo pipefail

packages=(
  cmake g++ make pkg-config sqlite3 libsqlite3-dev
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite
  qt6-webengine-dev qt6-webengine-dev-tools libqt6webenginecore6-bin qt6-webchannel-dev
  libqscintilla2-qt6-dev mdbtools-dev
  libgl-dev libxkbcommon-dev libxcb-xkb-dev fonts-dejavu-core
  python3 python3-aiosmtpd dnsmasq-base openssl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
