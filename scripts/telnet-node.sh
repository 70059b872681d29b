#!/usr/bin/env bash
# A telnet node on this machine, for trying the door from a real telnet client
# without a BBS: socat listens on 127.0.0.1:PORT and hands each connection to
# swapola-node, which gives it a node of its own (the lowest free number,
# with its drop file in DATA/nodes/N/) for a guest caller and starts the door
# on it, speaking telnet. The data files are those of DATA, shared by every
# connection. Every call is the same guest, NAME ("Guest Caller" unless -u
# says otherwise), so that a guest finds their ads and their mail again on
# the next call.
#
# Usage: swapola-telnet-node [-u NAME] [PORT [DATA]]
#        telnet 127.0.0.1 2323
# PORT is 2323; DATA is demo/run in the source tree (scripts/telnet-node.sh),
# the current directory when installed.
#
# SWAPOLA names the door to run (default: swapola on the PATH, else the one
# installed beside this script, else the release build of the source tree),
# SWAPOLA_NODE the node program (packaging/swapola-node in the source tree,
# else the one installed with this script); FOSSIL_CHARSET=utf-8 serves
# UTF-8 terminals.
set -euo pipefail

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

here=$(cd "$(dirname "$0")" && pwd)
source_tree=""
if [ -f "$here/../CMakePresets.json" ] && [ -f "$here/demo.sh" ]; then
  source_tree=$(cd "$here/.." && pwd)
fi
if [ -z "${SWAPOLA_NODE:-}" ]; then
  SWAPOLA_NODE=$here/../../../../libexec/swapola/swapola-node
  [ -z "$source_tree" ] || SWAPOLA_NODE=$source_tree/packaging/swapola-node
fi
# A name the node would refuse is refused before anybody calls.
"$SWAPOLA_NODE" --check -u "$user" || exit 2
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
export SWAPOLA SWAPOLA_NODE SWAPOLA_NODE_DATA="$data" SWAPOLA_NODE_USER="$user"
echo "telnet node on 127.0.0.1:$port for $user, data files in $data (Ctrl-C ends it)"
# socat hands the command to sh with the quotes; the paths and the name are in
# the environment, where neither socat nor sh splits them.
exec socat "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr,fork" \
  'SYSTEM:exec \"$SWAPOLA_NODE\" --telnet -u \"$SWAPOLA_NODE_USER\" \"$SWAPOLA_NODE_DATA\",nofork'
