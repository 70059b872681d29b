#!/usr/bin/env bash
# Builds the door and runs it on a ready demo directory as a local visit, in
# this terminal: you are both the caller and the SysOp. The ads and messages
# of demo/*.txt are made into data files on the first run; later runs keep what
# was posted and erased (remove demo/run to start afresh).
set -euo pipefail
cd "$(dirname "$0")/.."

# The demo is a local visit: this terminal is caller and console at once.
if [ ! -t 0 ] || [ ! -t 1 ]; then
  echo "scripts/demo.sh needs a terminal: run it in one of at least 80 x 25." >&2
  exit 1
fi
# "rows columns"; 0 0 when the terminal does not say, which is let pass.
small() {
  local size
  size=$(stty size 2>/dev/null || echo "0 0")
  rows=${size% *} cols=${size#* }
  [ "$rows" -gt 0 ] && { [ "$rows" -lt 25 ] || [ "$cols" -lt 80 ]; }
}
if small; then
  printf '\033[8;25;80t'  # ask the terminal to grow, as the door would
  sleep 0.3
fi
if small; then
  echo "This terminal is $cols x $rows; the door's console needs 80 x 25." >&2
  echo "Make the window larger, then start scripts/demo.sh again." >&2
  exit 1
fi

scripts/install-deps.sh
build=build/demo
cmake --preset demo >/dev/null
cmake --build --preset demo -j"$(nproc)" >/dev/null

# Fixed-width records, blank-padded and cut, from "|"-separated text lines.
# Arguments: the field widths; a width given as N*W stands for N fields of W.
make_records() {
  local widths=() w
  for w in "$@"; do
    if [[ $w == *'*'* ]]; then
      for ((i = 0; i < ${w%%\**}; i++)); do widths+=("${w##*\*}"); done
    else
      widths+=("$w")
    fi
  done
  local line fields
  while IFS= read -r line || [ -n "$line" ]; do
    [[ -z $line || $line == '#'* ]] && continue
    IFS='|' read -r -a fields <<<"$line"
    for i in "${!widths[@]}"; do
      printf "%-${widths[i]}.${widths[i]}s" "${fields[i]:-}"
    done
  done
}

run=demo/run
mkdir -p "$run"
# Names as DOS matches them: a data file of any letter case is kept.
if ! ls "$run" | grep -qix 'swapola.dat'; then
  make_records 35 10 58 '4*66' <demo/items.txt >"$run/Swapola.Dat"
fi
if ! ls "$run" | grep -qix 'swapola.msg'; then
  make_records 10 35 35 50 '10*70' <demo/messages.txt >"$run/Swapola.Msg"
fi
# The configuration names the drop-file directory by absolute path.
printf '%s\r\n' "$PWD/$run" "Demo BBS" "" "Sam Sysop" "" "DORINFO" >"$run/swapola.cfg"
cp demo/DORINFO1.DEF "$run/DORINFO1.DEF"
cd "$run"
exec "../../$build/door/swapola" swapola.cfg
