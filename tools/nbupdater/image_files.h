// Map frames and thumbnails as files: PNG through the drawing layer, BMP written here. Each file
// is written beside its final name and renamed into place, so a reader never sees half a file.
#pragma once

#include <filesystem>

#include "tools/nbupdater/sources/data_source.h"

namespace nbupdater {

bool WritePngFile(const Image& image, const std::filesystem::path& hostPath);
// 24-bit, bottom-up.
bool WriteBmpFile(const Image& image, const std::filesystem::path& hostPath);

}  // namespace nbupdater
