#!/usr/bin/env bash
# A fresh demo device with data: lays out the device root (install-demo.sh), configures the
# default locations and runs one download, dated ten minutes back so that the update Brevix starts
# brings data the program counts as newer (more than 0.1 h later). Sets NIMBREL_ROOT (and, without
# one, a runtime folder beside the device) for the caller; source it:
#   . prepare-demo.sh BUILD_DIR DEVICE_ROOT
demo_build="$1"
demo_root="$2"
demo_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
for tool in tools/nbreg/nbreg tools/nbupdater/nbupdater tools/nbinfo/nbinfo shell/Brevix; do
  if [ ! -x "$demo_build/$tool" ]; then
    echo "demo: $demo_build/$tool is not built" >&2
    exit 1
  fi
done
bash "$demo_here/install-demo.sh" "$demo_build" "$demo_root"
demo_root="$(cd "$demo_root" && pwd)"
export NIMBREL_ROOT="$demo_root"
# The device's own runtime folder (named events, windows) unless the session has one.
if [ -z "${XDG_RUNTIME_DIR:-}" ] && [ -z "${NIMBREL_RUNTIME_DIR:-}" ]; then
  export NIMBREL_RUNTIME_DIR="$demo_root/../runtime"
  mkdir -p "$NIMBREL_RUNTIME_DIR"
  chmod 700 "$NIMBREL_RUNTIME_DIR"
fi
demo_updater="$demo_root/program files/qorv/nimbrel/nbupdater.exe"
echo "== $demo_updater /configuredefaultlocations"
"$demo_updater" /configuredefaultlocations
echo "== $demo_updater /manualdownload 99"
NIMBREL_DEMO_CLOCK="$(date -u -d '-10 min' '+%Y/%m/%d %H:%M:%S')" "$demo_updater" /manualdownload 99
brevix="$demo_root/program files/qorv/nimbrel/Brevix.exe"
