#!/usr/bin/env bash
# Installs every Debian package that the build, the program and the tests need.
# Idempotent and non-interactive; packages already installed are left as they are.
# Packages named as arguments are installed too (the fuzz build adds its compiler).
set -euo pipefail

packages=(
  cmake g++ make pkg-config sqlite3 libsqlite3-dev
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite
  qt6-webengine-dev qt6-webengine-dev-tools libqt6webenginecore6-bin qt6-webchannel-dev qt6-pdf-dev
  libqscintilla2-qt6-dev mdbtools-dev mdbtools
  libgl-dev libxkbcommon-dev fonts-dejavu-core
  fonts-wine fonts-liberation qt6-translations-l10n locales
  python3 python3-aiosmtpd dnsmasq-base bind9-dnsutils openssl
  qtkeychain-qt6-dev gnome-keyring dbus pst-utils libxcb-xkb-dev xvfb openbox xdotool
  "$@"
)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests read and write settings under an Italian locale too (decimal comma).
if ! locale -a 2>/dev/null | grep -qi '^it_IT\.utf-\?8$'; then
  "${sudo_cmd[@]}" sed -i 's/^# *\(it_IT.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^it_IT.UTF-8 UTF-8' /etc/locale.gen || echo 'it_IT.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
  "${sudo_cmd[@]}" locale-gen >/dev/null
fi
