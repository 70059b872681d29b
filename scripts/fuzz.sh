#!/usr/bin/env bash
# Runs every fuzz target (fuzz/NAME_fuzz.cc) for SECONDS seconds (default 60)
# under libFuzzer with AddressSanitizer and UBSan, all at once, each starting
# from its corpus fuzz/corpus/NAME. An input that breaks a property, crashes,
# leaks or hangs is written into fuzz/corpus/NAME as a file to commit: the tests
# replay every corpus file, so it fails them until it is fixed and guards the
# fix afterwards. Inputs that only reach new code are kept for the next run in
# build/fuzz/corpus/NAME. Installs clang and its libFuzzer runtime when missing.
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
[[ $seconds =~ ^[0-9]+$ ]] || { echo "usage: scripts/fuzz.sh [SECONDS]" >&2; exit 2; }

scripts/install-deps.sh clang
# libFuzzer and the sanitizers' runtimes come with the compiler's own version.
major=$(clang++ --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n1)
scripts/install-deps.sh "libclang-rt-$major-dev"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)" >/dev/null
build=build/fuzz

names=()
for source in fuzz/*_fuzz.cc; do names+=("$(basename "$source" _fuzz.cc)"); done
pids=()
for name in "${names[@]}"; do
  if [ ! -x "$build/fuzz/${name}_fuzz" ]; then
    echo "fuzz/${name}_fuzz.cc is not registered in fuzz/CMakeLists.txt" >&2
    exit 1
  fi
done
for name in "${names[@]}"; do
  mkdir -p "$build/corpus/$name"
  # New inputs go to the first directory; the tree's corpus is only read.
  # Absolute paths: the targets that work on files change directory.
  "$build/fuzz/${name}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$PWD/fuzz/corpus/$name/" \
    "$PWD/$build/corpus/$name" "$PWD/fuzz/corpus/$name" >"$build/$name.log" 2>&1 &
  pids+=($!)
done

found=0
for i in "${!names[@]}"; do
  name=${names[i]}
  status=0
  wait "${pids[i]}" || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$name.log" | tail -n1)
  kept=$(find "$build/corpus/$name" -type f | wc -l)
  if ((status != 0)); then
    found=1
    echo "$name: FOUND a failure after ${runs:-?} runs; see $build/$name.log"
    grep -E '^(fuzz property broken|==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$build/$name.log" |
      head -n3 | sed 's/^/    /' || true
    git status --porcelain -- "fuzz/corpus/$name" | sed 's/^/    to commit: /' || true
  else
    echo "$name: ${runs:-?} runs, $kept inputs kept for the next run, nothing found"
  fi
done
exit "$found"
