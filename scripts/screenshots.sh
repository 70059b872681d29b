#!/usr/bin/env bash
# Draws the README's screenshots, docs/screenshots/*.png, from the built
# programs: tools/screenshots runs them through their screens on the demo's ads
# and messages (made into data files by demo_files, as for the demo) on a
# fixed day and saves each screen's cells; ansilove draws
# them with the PC font. The same code gives the same pictures, so a changed
# screen shows as changed pictures in git.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh ansilove

cmake --preset release >/dev/null
cmake --build --preset screenshots -j"$(nproc)" >/dev/null
cells=$(mktemp -d "${TMPDIR:-/tmp}/swapola-screens.XXXXXX")
trap 'rm -rf "$cells"' EXIT
mkdir "$cells/data"
build/release/demo/demo_files demo/items.txt demo/messages.txt "$cells/data"
build/release/tools/screenshots "$cells/data" "$cells"

mkdir -p docs/screenshots
rm -f docs/screenshots/*.png
for image in "$cells"/*.bin; do
  name=$(basename "$image" .bin)
  ansilove -q -t bin -c 80 -b 9 -o "docs/screenshots/$name.png" "$image"
done
echo "screenshots: $(ls docs/screenshots | tr '\n' ' ')"
if command -v git >/dev/null && git rev-parse --git-dir >/dev/null 2>&1; then
  changed=$(git status --porcelain -- docs/screenshots)
  [ -z "$changed" ] || printf 'screenshots: these pictures changed; commit them with the screens:\n%s\n' "$changed"
fi
