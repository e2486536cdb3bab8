// Our own BMP reader: core (12-byte) and 40/52/56/108/124-byte info headers; 1, 4 and 8 bits
// with a palette (RLE4 and RLE8 too), 16 and 32 bits (plain or with channel masks), 24 bits.
// Every read is checked against the data's end before it happens.
#include <bit>
#include <cstring>

#include "platform/imaging/decode_internal.h"

namespace plat::imaging_detail {

namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6;

// Bytes are combined one at a time, lowest first, so neither the alignment of p nor the byte order
// of the machine matters.
std::uint32_t U16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t U32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  // Finds where the mask starts and how wide it is: 0x07E0 has 5 trailing and 21 leading zeros,
  // giving shift 5 and 6 bits. A zero mask keeps bits at 0, and Extract must return early for it.
  explicit Channel(std::uint32_t m = 0) : mask(m) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    bits = 32 - std::countl_zero(m) - shift;
  }
  std::uint32_t Extract(std::uint32_t value) const {
    if (mask == 0) return 0;
    std::uint32_t v = (value & mask) >> shift;
    // Wide channels keep their top 8 bits. Narrow ones are scaled to 0..255 with rounding: 16 in a
    // 5-bit channel gives (16 * 255 + 15) / 31 = 132, and 31 gives 255.
    if (bits >= 8) return v >> (bits - 8);
    const std::uint32_t max = (1u << bits) - 1;
    return (v * 255 + max / 2) / max;
  }
};

struct Layout {
  std::int64_t width = 0;
  std::int64_t height = 0;  // rows, positive
  bool topDown = false;
  int bpp = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t dataOffset = 0;
  Channel red, green, blue, alpha;
  std::uint32_t palette[256] = {};
  int paletteCount = 0;
};

std::uint32_t* RowOf(DecodedImage* out, const Layout& layout, std::int64_t fileRow) {
  // Rows are stored bottom first unless the height was negative: in a bottom-up image of height
  // 10, file row 0 lands in output row 9.
  const std::int64_t y = layout.topDown ? fileRow : layout.height - 1 - fileRow;
  return out->argb.data() + y * layout.width;
}

DecodeResult ReadUncompressed(std::span<const std::uint8_t> b, const Layout& L, DecodedImage* out) {
  // rowBytes is what the pixels need, stride what a row takes when padded to 4 bytes. Three 24-bit
  // pixels need 9 bytes and take 12.
  const std::int64_t rowBytes = (L.width * L.bpp + 7) / 8;
  const std::int64_t stride = ((L.width * L.bpp + 31) / 32) * 4;
  // The last row's padding may be missing.
  if (static_cast<std::int64_t>(L.dataOffset) + stride * (L.height - 1) + rowBytes >
      static_cast<std::int64_t>(b.size()))
    return DecodeResult::Truncated;
  for (std::int64_t r = 0; r < L.height; ++r) {
    const std::uint8_t* src = b.data() + L.dataOffset + r * stride;
    std::uint32_t* dest = RowOf(out, L, r);
    for (std::int64_t x = 0; x < L.width; ++x) {
      std::uint32_t pixel = 0xFF000000u;
      switch (L.bpp) {
        case 1:
        case 4:
        case 8: {
          // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 3 starts at bit
          // 12, so it is byte 1 with shift 0, the low half.
          const std::int64_t bit = x * L.bpp;
          const int shift = 8 - L.bpp - static_cast<int>(bit % 8);
          const int index = (src[bit / 8] >> shift) & ((1 << L.bpp) - 1);
          // An index past the stored palette gives opaque black instead of reading an unset entry.
          pixel = index < L.paletteCount ? L.palette[index] : 0xFF000000u;
          break;
        }
        case 24: {
          const std::uint8_t* p = src + x * 3;
          pixel = 0xFF000000u | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
          break;
        }
        case 16:
        case 32: {
          const std::uint32_t v = L.bpp == 16 ? U16(src + x * 2) : U32(src + x * 4);
          // Without an alpha mask the pixel is opaque.
          const std::uint32_t a = L.alpha.mask ? L.alpha.Extract(v) : 255;
          pixel = (a << 24) | (L.red.Extract(v) << 16) | (L.green.Extract(v) << 8) | L.blue.Extract(v);
          break;
        }
        default:
          return DecodeResult::Malformed;
      }
      dest[x] = pixel;
    }
  }
  return DecodeResult::Ok;
}

