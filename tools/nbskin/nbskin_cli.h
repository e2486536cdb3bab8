// nbskin, the skin author's tool.
//
//   nbskin dump FILE [--device qvga|vga|qvga-landscape|vga-landscape]
//   nbskin expand TEXT --location N [--device ...]
//   nbskin value NAME --location N [--device ...]
//
// dump parses FILE (a skin file on this computer; its pages and fonts are looked for beside it)
// for the device's screen and prints the parsed skin, one layout, window, page or object a line
// (see skin/skin_dump.h); the parser's log lines follow on the error output. Exit code 0 when
// the skin loaded, 1 when it yielded nothing, 2 for a usage error.
//
// expand prints TEXT with its tokens expanded, and value the numeric value of an expression,
// for location N (counted from 0) of the device under NIMBREL_ROOT, now, with the record a page
// without selection objects starts with, in the user's units. Exit code 1 when the device has no
// such location.
#pragma once

#include <string>
#include <vector>

namespace nbskin {

struct CliResult {
  int exitCode = 0;
  std::string out;  // UTF-8
  std::string err;
};

// args without the program name.
CliResult RunNbskin(const std::vector<std::string>& args);

}  // namespace nbskin
