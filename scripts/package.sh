#!/usr/bin/env bash
# Builds the Debian package from the release preset and checks it: lintian
# (pedantic, informational tags included) without an error and without a
# hardening tag, then the package unpacked into a scratch root, where both
# programs must be hardened (BIND_NOW, the checked functions of
# _FORTIFY_SOURCE, the shared libstdc++) and their --version and one
# unattended purge must work. Prints the path of the .deb. Installs what a
# fresh machine lacks.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh dpkg-dev file lintian

build=build/release
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" >/dev/null
rm -f "$build"/swapola_*.deb
if ! cpack_out=$(cpack --preset release 2>&1); then
  echo "$cpack_out" >&2
  exit 1
fi
debs=("$build"/swapola_*.deb)
[ -f "${debs[0]}" ] || { echo "package.sh: cpack made no package" >&2; exit 1; }
deb=${debs[0]}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/swapola-deb.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# Errors and hardening tags fail the build; the rest is shown for the record.
# Lintian leaves a file of its own in the temporary directory: it gets the
# scratch folder's.
lintian_out=$(TMPDIR=$scratch lintian -I --pedantic --tag-display-limit 0 "$deb" 2>&1 |
              grep -v '^running with root privileges is not recommended!$') || true
[ -z "$lintian_out" ] || echo "$lintian_out"
if grep -q '^E: ' <<<"$lintian_out"; then
  echo "package.sh: lintian reports errors on $deb" >&2
  exit 1
fi
if grep -q ' hardening-' <<<"$lintian_out"; then
  echo "package.sh: lintian finds a program of $deb built without Debian's hardening" >&2
  exit 1
fi

root=$scratch/root
dpkg-deb -x "$deb" "$root"
for program in "$root/usr/bin/swapola" "$root/usr/bin/swsysop"; do
  name=$(basename "$program")
  # Read whole before they are searched: grep -q would leave a pipe early.
  dynamic=$(readelf -d "$program")
  symbols=$(readelf --dyn-syms -W "$program")
  libraries=$(ldd "$program")
  grep -q 'BIND_NOW' <<<"$dynamic" ||
    { echo "package.sh: $name is not linked with -z now" >&2; exit 1; }
  grep -Eq ' __[a-z]+_chk@' <<<"$symbols" ||
    { echo "package.sh: $name calls none of the checked functions of _FORTIFY_SOURCE" >&2; exit 1; }
  grep -q 'libstdc++\.so' <<<"$libraries" ||
    { echo "package.sh: $name does not use the shared libstdc++" >&2; exit 1; }
done
version=$(dpkg-deb -f "$deb" Version)
bash packaging/check_installed.sh "$root/usr/bin" "$version" >/dev/null
dpkg-deb -f "$deb" Package Version Architecture Depends
echo "$deb"
