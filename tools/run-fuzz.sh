#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets (fuzz/fuzz_*.cpp) with clang into build/fuzz and runs each
# for the given number of seconds (default 60), starting from its seeds in
# fuzz/corpus/NAME/. Exits non-zero on the first crash.
set -euo pipefail
seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/fuzz"

cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS_DEBUG="-g -O1"
cmake --build "$build"

# Leaks of our own code count as crashes; those of system libraries do not.
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

for source in "$root"/fuzz/fuzz_*.cpp; do
    target="$(basename "$source" .cpp)"
    name="${target#fuzz_}"
    # New inputs go to the first folder only, so the committed seeds stay as they are.
    work="$build/corpus/$name"
    seeds="$root/fuzz/corpus/$name"
    artifacts="$build/artifacts/$name/"
    mkdir -p "$work" "$artifacts"
    corpora=("$work")
    if [ -d "$seeds" ]; then
        corpora+=("$seeds")
    fi
    echo "== $target for $seconds s"
    "$build/$target" -max_total_time="$seconds" -timeout=10 -max_len=65536 \
        -artifact_prefix="$artifacts" -print_final_stats=1 "${corpora[@]}"
done
