#!/usr/bin/env bash
# Draws the README's screenshots, docs/screenshots/*.png, from the built
# programs: tools/screenshots runs them through their screens on the demo's ads
# and messages (made into data files by demo_files, as for the demo) on a
# fixed day and saves each screen's cells; ansilove draws
# them with the PC font. The same code gives the same pictures, so a changed
# screen shows as changed pictures. On a developer's machine they are redrawn,
# to be committed with the screens; in CI (CI=true) a picture that differs from
# the one in the tree, or is new or gone, fails the run and nothing is redrawn.
# The exported web page, docs/screenshots/export-page.png, is drawn by headless
# Chromium only when asked for (--browser): its pixels follow the machine's
# fonts and Chromium's version, so no two machines draw the same bytes, and
# it is never compared. What the page shows is checked by the export tests.
#
# Usage: scripts/screenshots.sh [--browser]
set -euo pipefail
cd "$(dirname "$0")/.."
browser_too=false
case ${1:-} in
  "") ;;
  --browser) browser_too=true ;;
  *) echo "usage: scripts/screenshots.sh [--browser]" >&2; exit 2 ;;
esac
scripts/install-deps.sh ansilove
! $browser_too || scripts/install-deps.sh chromium

cmake --preset test >/dev/null
cmake --build --preset screenshots -j"$(nproc)" >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/swapola-screens.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/data" "$work/cells" "$work/png"
build/test/demo/demo_files demo/items.txt demo/messages.txt "$work/data"
build/test/tools/screenshots "$work/data" "$work/cells"
for image in "$work/cells"/*.bin; do
  name=$(basename "$image" .bin)
  ansilove -q -t bin -c 80 -b 9 -o "$work/png/$name.png" "$image"
done

mkdir -p docs/screenshots
# The page swsysop --export html makes of the same ads, as headless Chromium
# shows it at a phone's width.
browser=export-page.png
if $browser_too; then
  (cd "$work/data" && ASAN_OPTIONS=verify_asan_link_order=0 faketime -f "@2025-03-03 14:00:00" "$OLDPWD/build/test/sysop/swsysop" \
    --export html "$work/ads.html" --title "Nimbulon BBS" --call telnet://nimbulon.example.org:23 \
    --url https://nimbulon.example.org/ads/ >/dev/null)
  sandbox=()
  [ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)
  /usr/bin/chromium --headless --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$work/chromium" "${sandbox[@]}" --hide-scrollbars \
    --window-size=480,800 --screenshot="$work/$browser" "file://$work/ads.html" 2>/dev/null
  cp "$work/$browser" "docs/screenshots/$browser"
  echo "screenshots: $browser redrawn by headless Chromium: commit it if the page changed"
fi

changed=()
for png in "$work/png"/*.png docs/screenshots/*.png; do
  [ -e "$png" ] || continue
  name=$(basename "$png")
  [ "$name" != "$browser" ] || continue
  cmp -s "$work/png/$name" "docs/screenshots/$name" || changed+=("$name")
done
mapfile -t changed < <(printf '%s\n' "${changed[@]}" | sort -u | grep .) || true
echo "screenshots: $(cd "$work/png" && ls | tr '\n' ' ')"

if [ "${CI:-}" = true ]; then
  ((${#changed[@]})) || exit 0
  echo "screenshots: these pictures differ from the committed ones (run scripts/screenshots.sh and commit them with the screens):" >&2
  printf '  %s\n' "${changed[@]}" >&2
  exit 1
fi
((${#changed[@]})) || exit 0
find docs/screenshots -name '*.png' ! -name "$browser" -delete
cp "$work/png"/*.png docs/screenshots/
echo "screenshots: these pictures changed; commit them with the screens:"
printf '  %s\n' "${changed[@]}"
