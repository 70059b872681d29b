#!/usr/bin/env bash
# Prints the benchmark figures (nothing is asserted): the data files at their
# largest size against cp, and the processor time of a door waiting for a key.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=build/bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target data_file_bench fossil_idle_bench >/dev/null
echo "== data files"
"$build/common/data_file_bench"
echo "== idle key wait"
scripts/bench_idle.sh "${1:-5}"
