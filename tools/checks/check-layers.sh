#!/usr/bin/env bash
# Fails when code above platform/ includes what only the platform may, or reaches up a layer.
#   - Above platform/, an angle-bracket include names a C++ standard header; tests/ and bench/
#     may also include the test libraries (gtest, gmock, benchmark), and tools/nbgfx/ (the
#     build-time picture generator) Cairo; fuzz/ (libFuzzer harnesses, never part of a program) may
#     reach the store and the system directly to build hostile inputs. Everything else (POSIX, SDL, Cairo, Pango, SQLite, the
#     image decoders) goes through platform/.
#   - A quoted include names a file of the tree (from the root, or beside the including file), and
#     never one of a higher layer:
#     platform <- core <- weatherdata <- graphics <- skin <- views/shell; wake/ sees platform/ and
#     core/; tools/ the libraries; tests/, bench/ and fuzz/ everything.
#   - Files under tests/tools/checks/probes/ break these rules on purpose (the checks' own tests).
# Usage: check-layers.sh [tree]   (default: this repository)
set -euo pipefail
if [ $# -ge 1 ]; then
  cd "$1"
  mapfile -t files < <(find . -type f \( -name '*.cpp' -o -name '*.cc' -o -name '*.h' -o -name '*.hpp' \) | sed 's|^\./||' | sort)
else
  cd "$(dirname "$0")/../.."
  mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.cc' '*.h' '*.hpp')
fi
[ ${#files[@]} -eq 0 ] && exit 0

awk '
BEGIN {
  n = split("algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv " \
            "chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable " \
            "coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar " \
            "cwctype deque exception execution expected filesystem format forward_list fstream functional " \
            "future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale " \
            "map memory memory_resource mutex new numbers numeric optional ostream print queue random " \
            "ranges ratio regex scoped_allocator semaphore set shared_mutex source_location span sstream " \
            "stack stdexcept stop_token streambuf string string_view syncstream system_error thread tuple " \
            "type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector " \
            "version", std, " ")
  for (i = 1; i <= n; i++) standard[std[i]] = 1
  # What each folder may include with quotes.
  sees["core"] = "platform core"
  sees["weatherdata"] = "platform core weatherdata"
  sees["graphics"] = "platform core weatherdata graphics"
  sees["skin"] = "platform core weatherdata graphics skin"
  sees["views"] = "platform core weatherdata graphics skin views shell"
  sees["shell"] = sees["views"]
  sees["wake"] = "platform core wake"
  sees["tools"] = "platform core weatherdata graphics skin tools"
  sees["resources"] = "platform core resources"
  everything = "platform core weatherdata graphics skin views shell wake tools resources tests bench fuzz"
  sees["tests"] = everything
  sees["bench"] = everything
  sees["fuzz"] = everything
  for (i = 1; i < ARGC; i++) inTree[ARGV[i]] = 1
  bad = 0
}
function refuse(why) {
  printf "%s:%d: %s\n", FILENAME, FNR, why
  bad = 1
}
FNR == 1 {
  top = FILENAME
  sub(/\/.*/, "", top)
  probe = FILENAME ~ /^tests\/tools\/checks\/probes\//
}
top == "platform" || probe { next }
/^[ \t]*#[ \t]*include[ \t]*</ {
  header = $0
  sub(/^[ \t]*#[ \t]*include[ \t]*</, "", header)
  sub(/>.*/, "", header)
  if (header in standard) next
  if ((top == "tests" || top == "bench") && header ~ /^(gtest|gmock|benchmark)\//) next
  if (top == "fuzz") next
  if (FILENAME ~ /^tools\/nbgfx\// && header ~ /^cairo(\/|\.h$|-[a-z]+\.h$)/) next
  refuse("<" header "> is not a C++ standard header: only platform/ includes system and third-party headers")
  next
}
/^[ \t]*#[ \t]*include[ \t]*"/ {
  header = $0
  sub(/^[ \t]*#[ \t]*include[ \t]*"/, "", header)
  sub(/".*/, "", header)
  dir = FILENAME
  sub(/[^\/]*$/, "", dir)
  if ((dir header) in inTree) next  # beside the including file: the same layer
  folder = header
  sub(/\/.*/, "", folder)
  if (!(header in inTree)) {
    refuse("\"" header "\" is no file of the tree: system and third-party headers are for platform/ only")
    next
  }
  allowed = (top in sees) ? " " sees[top] " " : " " everything " "
  if (index(allowed, " " folder " ") == 0) refuse("\"" header "\": " top "/ may not include " folder "/ (a higher layer)")
}
END { exit bad }
' "${files[@]}" || {
  echo "check-layers: the includes above break the layer boundary (see tools/checks/check-layers.sh)" >&2
  exit 1
}
