#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# warnings as errors, and runs every test. Installs what a fresh machine lacks.
# Without arguments it also builds and checks the Debian package and redraws
# the README's screenshots; arguments go to ctest (-R Ansi: one area only).
set -euo pipefail
cd "$(dirname "$0")/.."

# The package's and the screenshots' tools too, in one apt-get run.
if (($# == 0)); then
  scripts/install-deps.sh dpkg-dev file lintian ansilove cppcheck clang-format socat strace
else
  scripts/install-deps.sh cppcheck clang-format socat strace
fi

scripts/lint.sh
cmake --preset test >/dev/null
cmake --build --preset test -j"$(nproc)"
if (($# == 0)); then
  scripts/package.sh
  scripts/screenshots.sh
fi
ctest --preset test -j"$(nproc)" "$@"
