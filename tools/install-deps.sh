#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building, running and testing Tetraline needs on Debian 12.
set -e
PACKAGES="cmake ninja-build g++ clang clang-format libclang-rt-14-dev \
qt6-base-dev qt6-serialport-dev qt6-svg-dev libgl-dev fonts-liberation2 xvfb xauth"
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
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing
fi
