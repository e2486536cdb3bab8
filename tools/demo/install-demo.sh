#!/usr/bin/env bash
# Lays out a fresh demo device root from a build folder: the programs under the names the device
# uses in "\program files\qorv\nimbrel", the language and graphics libraries, the cache folder,
# the default skins in "Skins", the demo icon sets in the icon folder "bmp" (registered by the
# updater's icon installation) and the device's registry (tools/demo/demo-device.reg).
#   install-demo.sh BUILD_DIR DEVICE_ROOT
set -euo pipefail
build="$(cd "$1" && pwd)"
root="$2"
here="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$root"
mkdir -p "$root"
root="$(cd "$root" && pwd)"
install="$root/program files/qorv/nimbrel"
mkdir -p "$install/cache"

put() {  # built program, name on the device
  if [ -x "$build/$1" ]; then
    install -m 755 "$build/$1" "$install/$2"
  else
    echo "install-demo: $1 is not built; the device has no $2" >&2
  fi
}
put tools/nbupdater/nbupdater nbupdater.exe
put wake/nbwake nbwake.exe
put tools/sitepick/sitepick Sitepick.exe
put tools/about/about about.exe
put shell/Brevix Brevix.exe
if [ -f "$build/resources/NB_ENU.dll" ]; then
  install -m 644 "$build/resources/NB_ENU.dll" "$install/NB_ENU.dll"
else
  echo "install-demo: the language library is not built" >&2
fi
for library in NBResQVGA.dll NBResVGA.dll; do
  if [ -f "$build/resources/$library" ]; then
    install -m 644 "$build/resources/$library" "$install/$library"
  else
    echo "install-demo: the graphics library $library is not built" >&2
  fi
done
for folder in Skins; do
  if [ -d "$here/$folder" ]; then cp -r "$here/$folder" "$install/"; fi
done
# The default skins, one folder per skin group (resources/skins/47001, 47002, ...).
for group in "$here"/../../resources/skins/[0-9]*/; do
  if [ -d "$group" ]; then
    mkdir -p "$install/Skins"
    cp -r "${group%/}" "$install/Skins/"
  fi
done

NIMBREL_ROOT="$root" "$build/tools/nbreg/nbreg" import "$here/demo-device.reg"

# The icon sets (Tiny, Default, VGA, Huge; "Default" is also the default icon folder), registered
# under Icons, Icons\Sizes and Icons\TGA as the updater's icon installation does it.
if [ -d "$build/resources/icons" ]; then
  mkdir -p "$install/bmp"
  cp -r "$build/resources/icons/." "$install/bmp/"
  if [ -x "$install/nbupdater.exe" ]; then
    NIMBREL_ROOT="$root" "$install/nbupdater.exe" /installicons '\program files\qorv\nimbrel\bmp' >/dev/null
  fi
else
  echo "install-demo: the demo icon sets are not built (install oxygen-icon-theme)" >&2
fi
