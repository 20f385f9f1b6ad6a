#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building, running, testing and packaging Tetraline needs on Debian 12.
# "--lint" adds lintian, which CI runs over the package.
set -e
PACKAGES="cmake ninja-build g++ clang clang-format libclang-rt-14-dev llvm-14 \
qt6-base-dev qt6-serialport-dev qt6-svg-dev libgl-dev libxkbcommon-dev \
fonts-liberation2 fonts-dejavu-extra \
xvfb xauth desktop-file-utils appstream dpkg-dev file"
if [ "$1" = "--lint" ]; then
    PACKAGES="$PACKAGES lintian"
fi
if [ "$(id -u)" -ne 0 ]; then
    SUDO=sudo
else
    SUDO=
fi
missing=
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    $SUDO apt-get update -q
    # sudo drops the environment, so the setting goes on its command line.
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
fi
