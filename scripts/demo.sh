#!/usr/bin/env bash
# Builds the door and runs it on a ready demo directory as a local visit, in
# this terminal: you are both the caller and the SysOp. The ads and messages
# of demo/*.txt are made into data files on the first run; later runs keep what
# was posted and erased (remove demo/run to start afresh).
#
# DEMO_BUILD names a build tree that holds door/swapola and demo/demo_files
# already (nothing is installed or built), DEMO_RUN another run directory.
set -euo pipefail
cd "$(dirname "$0")/.."

# The demo is a local visit: this terminal is caller and console at once.
if [ ! -t 0 ] || [ ! -t 1 ]; then
  echo "scripts/demo.sh needs a terminal: run it in one of at least 80 x 24." >&2
  exit 1
fi
# "rows columns"; 0 0 when the terminal does not say, which is let pass.
# Below 80 x 25 the door shows all but its last status row, and says so.
small() {
  local size
  size=$(stty size 2>/dev/null || echo "0 0")
  rows=${size% *} cols=${size#* }
  [ "$rows" -gt 0 ] && { [ "$rows" -lt "$1" ] || [ "$cols" -lt 80 ]; }
}
if small 25; then
  printf '\033[8;25;80t'  # ask the terminal to grow, as the door would
  sleep 0.3
fi
if small 24; then
  echo "This terminal is $cols x $rows; the demo needs 80 x 24 at least (80 x 25 for" >&2
  echo "the whole screen). Make the window larger, then start scripts/demo.sh again." >&2
  exit 1
fi

if [ -n "${DEMO_BUILD:-}" ]; then
  build=$(cd "$DEMO_BUILD" && pwd)
else
  scripts/install-deps.sh
  build=$PWD/build/demo
  cmake --preset demo >/dev/null
  cmake --build --preset demo -j"$(nproc)" >/dev/null
fi

run=${DEMO_RUN:-demo/run}
mkdir -p "$run"
# Names as DOS matches them: data files of any letter case are kept.
if ! ls "$run" | grep -qix 'swapola.dat' && ! ls "$run" | grep -qix 'swapola.msg'; then
  "$build/demo/demo_files" demo/items.txt demo/messages.txt "$run"
fi
run=$(cd "$run" && pwd)
# The configuration names the drop-file directory by absolute path.
printf '%s\r\n' "$run" "Demo BBS" "" "Sam Sysop" "" "DORINFO" >"$run/swapola.cfg"
cp demo/DORINFO1.DEF "$run/DORINFO1.DEF"
cd "$run"
exec "$build/door/swapola" swapola.cfg
