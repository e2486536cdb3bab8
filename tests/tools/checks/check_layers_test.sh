#!/usr/bin/env bash
# check_layers_test.sh <check-layers.sh>: the include check on a small tree of its own, once with
# every kind of fault it must refuse and once clean.
set -euo pipefail
check="$1"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
put() {
  mkdir -p "$tree/$(dirname "$1")"
  printf '%s\n' "$2" >"$tree/$1"
}
# What is allowed.
put platform/types.h '#pragma once'
put platform/sys/files.cpp $'#include <unistd.h>\n#include <sqlite3.h>\n#include "platform/types.h"'
put core/ok.h '#pragma once'
put core/ok.cpp $'#include <vector>\n#include <cstdio>\n#include "ok.h"\n#include "platform/types.h"'
put weatherdata/w.h $'#include "core/ok.h"'
put graphics/g.h $'#include "weatherdata/w.h"'
put shell/s.cpp $'#include "graphics/g.h"\n#include "weatherdata/w.h"'
put wake/k.cpp $'#include "core/ok.h"'
put tests/core/ok_test.cpp $'#include <gtest/gtest.h>\n#include "core/ok.h"\n#include "shell/s.cpp"'
put bench/bench_ok.cpp $'#include <benchmark/benchmark.h>\n#include "weatherdata/w.h"'
put tools/nbgfx/gfx.cpp $'#include <cairo.h>\n#include "graphics/g.h"'
put tests/tools/checks/probes/includes_cairo.cpp $'#include <cairo.h>'
if ! out="$(bash "$check" "$tree" 2>&1)"; then
  echo "a clean tree was refused:"
  echo "$out"
  exit 1
fi
# Each fault once.
put core/posix.cpp $'#include <unistd.h>'
put core/sqlite.cpp $'#include <sqlite3.h>'
put core/quoted.cpp $'#include "sqlite3.h"'
put weatherdata/up.cpp $'#include "graphics/g.h"'
put wake/up.cpp $'#include "weatherdata/w.h"'
put tools/other/cairo.cpp $'#include <cairo.h>'
put tests/core/posix_test.cpp $'#include <sys/wait.h>'
put bench/bench_sdl.cpp $'#include <SDL.h>'
if out="$(bash "$check" "$tree" 2>&1)"; then
  echo "faults were let through:"
  echo "$out"
  exit 1
fi
expected="bench/bench_sdl.cpp:1
core/posix.cpp:1
core/quoted.cpp:1
core/sqlite.cpp:1
tests/core/posix_test.cpp:1
tools/other/cairo.cpp:1
wake/up.cpp:1
weatherdata/up.cpp:1"
got="$(printf '%s\n' "$out" | grep -oE '^[^:]+:[0-9]+' | sort)"
if [ "$got" != "$expected" ]; then
  echo "refused other lines than expected:"
  echo "$out"
  exit 1
fi
echo "check-layers: clean tree accepted, the 8 faults refused"
