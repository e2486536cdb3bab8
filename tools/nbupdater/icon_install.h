// The updater's icon installation: finds the icon sets in a folder and registers each under the
// Icons, Icons\Sizes and Icons\TGA keys the programs read.
//
// A set is the folder itself or one of its subfolders (by name) holding an icon library (the
// first "*.dll" by name whose test icon, resource 1001, loads) or a test icon "1.png", "1.bmp" or
// "1.tga" (any case). Its size is the test icon's width, its type 1 BMP, 2 TGA or 3 PNG.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/types.h"

namespace nbupdater {

struct FoundIconSet {
  std::wstring name;    // the folder's name
  std::wstring folder;  // device path
  DWORD size = 0;
  DWORD type = 0;
};

std::vector<FoundIconSet> FindIconSets(const std::filesystem::path& hostFolder);
// Writes the set's three values (the keys are created when missing).
void RegisterIconSet(const FoundIconSet& set);

}  // namespace nbupdater
