// Our own reader of Truevision TGA data: uncompressed (type 2) and run-length encoded (type 10)
// true colour, 32-bit (B, G, R, A) or any other depth read as 24-bit (B, G, R, alpha 255).
//
// Quirks kept on purpose: the row order comes from descriptor bit 0x10 (set: top row first), not
// 0x20; a run-length packet never continues into the next row (its surplus pixels are read and
// dropped); data that ends early reads as 255 bytes. Nothing is read beyond the given bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace nbtga {

constexpr std::size_t kHeaderSize = 18;

struct Header {
  int idLength = 0;
  int colourMapType = 0;
  int imageType = 0;
  int width = 0;
  int height = 0;
  int pixelDepth = 0;
  int descriptor = 0;
  bool topDown() const { return (descriptor & 0x10) != 0; }
  int bytesPerPixel() const { return pixelDepth == 32 ? 4 : 3; }
};

enum class Result { Ok, TooShort, Refused, TooLarge };

// Reads and checks the header (colour map type 0, image type 2 or 10, size within the imaging
// layer's limits).
Result ReadHeader(std::span<const std::uint8_t> bytes, Header* header);

// Where the pixels go: four planes of width x height bytes.
struct Planes {
  std::uint8_t* red;
  std::uint8_t* green;
  std::uint8_t* blue;
  std::uint8_t* alpha;
};

// Decodes the pixel data after a header read by ReadHeader into the planes.
void ReadPixels(std::span<const std::uint8_t> bytes, const Header& header, const Planes& planes);

}  // namespace nbtga
