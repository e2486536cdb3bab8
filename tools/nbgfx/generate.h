// Writes the source folder of one graphics library (PNG/, TARGA/, BITMAP/, JPEG/ with <id>.<ext>
// files, as nbres builds libraries from) for one resolution.
#pragma once

#include <filesystem>
#include <string>

#include "tools/nbgfx/catalogue.h"

namespace nbgfx {

struct WorldSources {
  std::filesystem::path earth;   // equirectangular day picture
  std::filesystem::path lights;  // equirectangular night lights
};

bool GenerateLibrarySources(Resolution resolution, const WorldSources& world,
                            const std::filesystem::path& folder, std::string* error);

}  // namespace nbgfx
