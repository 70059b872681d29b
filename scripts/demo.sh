#!/usr/bin/env bash
# Builds the door and runs it on a ready demo directory as a local visit, in
# this terminal: you are both the caller and the SysOp.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/demo
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target swapola swsysop >/dev/null

run=demo/run
mkdir -p "$run"
cp -n demo/Swapola.Dat demo/Swapola.Msg "$run"/ 2>/dev/null || true
# The configuration names the drop-file directory by absolute path.
printf '%s\r\n' "$PWD/$run" "Demo BBS" "" "Sam Sysop" "" "DORINFO" > "$run/swapola.cfg"
cp demo/DORINFO1.DEF "$run/DORINFO1.DEF"
cd "$run"
exec "../../$build/door/swapola" swapola.cfg
