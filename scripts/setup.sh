#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Safe to run again; needs root (or sudo) on Debian 12.
set -euo pipefail

# What the installed program needs to run: the .deb depends on exactly these
# (instalacao/CMakeLists.txt reads this list).
RUNTIME=(
  libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6printsupport6
  libqt6sql6 libqt6sql6-ibase qt6-qpa-plugins qt6-translations-l10n
  firebird3.0-server-core libfbclient2
  libcurl4 libssl3 libzip4 ca-certificates
  xdg-utils fonts-dejavu-core
)

# What building and testing it need besides.
BUILD=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev firebird3.0-utils firebird-dev
  libcurl4-openssl-dev libssl-dev libzip-dev
  libgtest-dev libgmock-dev
  xvfb xauth
  desktop-file-utils
)

PACKAGES=("${RUNTIME[@]}" "${BUILD[@]}")

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
