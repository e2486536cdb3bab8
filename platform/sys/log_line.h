// The platform's own diagnostics: one line on stderr per call, "<area>: <text>".
// Each layer names its area once, as a constant called LogLine, so that its code writes
// LogLine("cannot open %s", path) and every line goes through the one routine here:
//   namespace plat::ipc { inline constexpr LogArea LogLine{"nimbrel ipc"}; }
// An area with a switch writes only while that environment variable is set. Any thread may log;
// a line is written in one piece, so lines of threads and processes never interleave.
#pragma once

namespace plat {

struct LogArea {
  const char* name;
  const char* onlyWhenSet = nullptr;  // environment variable that turns the area on; null: always

  void operator()(const char* format, ...) const __attribute__((format(printf, 2, 3)));
};

}  // namespace plat
