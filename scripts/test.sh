#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# warnings as errors, and runs every test. Installs what a fresh machine lacks.
# Without arguments it also builds and checks the Debian package and checks
# the README's screenshots; arguments go to ctest (-R Ansi: one area only).
# The time each step took is printed at the end, also when one fails. A run
# that starts on a clean git checkout must leave it clean: nothing it does
# may change a committed file or leave one git would see.
set -euo pipefail
cd "$(dirname "$0")/.."
# What git sees before the run: "" in a clean checkout, "-" outside one.
tree_before=$(git status --porcelain 2>/dev/null) || tree_before=-

steps=()
# Microseconds as seconds with one decimal.
seconds() { printf '%4d.%d s' $(($1 / 1000000)) $(($1 / 100000 % 10)); }
begin=${EPOCHREALTIME/./}
report() {
  echo "test.sh: the time of each step"
  printf '  %s\n' "${steps[@]}" "$(printf '%-12s %s' total "$(seconds $((${EPOCHREALTIME/./} - begin)))")"
}
trap report EXIT
# Runs "$@" as the step NAME and notes how long it took, and whether it failed.
step() {
  local name=$1 start=${EPOCHREALTIME/./} status=0
  shift
  "$@" || status=$?
  local took
  took=$(seconds $((${EPOCHREALTIME/./} - start)))
  ((status == 0)) || took+=" (failed)"
  steps+=("$(printf '%-12s %s' "$name" "$took")")
  return "$status"
}

# The package's and the screenshots' tools too, in one apt-get run.
if (($# == 0)); then
  step deps scripts/install-deps.sh dpkg-dev file lintian ansilove cppcheck clang-format socat \
    strace tidy python3-feedparser python3-xxhash chromium nginx systemd openssh-server \
    libnss-wrapper
else
  step deps scripts/install-deps.sh cppcheck clang-format socat strace tidy python3-feedparser \
    python3-xxhash chromium nginx systemd openssh-server libnss-wrapper
fi

step lint scripts/lint.sh
step configure cmake --preset test >/dev/null
step build cmake --build --preset test -j"$(nproc)"
if (($# == 0)); then
  step package scripts/package.sh
  step screenshots scripts/screenshots.sh
fi
step ctest ctest --preset test -j"$(nproc)" "$@"
# Only a clean checkout is held to it: a developer's own changes stand in the
# way of telling what the run changed.
tree_stays_clean() {
  local after
  after=$(git status --porcelain)
  [ -z "$after" ] && return 0
  echo "test.sh: the run changed the checkout, which was clean before it:" >&2
  echo "$after" >&2
  return 1
}
[ -n "$tree_before" ] || step clean tree_stays_clean
