// Map frames, previews and thumbnails as files: JPEG through the imaging layer, PNG through the
// drawing layer, BMP written here. Each file is written beside its final name and renamed into
// place, so a reader never sees half a file.
#pragma once

#include <filesystem>

#include "tools/nbupdater/sources/data_source.h"

namespace nbupdater {

// Quality of the map frames and previews the updater writes.
constexpr int kJpegQuality = 90;

bool WriteJpegFile(const Image& image, const std::filesystem::path& hostPath, int quality = kJpegQuality);
bool WritePngFile(const Image& image, const std::filesystem::path& hostPath);
// 24-bit, bottom-up.
bool WriteBmpFile(const Image& image, const std::filesystem::path& hostPath);

}  // namespace nbupdater
