#!/usr/bin/env bash
# The checks that read the code instead of running it: the include graph (no
# ring of units but the one the door layer needs, no forbidden folder arrow),
# cppcheck, and clang-format. Installs what a fresh machine lacks.
set -euo pipefail
cd "$(dirname "$0")/.."

command -v python3 >/dev/null || scripts/install-deps.sh python3-minimal
scripts/install-deps.sh cppcheck clang-format

scripts/check_includes.py

mapfile -t sources < <(git ls-files '*.cc' '*.h')
mapfile -t programs < <(printf '%s\n' "${sources[@]}" | grep -E '^(common|door|doorio|platform|sysop)/[^/]*\.cc$' | grep -v '_test\.cc$')
cppcheck --enable=warning,style,performance,portability --std=c++20 --quiet --inline-suppr \
  --error-exitcode=1 -I . --suppress=missingIncludeSystem --suppress=useStlAlgorithm \
  "${programs[@]}"

clang-format --dry-run -Werror "${sources[@]}"
echo "lint: includes, cppcheck and format are clean"