// Pixels that the codes skip stay transparent.
DecodeResult ReadRle(std::span<const std::uint8_t> b, const Layout& L, DecodedImage* out) {
  std::size_t pos = L.dataOffset;
  std::int64_t x = 0, row = 0;
  const bool four = L.bpp == 4;
  auto put = [&](int index) {
    // Pixels outside the image are dropped but x still advances, so a run that is too long is
    // clipped at the right edge and does not wrap into the next row.
    if (x < L.width && row < L.height) {
      RowOf(out, L, row)[x] = index < L.paletteCount ? L.palette[index] : 0xFF000000u;
    }
    ++x;
  };
  while (true) {
    if (pos + 2 > b.size()) return DecodeResult::Truncated;
    const int count = b[pos], value = b[pos + 1];
    pos += 2;
    if (count > 0) {
      // In RLE4 the two halves of the value alternate, high half first: count 5 with value 0x12
      // gives 1, 2, 1, 2, 1.
      for (int i = 0; i < count; ++i) put(four ? ((i & 1) ? (value & 15) : (value >> 4)) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++row;
    } else if (value == 1) {  // end of bitmap
      return DecodeResult::Ok;
    } else if (value == 2) {  // delta
      if (pos + 2 > b.size()) return DecodeResult::Truncated;
      // The offsets are unsigned bytes, so a delta moves right and onward in file rows, never
      // back.
      x += b[pos];
      row += b[pos + 1];
      pos += 2;
    } else {  // absolute run of `value` pixels, padded to 16 bits
      const std::size_t bytes =
          four ? (static_cast<std::size_t>(value) + 1) / 2 : static_cast<std::size_t>(value);
      // Five RLE4 pixels take 3 bytes and are padded to 4. The padding must be present in the data
      // and is stepped over after the run.
      const std::size_t padded = (bytes + 1) & ~std::size_t{1};
      if (pos + padded > b.size()) return DecodeResult::Truncated;
      for (int i = 0; i < value; ++i) {
        const std::uint8_t byte = b[pos + (four ? i / 2 : i)];
        put(four ? ((i & 1) ? (byte & 15) : (byte >> 4)) : byte);
      }
      pos += padded;
    }
    // Data that fills the last row and moves on is accepted even without an end-of-bitmap code.
    if (row >= L.height) return DecodeResult::Ok;  // nothing more can land
  }
}

}  // namespace

