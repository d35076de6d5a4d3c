#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need
# (dpkg-dev, file and binutils make the Debian package: cmake/Package.cmake;
# lintian, appstreamcli and man check it in the install test).
# Packages already present are not asked for again, so a machine that has
# them needs no network.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config ccache
    qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libqt6sql6-sqlite libqt6sql6-psql
    qt6-charts-dev qt6-multimedia-dev gstreamer1.0-plugins-base
    libgl-dev libegl-dev libxkbcommon-dev libvulkan-dev libfontconfig-dev
    libsqlite3-dev libyaz-dev yaz libzint-dev libgcrypt20-dev libsodium-dev libfreexl-dev
    liborcus-dev libixion-dev libboost-dev
    fonts-wqy-microhei qt6-translations-l10n
    postgresql
    poppler-utils zbar-tools xvfb xauth python3-xlrd python3-openpyxl python3-xlsxwriter python3-xlwt
    clang libclang-rt-14-dev
    dpkg-dev file binutils lintian appstream man-db
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
