#!/usr/bin/env bash
# Lays out a fresh demo device root, configures the default locations, runs one download, shows
# what the system's loaders read from it, and starts Brevix on it: in a window when a display is
# there, else headless with its screen saved to a PNG. While Brevix runs, its update policy starts
# the stand-in updater (the first time within a minute: the device has just come online), whose
# runs are paced so that the update indicator's blinking can be seen.
#   run-demo.sh BUILD_DIR DEVICE_ROOT
# NIMBREL_DEVICE picks the screen (qvga, vga, qvga-landscape, vga-landscape); NIMBREL_BACKEND
# forces a backend.
set -euo pipefail
build="$1"
root="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/demo/prepare-demo.sh" "$build" "$root"
root="$NIMBREL_ROOT"
echo "== what the device holds"
"$build/tools/nbinfo/nbinfo"

device="${NIMBREL_DEVICE:-qvga}"
backend="${NIMBREL_BACKEND:-}"
if [ -z "$backend" ]; then
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then backend=sdl; else backend=headless; fi
fi
export NIMBREL_UPDATER_PACE_MS="${NIMBREL_UPDATER_PACE_MS:-1500}"
if [ "$backend" = sdl ]; then
  echo "== $brevix --backend sdl --device $device (close the window or press Ctrl+Q to end)"
  "$brevix" --backend sdl --device "$device"
else
  shot="$(dirname "$root")/brevix-$device.png"
  echo "== $brevix --backend headless --device $device"
  "$brevix" --backend headless --device "$device" --script "wait 2000; shot $shot; quit"
  echo "Brevix's screen: $shot"
fi
