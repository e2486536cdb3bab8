// A contact sheet of two built graphics libraries: one row per resource and form, each picture
// at its own size and magnified, normal resolution beside high resolution, on a checkerboard
// that shows the transparent parts.
#pragma once

#include <filesystem>
#include <string>

namespace nbgfx {

bool WriteContactSheet(const std::filesystem::path& qvgaLibrary, const std::filesystem::path& vgaLibrary,
                       const std::filesystem::path& output, std::string* error);

}  // namespace nbgfx
