/*
 * Decodes TGA bytes into separate colour planes in two calls. ReadHeader fills and checks the
 * header; the caller then provides planes of width x height bytes and passes the same bytes to
 * ReadPixels. ReadPixels repeats none of the checks, so it must run only after Result::Ok. Both
 * read through ByteReader, which keeps the position and supplies 255 once the data ends.
 */
#include "graphics/tga_reader.h"

#include <algorithm>

#include "platform/imaging/imaging.h"

namespace nbtga {

namespace {

// Bytes past the end of the data read as 255.
class ByteReader {
 public:
  ByteReader(std::span<const std::uint8_t> bytes, std::size_t position) : bytes_(bytes), pos_(position) {}

  std::uint8_t Next() {
    if (pos_ < bytes_.size()) return bytes_[pos_++];
    return 255;
  }

  // The next pixel as blue, green, red, alpha.
  void Pixel(int bytesPerPixel, std::uint8_t out[4]) {
    if (pos_ + static_cast<std::size_t>(bytesPerPixel) <= bytes_.size()) {
      const std::uint8_t* p = bytes_.data() + pos_;
      out[0] = p[0];
      out[1] = p[1];
      out[2] = p[2];
      out[3] = bytesPerPixel == 4 ? p[3] : std::uint8_t{255};
      pos_ += static_cast<std::size_t>(bytesPerPixel);
      return;
    }
    // Fewer bytes remain than a pixel needs, so each is fetched singly: with two left, blue and
    // green are real and red is 255.
    out[0] = Next();
    out[1] = Next();
    out[2] = Next();
    out[3] = bytesPerPixel == 4 ? Next() : std::uint8_t{255};
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_;
};

void Put(const Planes& planes, std::size_t index, const std::uint8_t bgra[4]) {
  planes.blue[index] = bgra[0];
  planes.green[index] = bgra[1];
  planes.red[index] = bgra[2];
  planes.alpha[index] = bgra[3];
}

}  // namespace

Result ReadHeader(std::span<const std::uint8_t> bytes, Header* header) {
  ByteReader in(bytes, 0);
  std::uint8_t raw[kHeaderSize];
  for (std::uint8_t& b : raw) b = in.Next();
  Header h;
  h.idLength = raw[0];
  h.colourMapType = raw[1];
  h.imageType = raw[2];
  // Low byte first: 0x40, 0x01 gives 0x0140 = 320.
  h.width = raw[12] | raw[13] << 8;
  h.height = raw[14] | raw[15] << 8;
  h.pixelDepth = raw[16];
  h.descriptor = raw[17];
  *header = h;
  // *header is already filled here, whatever the result. Only empty input counts as too short; a
  // partial header is judged with its absent bytes as 255.
  if (bytes.empty()) return Result::TooShort;
  if (h.colourMapType != 0 || (h.imageType != 2 && h.imageType != 10)) return Result::Refused;
  const plat::DecodeLimits limits = plat::GetDecodeLimits();
  // The product is taken in 64 bits because 65535 x 65535 overflows an int.
  if (h.width > limits.maxSide || h.height > limits.maxSide ||
      static_cast<std::int64_t>(h.width) * h.height > limits.maxPixels)
    return Result::TooLarge;
  return Result::Ok;
}

void ReadPixels(std::span<const std::uint8_t> bytes, const Header& header, const Planes& planes) {
  ByteReader in(bytes, kHeaderSize + static_cast<std::size_t>(header.idLength));
  const int width = header.width;
  const int bpp = header.bytesPerPixel();
  std::uint8_t pixel[4];
  for (int r = 0; r < header.height; ++r) {
    // Bottom-up data of height 3 fills rows 2, 1, 0.
    const int row = header.topDown() ? r : header.height - 1 - r;
    const std::size_t base = static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
    int column = 0;
    if (header.imageType == 2) {
      for (; column < width; ++column) {
        in.Pixel(bpp, pixel);
        Put(planes, base + static_cast<std::size_t>(column), pixel);
      }
      continue;
    }
    while (column < width) {
      // Past the end this yields 255, a run of 128 pixels of 255, so the loop still finishes.
      const int c = in.Next();
      if (c < 128) {
        // Raw packet: every pixel is read; those beyond the row are dropped.
        for (int k = 0; k <= c; ++k, ++column) {
          in.Pixel(bpp, pixel);
          if (column < width) Put(planes, base + static_cast<std::size_t>(column), pixel);
        }
      } else {
        // The low seven bits hold the count less one: 0x83 means 4 pixels. At column 8 of 10, two
        // are stored and two dropped.
        const int count = (c & 127) + 1;
        in.Pixel(bpp, pixel);
        const int end = std::min(width, column + count);
        for (; column < end; ++column) Put(planes, base + static_cast<std::size_t>(column), pixel);
        if (end == width) break;
      }
    }
  }
}

}  // namespace nbtga
