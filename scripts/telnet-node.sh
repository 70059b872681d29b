#!/usr/bin/env bash
# A telnet node on this machine, for trying the door from a real telnet client
# without a BBS: socat listens on 127.0.0.1:PORT and, for each connection,
# writes a drop file of a guest caller into a directory of its own and starts
# the door on that connection, which speaks telnet (FOSSIL_TELNET=1). The data
# files are those of DATA, shared by every connection. Every call is the same
# guest, NAME ("Guest Caller" unless -u says otherwise), so that a guest finds
# their ads and their mail again on the next call.
#
# Usage: swapola-telnet-node [-u NAME] [PORT [DATA]]
#        telnet 127.0.0.1 2323
# PORT is 2323; DATA is demo/run in the source tree (scripts/telnet-node.sh),
# the current directory when installed.
#
# SWAPOLA names the door to run (default: swapola on the PATH, else the one
# installed beside this script, else the release build of the source tree);
# FOSSIL_CHARSET=utf-8 serves UTF-8 terminals.
set -euo pipefail

if [ "${1:-}" = "--connection" ]; then
  # One caller, on standard input and output; the listener's settings come in
  # the environment, so that no path is split on its blanks.
  drop=$(mktemp -d "${TMPDIR:-/tmp}/swapola-node.XXXXXX")
  trap 'rm -rf "$drop"' EXIT
  first=${SWAPOLA_NODE_USER%% *}
  last=""
  [ "$first" = "$SWAPOLA_NODE_USER" ] || last=${SWAPOLA_NODE_USER#* }
  printf '%s\r\n' "$drop" "Telnet Node" "" "Sam Sysop" "" "DORINFO" >"$drop/swapola.cfg"
  printf '%s\r\n' "Telnet Node" "SAM" "SYSOP" "COM1" "38400 BAUD,N,8,1" "0" "$first" \
    "$last" "Localhost" "1" "10" "60" >"$drop/DORINFO1.DEF"
  cd "$SWAPOLA_NODE_DATA"
  FOSSIL_LINE=stdio FOSSIL_TELNET=1 FOSSIL_CONSOLE=none "$SWAPOLA" "$drop/swapola.cfg" || true
  exit 0
fi

usage() {
  echo "usage: ${0##*/} [-u NAME] [PORT [DATA]]" >&2
  exit 2
}
user="Guest Caller"
while getopts "u:" opt; do
  case $opt in
    u) user=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -le 2 ] || usage
# The name becomes two lines of the drop file: one line of printable text.
if [ -z "${user// /}" ] || [[ $user == *[[:cntrl:]]* ]]; then
  echo "${0##*/}: -u takes a name of printable characters, such as \"Jane Doe\"" >&2
  exit 2
fi
user=$(printf '%s\n' "$user" | sed 's/^ *//; s/ *$//; s/  */ /g')

here=$(cd "$(dirname "$0")" && pwd)
source_tree=""
if [ -f "$here/../CMakePresets.json" ] && [ -f "$here/demo.sh" ]; then
  source_tree=$(cd "$here/.." && pwd)
fi
port=${1:-2323}
if [ -n "${2:-}" ]; then
  data=$(realpath -m "$2")
elif [ -n "$source_tree" ]; then
  data=$source_tree/demo/run
else
  data=$PWD
fi
mkdir -p "$data"
if ! command -v socat >/dev/null; then
  if [ -n "$source_tree" ]; then
    "$source_tree/scripts/install-deps.sh" socat
  else
    echo "${0##*/}: needs socat (apt-get install socat)" >&2
    exit 1
  fi
fi
if [ -z "${SWAPOLA:-}" ]; then
  if command -v swapola >/dev/null; then
    SWAPOLA=$(command -v swapola)
  elif [ -x "$here/../../../../bin/swapola" ]; then
    SWAPOLA=$(cd "$here/../../../../bin" && pwd)/swapola
  elif [ -n "$source_tree" ]; then
    (cd "$source_tree" && cmake --preset release >/dev/null &&
      cmake --build --preset release -j"$(nproc)" >/dev/null)
    SWAPOLA=$source_tree/build/release/door/swapola
  else
    echo "${0##*/}: no swapola on the PATH; name it with SWAPOLA=" >&2
    exit 1
  fi
fi
export SWAPOLA SWAPOLA_NODE_DATA="$data" SWAPOLA_NODE_USER="$user"
SWAPOLA_NODE_SELF="$here/${0##*/}"
export SWAPOLA_NODE_SELF
echo "telnet node on 127.0.0.1:$port for $user, data files in $data (Ctrl-C ends it)"
# socat hands the command to sh with the quotes; the path itself is in the
# environment, where neither socat nor sh splits it.
exec socat "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr,fork" \
  'SYSTEM:exec \"$SWAPOLA_NODE_SELF\" --connection,nofork'
