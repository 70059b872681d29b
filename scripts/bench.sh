#!/usr/bin/env bash
# Prints the benchmark figures (nothing is asserted): the data files at their
# largest size against cp, the door at its main menu (its wake-ups and
# processor time over SECONDS, 60 unless given), the caller's bytes screen by
# screen on a typical visit with exact and compact output and the processor
# time of compact output, each program's start against true's, scans of the
# largest item file against cp and cat, the processor time of the driver
# waiting for a key, and door nodes under load on one shared item file
# (LOAD_SECONDS, default 20, and LOAD_DOORS, default 8; that run fails when a
# file is damaged or an ad lost). Usage: bench.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=build/bench
cmake --preset bench >/dev/null
cmake --build --preset bench -j"$(nproc)" >/dev/null
echo "== data files"
"$build/common/data_file_bench"
echo "== door at the main menu"
"$build/tests/door_menu_bench" "${1:-60}"
echo "== the caller's line on the typical visit, exact and compact output"
"$build/tests/compact_output_bench"
"$build/platform/repaint_bench"
echo "== start-up, and scans of the largest item file"
"$build/tests/scan_bench"
echo "== idle key wait"
# The driver's processor time while a door waits 5 s for a key that never
# comes: a caller on a pipe kept open (and silent) a little longer, then a
# local visit.
sleep 7 | FOSSIL_LINE=stdio FOSSIL_CONSOLE=none "$build/platform/fossil_idle_bench" 5 0 >/dev/null
FOSSIL_CONSOLE=none "$build/platform/fossil_idle_bench" 5 -1 </dev/null >/dev/null
echo "== door nodes under load"
"$build/tests/door_load" "${LOAD_SECONDS:-20}" "${LOAD_DOORS:-8}"
