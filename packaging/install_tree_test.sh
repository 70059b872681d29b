#!/usr/bin/env bash
# cmake --install of a build into a prefix with blanks in it: exactly the files
# of an installation (nothing of the build tree, no test programs), programs
# that run from anywhere and point into no build tree, and a read-only prefix
# refused before anything is copied.
# Usage: install_tree_test.sh BUILDDIR VERSION
set -euo pipefail
build=$1
version=$2
here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "install_tree_test: $*" >&2; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/swapola install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/a prefix/with blanks"
cmake --install "$build" --prefix "$prefix" >/dev/null

expected="bin/swapola
bin/swsysop
lib/systemd/system/swapola-telnet.socket
lib/systemd/system/swapola-telnet@.service
libexec/swapola/swapola-node
share/doc/swapola/CONTRIBUTING.md
share/doc/swapola/README.md
share/doc/swapola/changelog.gz
share/doc/swapola/copyright
share/doc/swapola/examples/DOOR.SYS
share/doc/swapola/examples/DOOR32.SYS
share/doc/swapola/examples/DORINFO1.DEF
share/doc/swapola/examples/local/DORINFO1.DEF
share/doc/swapola/examples/local/swapola.cfg
share/doc/swapola/examples/swapola-magicka
share/doc/swapola/examples/swapola-sshd.conf
share/doc/swapola/examples/swapola-telnet-node
share/doc/swapola/examples/swapola.cfg
share/doc/swapola/examples/swsysop.cron
share/doc/swapola/hosting.md
$(cd "$here/../docs" && ls screenshots/*.png | sed 's|^|share/doc/swapola/|')
share/man/man1/swapola.1.gz
share/man/man8/swsysop.8.gz"
actual=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
if [ "$expected" != "$actual" ]; then
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  fail "the installed files differ from the list (< expected, > installed)"
fi
empty=$(cd "$prefix" && find . -type d -empty)
[ -z "$empty" ] || fail "empty directories installed: $empty"

# Every file the installed README links to is installed beside it.
doc="$prefix/share/doc/swapola"
for link in $(grep -o '](\([^)#:]*\))' "$doc/README.md" | sed 's/^](//; s/)$//' | sort -u); do
  [ -f "$doc/$link" ] || fail "the installed README links $link, which is not installed"
done

for program in swapola swsysop; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
  # The build tree's library paths must not reach the installed programs.
  if readelf -d "$prefix/bin/$program" | grep -Eq 'RPATH|RUNPATH'; then
    fail "bin/$program carries a library path: $(readelf -d "$prefix/bin/$program" | grep -E 'RPATH|RUNPATH')"
  fi
done
for page in man1/swapola.1 man8/swsysop.8; do
  text=$(MANWIDTH=80 man -l "$prefix/share/man/$page.gz" 2>/dev/null | head -1)
  case $text in
    *"$(basename "${page^^}" | tr . '(')"*) ;;
    *) fail "share/man/$page.gz does not read as a man page: $text" ;;
  esac
done

bash "$here/check_installed.sh" "$prefix/bin" "$version"

# A prefix nobody may write to: a read-only mount for root, who writes through
# permissions; a directory without write permission for everybody else.
locked="$scratch/locked prefix"
mkdir "$locked"
if [ "$(id -u)" -eq 0 ]; then
  if ! unshare -m true 2>/dev/null; then
    echo "install_tree_test: no mount namespace here; read-only prefix not tried"
    exit 0
  fi
  attempt=(unshare -m bash -c 'mount --bind -o ro "$1" "$1" && exec cmake --install "$2" --prefix "$1"' - "$locked" "$build")
else
  chmod a-w "$locked"
  attempt=(cmake --install "$build" --prefix "$locked")
fi
if out=$("${attempt[@]}" 2>&1); then
  fail "an install into a read-only prefix succeeded"
fi
case $out in
  *"swapola: cannot install into $locked"*"Nothing was installed"*) ;;
  *) fail "a read-only prefix gave no clear error: $out" ;;
esac
[ -z "$(ls -A "$locked")" ] || fail "a refused install left files: $(ls -A "$locked")"
echo "install_tree_test: $(echo "$actual" | wc -l) files installed under a prefix with blanks; read-only prefix refused"
