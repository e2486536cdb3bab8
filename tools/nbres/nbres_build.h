// Building resource libraries from sources.
//
// A source folder holds:
//   strings.txt        the string table: UTF-8 lines "id<TAB>text" (escapes \n \t \r \\; '#' comments)
//   BITMAP/<id>.bmp    bitmaps (RT_BITMAP)
//   RCDATA/<id>.*      raw data (RT_RCDATA)
//   <TYPE>/<id>.*      resources of a named type: PNG, TARGA, JPEG, GIF, or any other name of up
//                      to 8 letters and digits (folder names are taken in upper case)
// A file's name up to its first '.' is its decimal id. Files whose names start with '.' and
// README files are skipped; anything else is an error.
//
// A manifest file instead lists the sources, one a line, paths relative to the manifest:
//   strings <path>
//   <TYPE> <id> <path>
// Blank lines and lines starting with '#' are skipped.
//
// BITMAP, PNG, JPEG and GIF resources must hold files of that format.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/res/res.h"

namespace nbres {

bool CollectSources(const std::filesystem::path& source, std::vector<plat::ResourceItem>* items,
                    std::string* error);

// Collects, builds and writes the library (through a temporary file, so that a failed build
// leaves no half-written library behind).
bool BuildLibrary(const std::filesystem::path& source, const std::filesystem::path& output,
                  std::string* error);

// One line per resource: "<type> <id> <size>" and, for strings, the text with escapes.
bool ListLibrary(const std::filesystem::path& library, std::string* listing, std::string* error);

}  // namespace nbres
