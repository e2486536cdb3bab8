#!/usr/bin/env bash
# A tour of Brevix on a fresh demo device, headless: every tab, the main menu and each of its
# submenus, the locations popup of the title bar and the soft-key menu, a PNG per screen.
#   tour.sh BUILD_DIR DEVICE_ROOT OUT_DIR [DEVICE]
set -euo pipefail
build="$1"
root="$2"
out="$3"
device="${4:-qvga}"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/prepare-demo.sh" "$build" "$root" >/dev/null
mkdir -p "$out"
out="$(cd "$out" && pwd)"
rm -f "$out"/*.png

steps=("wait 1500")
# The demo's alert banners: each key press dismisses one.
for _ in 1 2 3 4 5 6; do steps+=("key escape" "wait 200"); done
steps+=("shot $out/00-start.png")
for tab in 1 2 3 4 5 6; do steps+=("key $tab" "wait 500" "shot $out/tab-$tab.png"); done
steps+=("key 1" "wait 300")
# The main menu (key 0) and its submenus in order: Tabs, Locations, Refresh, Online, View.
steps+=("key 0" "wait 200" "shot $out/menu.png" "key escape" "wait 200")
submenu=1
for moves in 0 1 2 3 4; do
  steps+=("key 0" "wait 200")
  for ((i = 0; i < moves; ++i)); do steps+=("key down"); done
  steps+=("key right" "wait 200" "shot $out/menu-$submenu.png" "key escape" "key escape" "wait 200")
  submenu=$((submenu + 1))
done
steps+=("softkey right" "wait 200" "shot $out/softkey-menu.png" "key escape" "wait 200")
steps+=("quit")
script="$(IFS=';'; echo "${steps[*]}")"
"$brevix" --backend headless --device "$device" --script "$script"
ls "$out"/*.png
