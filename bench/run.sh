#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every benchmark and prints one JSON object per figure.
#   bench/run.sh [BUILD_DIR]     (default build/release; configure it with -DCMAKE_BUILD_TYPE=Release)
# BENCH_MIB, BENCH_PACED_SECONDS, BENCH_PACED_TICK_MS, BENCH_FLOOD_SECONDS,
# BENCH_STALL_SECONDS, BENCH_STALL_LIMIT_MS, BENCH_APPEND_MAX_LINES, BENCH_FILE_MIB,
# BENCH_FIND_LINES, BENCH_IDLE_SECONDS and BENCH_STARTUP_RUNS shorten or lengthen the runs.
set -eu
build=${1:-build/release}
exe="$build/bench/tetraline_bench"
if [ ! -x "$exe" ]; then
    echo "no $exe: build the project first (cmake --build $build)" >&2
    exit 1
fi
# Headless unless a display is there; the window is shown and painted either way.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
fi
for mode in startup append receive receive4 receive-capture receive4-capture capture-flush responsiveness stalled paced linetest linecontrol filesend find; do
    "$exe" "$mode"
done
