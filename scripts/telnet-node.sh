#!/usr/bin/env bash
# A telnet node on this machine, for trying the door from a real telnet client
# without a BBS: socat listens on 127.0.0.1:PORT and, for each connection,
# writes a drop file of a guest caller into a directory of its own and starts
# the door on that connection, which speaks telnet (FOSSIL_TELNET=1). The data
# files are those of DATA, shared by every connection.
#
# Usage: scripts/telnet-node.sh [PORT [DATA]]     (2323 and demo/run)
#        telnet 127.0.0.1 2323
#
# SWAPOLA names the door to run (default: swapola on the PATH, else the
# release build); FOSSIL_CHARSET=utf-8 serves UTF-8 terminals.
set -euo pipefail

if [ "${1:-}" = "--connection" ]; then
  # One caller, on standard input and output.
  data=$2
  drop=$(mktemp -d "${TMPDIR:-/tmp}/swapola-node.XXXXXX")
  trap 'rm -rf "$drop"' EXIT
  printf '%s\r\n' "$drop" "Telnet Node" "" "Sam Sysop" "" "DORINFO" >"$drop/swapola.cfg"
  printf '%s\r\n' "Telnet Node" "SAM" "SYSOP" "COM1" "38400 BAUD,N,8,1" "0" "GUEST" \
    "CALLER ${SOCAT_PEERPORT:-}" "Localhost" "1" "10" "60" >"$drop/DORINFO1.DEF"
  cd "$data"
  FOSSIL_LINE=stdio FOSSIL_TELNET=1 FOSSIL_CONSOLE=none "$SWAPOLA" "$drop/swapola.cfg" || true
  exit 0
fi

cd "$(dirname "$0")/.."
port=${1:-2323}
data=$(realpath -m "${2:-demo/run}")
mkdir -p "$data"
command -v socat >/dev/null || scripts/install-deps.sh socat
if [ -z "${SWAPOLA:-}" ]; then
  if command -v swapola >/dev/null; then
    SWAPOLA=$(command -v swapola)
  else
    cmake --preset release >/dev/null
    cmake --build --preset release -j"$(nproc)" >/dev/null
    SWAPOLA=$PWD/build/release/door/swapola
  fi
fi
export SWAPOLA
self=$(realpath "$0")
echo "telnet node on 127.0.0.1:$port, data files in $data (Ctrl-C ends it)"
exec socat "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr,fork" \
  "EXEC:'$self --connection $data',nofork"
