// JPEG encoding of 32-bit ARGB pixels (B, G, R, A bytes in memory, rows from the top, as the
// decoders and DIB sections hold them). JPEG has no alpha: the alpha byte is ignored.
//
// Refused with E_INVALIDARG: a null pointer, a side below 1 or above kMaxJpegSide, a row pitch
// whose magnitude is below width x 4, a quality outside 1..100. A negative stride walks the rows
// upwards from `argb` (the top row), as for bottom-up bitmaps.
#pragma once

#include <filesystem>
#include <vector>

#include "platform/types.h"

namespace plat {

// The format's own limit on either side.
inline constexpr int kMaxJpegSide = 65500;

// Replaces *out with the encoded file (baseline, JFIF, Huffman tables optimised). On failure
// *out is empty.
HRESULT EncodeJpeg(const BYTE* argb, int width, int height, int stride, int quality, std::vector<BYTE>* out);

// Encodes, writes beside the final name and renames into place, so a reader sees the old file
// or the whole new one, never a part. The folder must exist.
HRESULT WriteJpegFile(const std::filesystem::path& hostPath, const BYTE* argb, int width, int height,
                      int stride, int quality);
// Same on a device path ("\program files\..."); a refused path is ERROR_PATH_NOT_FOUND.
HRESULT WriteJpegDeviceFile(LPCWSTR devicePath, const BYTE* argb, int width, int height, int stride,
                            int quality);

}  // namespace plat
