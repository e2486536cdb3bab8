// nbres: builds and lists resource libraries.
//   nbres build <source folder | manifest> -o <library>
//   nbres list <library>
#include <cstdio>
#include <string>

#include "tools/nbres/nbres_build.h"

namespace {

// Returns the exit status for wrong usage, so main can print the help and leave in one statement.
int Usage() {
  std::fputs(
      "usage: nbres build <source folder | manifest> -o <library>\n"
      "       nbres list <library>\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  std::string error;
  if (command == "build") {
    std::string source, output;
    // The source and -o may come in either order. A repeated -o replaces the earlier output, while
    // a second source is a usage error. Status 1 is left for a build or listing that fails, so
    // scripts can tell it from a mistyped command.
    for (int i = 2; i < argc; ++i) {
      const std::string arg = argv[i];
      if (arg == "-o" && i + 1 < argc)
        output = argv[++i];
      else if (source.empty())
        source = arg;
      else
        return Usage();
    }
    if (source.empty() || output.empty()) return Usage();
    if (!nbres::BuildLibrary(source, output, &error)) {
      std::fprintf(stderr, "nbres: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  if (command == "list" && argc == 3) {
    std::string listing;
    if (!nbres::ListLibrary(argv[2], &listing, &error)) {
      std::fprintf(stderr, "nbres: %s\n", error.c_str());
      return 1;
    }
    std::fputs(listing.c_str(), stdout);
    return 0;
  }
  return Usage();
}
