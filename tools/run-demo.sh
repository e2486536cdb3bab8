#!/usr/bin/env bash
# Lays out a fresh demo device root, configures the default locations, runs one download and shows
# what the system's loaders read from it.
#   run-demo.sh BUILD_DIR DEVICE_ROOT
set -euo pipefail
build="$1"
root="$2"
here="$(cd "$(dirname "$0")" && pwd)"
for tool in tools/nbreg/nbreg tools/nbupdater/nbupdater tools/nbinfo/nbinfo; do
  if [ ! -x "$build/$tool" ]; then
    echo "run-demo: $build/$tool is not built" >&2
    exit 1
  fi
done
bash "$here/demo/install-demo.sh" "$build" "$root"
root="$(cd "$root" && pwd)"
export NIMBREL_ROOT="$root"
# The device's own runtime folder (named events, windows) unless the session has one.
if [ -z "${XDG_RUNTIME_DIR:-}" ] && [ -z "${NIMBREL_RUNTIME_DIR:-}" ]; then
  export NIMBREL_RUNTIME_DIR="$root/../runtime"
  mkdir -p "$NIMBREL_RUNTIME_DIR"
  chmod 700 "$NIMBREL_RUNTIME_DIR"
fi
updater="$root/program files/qorv/nimbrel/nbupdater.exe"
echo "== $updater /configuredefaultlocations"
"$updater" /configuredefaultlocations
echo "== $updater /manualdownload 99"
"$updater" /manualdownload 99
echo "== what the device holds"
"$build/tools/nbinfo/nbinfo"