DecodeResult DecodeBmp(std::span<const std::uint8_t> b, DecodedImage* out) {
  // The 14-byte file header and the smallest info header must be there before any field is read.
  if (b.size() < 14 + 12) return DecodeResult::Truncated;
  if (b[0] != 'B' || b[1] != 'M') return DecodeResult::UnknownFormat;
  Layout L;
  L.dataOffset = U32(&b[10]);
  const std::uint32_t headerSize = U32(&b[14]);
  const bool core = headerSize == 12;
  if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
      headerSize != 124)
    return DecodeResult::Malformed;
  if (14 + static_cast<std::uint64_t>(headerSize) > b.size()) return DecodeResult::Truncated;
  const std::uint8_t* h = &b[14];
  std::int64_t rawHeight = 0;
  int planes = 0;
  // The 12-byte header has unsigned 16-bit sizes and no compression field, so such a file stays
  // kRgb and bottom-up.
  if (core) {
    L.width = U16(h + 4);
    rawHeight = U16(h + 6);
    planes = static_cast<int>(U16(h + 8));
    L.bpp = static_cast<int>(U16(h + 10));
  } else {
    // Read as signed: a negative width is then refused by CheckDimensions, while a negative height
    // marks rows stored top first. The 64-bit rawHeight lets even the lowest 32-bit value be
    // negated without overflow.
    L.width = static_cast<std::int32_t>(U32(h + 4));
    rawHeight = static_cast<std::int32_t>(U32(h + 8));
    planes = static_cast<int>(U16(h + 12));
    L.bpp = static_cast<int>(U16(h + 14));
    L.compression = U32(h + 16);
  }
  if (planes != 1) return DecodeResult::Malformed;
  L.topDown = rawHeight < 0;
  L.height = rawHeight < 0 ? -rawHeight : rawHeight;
  // Must come before the allocation and the row arithmetic, which rely on positive, bounded sides.
  const DecodeResult sized = CheckDimensions(L.width, L.height);
  if (sized != DecodeResult::Ok) return sized;

  switch (L.compression) {
    case kRgb:
      if (L.bpp != 1 && L.bpp != 4 && L.bpp != 8 && L.bpp != 16 && L.bpp != 24 && L.bpp != 32)
        return DecodeResult::Malformed;
      break;
    case kRle8:
      if (L.bpp != 8) return DecodeResult::Malformed;
      break;
    case kRle4:
      if (L.bpp != 4) return DecodeResult::Malformed;
      break;
    case kBitfields:
    case kAlphaBitfields:
      if (L.bpp != 16 && L.bpp != 32) return DecodeResult::Malformed;
      break;
    default:
      return DecodeResult::Malformed;
  }

  // Tracks where the palette would begin; masks stored after a 40-byte header push it further on.
  std::size_t tableAt = 14 + headerSize;
  if (L.compression == kBitfields || L.compression == kAlphaBitfields) {
    if (headerSize == 40) {
      // Masks follow a 40-byte header.
      const std::size_t masks = L.compression == kAlphaBitfields ? 4 : 3;
      if (tableAt + masks * 4 > b.size()) return DecodeResult::Truncated;
      L.red = Channel(U32(&b[tableAt]));
      L.green = Channel(U32(&b[tableAt + 4]));
      L.blue = Channel(U32(&b[tableAt + 8]));
      if (masks == 4) L.alpha = Channel(U32(&b[tableAt + 12]));
      tableAt += masks * 4;
    } else {
      // Larger headers hold the masks themselves, within the header length already checked. A
      // 52-byte header ends before the alpha mask, so alpha stays unset there.
      L.red = Channel(U32(h + 40));
      L.green = Channel(U32(h + 44));
      L.blue = Channel(U32(h + 48));
      if (headerSize >= 56) L.alpha = Channel(U32(h + 52));
    }
  } else if (L.bpp == 16) {
    // Plain 16-bit pixels carry 5 bits per channel; the top bit belongs to no mask and is ignored.
    L.red = Channel(0x7C00);
    L.green = Channel(0x03E0);
    L.blue = Channel(0x001F);
  } else if (L.bpp == 32) {
    // The fourth byte of plain 32-bit rows is unused.
    L.red = Channel(0x00FF0000);
    L.green = Channel(0x0000FF00);
    L.blue = Channel(0x000000FF);
  }

  if (L.bpp <= 8) {
    // A count of 0 means the full table for the depth, 16 entries at 4 bits. More than the depth
    // can index is refused, which also keeps the count within the 256 slots of the palette.
    const std::uint32_t used = core ? 0 : U32(h + 32);
    const std::uint32_t maxEntries = 1u << L.bpp;
    if (used > maxEntries) return DecodeResult::Malformed;
    L.paletteCount = static_cast<int>(used ? used : maxEntries);
    const std::size_t entry = core ? 3 : 4;
    // Some writers announce more entries than they store before the pixels; take what is there.
    std::size_t available = (b.size() > tableAt) ? (b.size() - tableAt) / entry : 0;
    // The table cannot run into the pixels: with it at 54 and the pixels at 118, 64 bytes leave
    // room for 16 four-byte entries even if 256 were announced.
    if (L.dataOffset > tableAt)
      available = std::min<std::size_t>(available, (L.dataOffset - tableAt) / entry);
    if (available == 0) return DecodeResult::Truncated;
    L.paletteCount = std::min<int>(L.paletteCount, static_cast<int>(available));
    for (int i = 0; i < L.paletteCount; ++i) {
      const std::uint8_t* p = &b[tableAt + static_cast<std::size_t>(i) * entry];
      L.palette[i] = 0xFF000000u | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    }
  }
  // Both readers start at dataOffset, so it has to lie past the header and inside the data.
  if (L.dataOffset < 14 + headerSize || L.dataOffset >= b.size()) return DecodeResult::Truncated;

  // The zero fill matters for RLE, where skipped pixels keep it.
  if (!TryResize(out->argb, static_cast<std::size_t>(L.width * L.height))) return DecodeResult::NoMemory;
  const bool rle = L.compression == kRle8 || L.compression == kRle4;
  const DecodeResult read = rle ? ReadRle(b, L, out) : ReadUncompressed(b, L, out);
  if (read != DecodeResult::Ok) return read;
  out->width = static_cast<int>(L.width);
  out->height = static_cast<int>(L.height);
  out->format = ImageFormat::Bmp;
  // RLE images count as having alpha because skipped pixels stay transparent, even though the
  // palette colours are opaque.
  out->hasAlpha = rle || L.alpha.mask != 0;
  if (!core) {
    const auto ppm = static_cast<std::int32_t>(U32(h + 24));
    const auto ppmY = static_cast<std::int32_t>(U32(h + 28));
    // Converts pixels per metre to dots per inch: 2835 gives about 72. Zero or negative values
    // leave the output's own default.
    if (ppm > 0) out->dpiX = ppm * 0.0254;
    if (ppmY > 0) out->dpiY = ppmY * 0.0254;
  }
  return DecodeResult::Ok;
}

}  // namespace plat::imaging_detail
