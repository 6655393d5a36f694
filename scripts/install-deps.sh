#!/usr/bin/env bash
# Installs the Debian 12 packages KESTREL needs to build and test, when missing.
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config qt6-base-dev libgl-dev googletest libgtest-dev
          xvfb xauth libsqlite3-dev unixodbc-dev odbc-postgresql postgresql libpq-dev
          # The window's Chinese texts and data need a CJK font; Qt's own
          # dialogs and buttons speak the chosen language with its translations.
          fonts-wqy-microhei qt6-translations-l10n)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
