#!/usr/bin/env bash
# Lays out a fresh demo device root and shows what it holds.
set -euo pipefail
build="$1"
root="$2"
rm -rf "$root"
mkdir -p "$root"
export NIMBREL_ROOT="$root"
if [ -x "$build/tools/nbreg/nbreg" ]; then
  "$build/tools/nbreg/nbreg" import tools/demo/demo-device.reg
  "$build/tools/nbreg/nbreg" export
else
  echo "nbreg is not built yet"
fi
