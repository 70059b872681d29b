#!/usr/bin/env bash
# Prints the processor time the serial driver uses while a door waits for a key
# that never comes: a remote caller on a pipe that stays open and silent, and a
# local visit. Figures only; nothing is asserted. Usage: bench_idle.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
build=build/bench
cmake --preset bench >/dev/null
cmake --build --preset bench-idle -j"$(nproc)" >/dev/null
bench="$build/platform/fossil_idle_bench"

# The caller: a pipe kept open (and silent) a little longer than the wait.
sleep $((seconds + 2)) | FOSSIL_LINE=stdio FOSSIL_CONSOLE=none "$bench" "$seconds" 0 >/dev/null
FOSSIL_CONSOLE=none "$bench" "$seconds" -1 </dev/null >/dev/null
