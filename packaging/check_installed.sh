#!/usr/bin/env bash
# Runs the installed programs the way a SysOp first would, from a directory of
# their own far from the build: both --version lines, then one unattended
# purge of a data file with an old ad and a new one.
# Usage: check_installed.sh BINDIR VERSION
set -euo pipefail
bindir=$1
version=$2

fail() { echo "check_installed: $*" >&2; exit 1; }

for program in swapola swsysop; do
  got=$("$bindir/$program" --version) || fail "$program --version failed"
  [ "$got" = "$program $version" ] || fail "$program --version says \"$got\", not \"$program $version\""
done

run=$(mktemp -d "${TMPDIR:-/tmp}/swapola-check.XXXXXX")
trap 'rm -rf "$run"' EXIT
cd "$run"
# Two 367-byte ads: entered by, date, item name, four description lines.
ad() { printf '%-35s%-10s%-58s%-264s' "$1" "$2" "$3" ""; }
{ ad "Old Owner" "01-15-1990" "Old ad"; ad "New Owner" "12-31-2999" "New ad"; } >SWAPOLA.DAT
out=$("$bindir/swsysop" /D 30 </dev/null) || fail "swsysop /D 30 failed"
case $out in
  *"Done!  No problems to report..."*) ;;
  *) fail "the purge said: $out" ;;
esac
# One item file is left, of whichever letter case, holding only the new ad.
files=$(ls)
[ "${files,,}" = "swapola.dat" ] || fail "files after the purge: $(echo $files)"
[ "$(cat "$files")" = "$(ad "New Owner" "12-31-2999" "New ad")" ] || fail "the purge kept the wrong ads"
echo "check_installed: $bindir: --version and the unattended purge work"
