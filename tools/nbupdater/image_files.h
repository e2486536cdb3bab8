// Map frames, previews and thumbnails as files: JPEG through the imaging layer, PNG through the
// drawing layer, BMP written here. Encoding and writing are apart, so that pictures are encoded
// on any thread and written in order. Each file is written beside its final name and renamed into
// place, so a reader never sees half a file.
#pragma once

#include <filesystem>
#include <vector>

#include "tools/nbupdater/sources/data_source.h"

namespace nbupdater {

// Quality of the map frames and previews the updater writes.
constexpr int kJpegQuality = 90;

// The file's bytes in *out; false (and *out empty) when the image cannot be encoded.
bool EncodeJpegImage(const Image& image, std::vector<unsigned char>* out, int quality = kJpegQuality);
// 24-bit, bottom-up.
bool EncodeBmpImage(const Image& image, std::vector<unsigned char>* out);

bool WriteFileBytes(const std::vector<unsigned char>& bytes, const std::filesystem::path& hostPath);
bool WritePngFile(const Image& image, const std::filesystem::path& hostPath);
bool WriteBmpFile(const Image& image, const std::filesystem::path& hostPath);

}  // namespace nbupdater
