#!/usr/bin/env bash
# Draws the README's screenshots, docs/screenshots/*.png, from the built
# programs: tools/screenshots runs them through their screens on the demo's ads
# and messages (made into data files by demo_files, as for the demo) on a
# fixed day and saves each screen's cells; ansilove draws
# them with the PC font. The same code gives the same pictures, so a changed
# screen shows as changed pictures in git.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh ansilove chromium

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
# The page swsysop --export html makes of the same ads, as headless Chromium
# shows it at a phone's width.
(cd "$cells/data" && "$OLDPWD/build/release/sysop/swsysop" --export html "$cells/ads.html" \
  --title "Nimbulon BBS" >/dev/null)
sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)
/usr/bin/chromium --headless --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$cells/chromium" "${sandbox[@]}" --hide-scrollbars \
  --window-size=480,800 --screenshot="$PWD/docs/screenshots/export-page.png" \
  "file://$cells/ads.html" 2>/dev/null
echo "screenshots: $(ls docs/screenshots | tr '\n' ' ')"
if command -v git >/dev/null && git rev-parse --git-dir >/dev/null 2>&1; then
  changed=$(git status --porcelain -- docs/screenshots)
  [ -z "$changed" ] || printf 'screenshots: these pictures changed; commit them with the screens:\n%s\n' "$changed"
fi
