#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiles the Windows-only pieces (src/platform/win) and their test program with
# mingw-w64, and runs it under wine in a private prefix under build/windows. Ends with the
# line "N passed, M failed"; the exit status is 0 only when all pass.
# No COM device is opened: wine maps COM1 to /dev/ttyS0, which is the console here.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build/windows
started=$SECONDS

tools/install-deps.sh
packages="g++-mingw-w64-x86-64 wine64"
missing=
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    sudo=
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
fi

# Warnings are errors here: nothing else compiles this code.
cmake -S tests/win -B "$build" -G Ninja --toolchain "$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build"

# Debian has no Qt for Windows, so the Qt code's Windows branches would never be compiled:
# compile every source of the program for Windows against the host's Qt headers, without
# linking. Those headers' dllimport attributes do not match under a Windows compiler;
# that warning says nothing about our code.
qt=$(qtpaths6 --query QT_INSTALL_HEADERS)
compile_for_windows() {
    if errors=$(x86_64-w64-mingw32-g++ -std=c++20 -fsyntax-only -Wall -Wextra -pedantic -Werror \
        -Wno-attributes -DQT_NO_CAST_FROM_ASCII -DQT_NO_CAST_TO_ASCII \
        -DQT_NO_NARROWING_CONVERSIONS_IN_CONNECT -DQT_USE_QSTRINGBUILDER \
        -DTETRALINE_VERSION_MAJOR=0 -DTETRALINE_VERSION_MINOR=0 -DTETRALINE_VERSION_PATCH=0 \
        -DTETRALINE_VERSION_TWEAK=0 -Isrc -I"$qt" -I"$qt/QtCore" -I"$qt/QtGui" -I"$qt/QtWidgets" \
        -I"$qt/QtSerialPort" -I"$qt/QtSvg" "$1" 2>&1); then
        echo "PASS compiles for Windows: $1"
    else
        echo "FAIL compiles for Windows: $1: $(printf '%s\n' "$errors" | grep -m1 'error')"
    fi
}
export -f compile_for_windows
export qt
find src -name '*.cpp' | sort | xargs -P 6 -I{} bash -c 'compile_for_windows {}' >"$build/compile.log"
built=$SECONDS

# Debian's wine64 alone installs its loader outside PATH.
find_tool() {
    for candidate in "$@"; do
        if command -v "$candidate" >/dev/null 2>&1; then
            command -v "$candidate"
            return
        fi
    done
    echo "check-windows: none of $* found" >&2
    exit 1
}
wine=$(find_tool wine64 /usr/lib/wine/wine64 wine)
wineserver=$(find_tool wineserver /usr/lib/wine/wineserver64)

# Headless and quiet; no mono or gecko installer prompts.
export WINEPREFIX=$build/wineprefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [ ! -e "$WINEPREFIX/.tetraline-ready" ]; then
    rm -rf "$WINEPREFIX"
    "$wine" wineboot --init >/dev/null 2>&1
    "$wineserver" -w
    touch "$WINEPREFIX/.tetraline-ready"
fi
# One server for every step below: HKLM\HARDWARE is volatile and lives only as long as it.
# -k touches only this prefix's server.
"$wineserver" -p
trap '"$wineserver" -k 2>/dev/null || true' EXIT

reg() { "$wine" reg "$@" >/dev/null; }
# The values tests/win/tst_winserial.cpp expects. Their names sort as they are added, so
# that wine (which enumerates values by name) and Windows (in the order they were added)
# list them alike.
key='HKCU\Software\Tetraline check'
"$wine" reg delete "$key" /f >/dev/null 2>&1 || true
reg add "$key\\Several" /v '\Device\Serial0' /d COM3 /f
reg add "$key\\Several" /v '\Device\Serial1' /d COM1 /f
reg add "$key\\Several" /v '\Device\Serial2' /d COM10 /f
reg add "$key\\Several" /v '\Device\VCP0' /d 'USB Serial, 2' /f
reg add "$key\\Several\\Child" /v '\Device\Serial9' /d COM99 /f
printf -v longName '%2000s' ''
printf -v longData '%10000s' ''
reg add "$key\\Long" /v "\\Device\\${longName// /N}" /d "COM${longData// /x}" /f
reg add "$key\\Long" /v '\Device\Serial2' /d COM2 /f
reg add "$key\\Empty\\Child" /f
# reg add cannot store a NUL inside REG_SZ data: import it as raw UTF-16LE bytes (hex(1)
# is REG_SZ) from a .reg file in UTF-16 with BOM. The import closes every string with a
# NUL, so the test program writes data without one itself.
regfile=$build/values.reg  # not nul.reg: NUL is a device on Windows
printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
    '[HKEY_CURRENT_USER\Software\Tetraline check\Nul]' \
    '"a"=hex(1):43,00,4f,00,4d,00,35,00,00,00,6a,00,75,00,6e,00,6b,00,00,00' \
    '"c"=dword:00000007' \
    '"d"=""' \
    '"e"=hex(1):dc,00,62,00,65,00,72,00,00,00' | iconv -f ASCII -t UTF-16 >"$regfile"
reg import "$regfile"
reg add 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /v '\Device\TetralineCheck' /d COM42 /f

status=0
"$wine" "$build/tst_winserial.exe" 'Software\Tetraline check' >"$build/tst_winserial.log" 2>&1 || status=$?
output=$(cat "$build/compile.log"; tr -d '\r' <"$build/tst_winserial.log")
[ -z "$output" ] || printf '%s\n' "$output"
passed=$(printf '%s\n' "$output" | grep -c '^PASS ' || true)
failed=$(printf '%s\n' "$output" | grep -c '^FAIL ' || true)
if [ "$status" -ne 0 ] && [ "$failed" -eq 0 ] || [ "$((passed + failed))" -eq 0 ]; then
    echo "FAIL tst_winserial.exe exited with status $status"
    failed=$((failed + 1))
fi
echo "check-windows: build $((built - started)) s, wine $((SECONDS - built)) s"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
