#!/usr/bin/env bash
# Installs what the benchmarks compare against and read (Debian packages),
# builds the benchmarks in build-bench/ and runs those named:
#   valgrind                     callgrind instructions (writemode, document benches, perf_table)
#   hunspell(-en-us), aspell(-en) the peers of the speller (language, suggest, document, speller benches, perf_table)
#   fortunes, fortunes-min       real prose for the false alarms (language_bench)
#   codespell                    real misspellings with their corrections (language_bench)
#   vim, nano                    the peers of Write mode (writemode, startup benches, perf_table)
# No test needs any of these; ./test never installs them.
#   bench/setup.sh [BENCH...]    (default: language_bench; startup_bench
#                                 wants the program's path, see its head)
#   bench/setup.sh perf_table    the whole performance table beside vim and
#                                 nano, in one run of a few minutes
set -euo pipefail
QLN_TOP=$(cd "$(dirname "$0")/.." && pwd)
export QLN_TOP
. "$QLN_TOP/scripts/setup.sh"
qln_install_missing "${QLN_PACKAGES[@]}" "${QLN_BENCH_PACKAGES[@]}"
qln_install_npm
qln_build "$QLN_TOP/build-bench" -DCMAKE_BUILD_TYPE=Release -DQLN_TESTS=OFF -DQLN_BENCH=ON >&2
benches=("$@")
[ ${#benches[@]} -eq 0 ] && benches=(language_bench)
for b in "${benches[@]}"; do
    echo "==== $b"
    "$QLN_TOP/build-bench/bench/$b"
done
