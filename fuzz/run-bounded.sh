#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each one for a bounded time,
# starting from its seeds and the corpus of earlier runs. A crash, a leak or a
# sanitizer report fails the run (the input is kept beside the corpus).
#
#   fuzz/run-bounded.sh [BUILD_DIR]      (default: build-fuzz)
#   QLN_FUZZ_SECONDS=60                  seconds per target
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-fuzz}
seconds=${QLN_FUZZ_SECONDS:-60}
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DQLN_FUZZ=ON -DQLN_TESTS=OFF -DQLN_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_all >/dev/null

for target in "$build"/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=${target##*/fuzz_}
    corpus="$build/fuzz/corpus/$name"
    mkdir -p "$corpus"
    seeds="$build/fuzz/seeds/$name"
    [ -d "$seeds" ] || seeds=""
    echo "fuzz: $name for ${seconds}s"
    log="$build/fuzz/$name.log"
    if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/fuzz/crash-$name-" "$corpus" $seeds >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        echo "fuzz: $name failed; the input is in $build/fuzz/, the log in $log" >&2
        exit 1
    fi
    grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)" "$log" || true
done
