/*
 * Decodes image files from the fixture folder and headers built in memory, and checks the pixels,
 * the result codes and what is left in the picture after a refusal. Good files are compared with
 * the shared 8 x 6 pattern or with known block colours. Bad input comes from real files that are
 * cut short or have bytes changed, and from small hand-built headers that claim huge sizes. The
 * decode limits are state shared by the whole process, so the test that tightens them puts the
 * saved values back before it ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/imaging/imaging.h"
#include "platform/res/res.h"
#include "tests/platform/imaging/image_test_util.h"

using namespace nbtest;
using plat::DecodedImage;
using plat::DecodeImage;
using plat::DecodeResult;
using plat::ImageFormat;

namespace {

std::uint32_t Rgb(std::uint32_t argb) { return argb & 0xFFFFFFu; }
int Channel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// Shifts 0, 8 and 16 are compared and alpha is not, so callers check alpha on their own.
bool CloseRgb(std::uint32_t got, std::uint32_t want, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(Channel(got, shift) - Channel(want, shift)) > tolerance) return false;
  return true;
}

// Overwrites four bytes in place and does not grow the vector, so at + 4 must lie within it. PNG
// fields need bigEndian, BMP fields the default.
void Put32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x, bool bigEndian = false) {
  for (int i = 0; i < 4; ++i)
    v[at + i] = static_cast<std::uint8_t>(bigEndian ? x >> (24 - 8 * i) : x >> (8 * i));
}

// Builds a signature, an IHDR and an IEND with no pixel data between them. The IHDR checksum is
// correct, so a decoder that checks it still gets as far as the claimed size.
std::vector<std::uint8_t> PngWithHeader(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The chunk type stands in front of the 13 data bytes because a PNG checksum covers both, but
  // not the length field. After width and height come 8 bits a channel and colour type 6, which is
  // RGB with alpha.
  std::vector<std::uint8_t> ihdr = {'I', 'H', 'D', 'R', 0, 0, 0, 0, 0, 0, 0, 0, 8, 6, 0, 0, 0};
  Put32(ihdr, 4, width, true);
  Put32(ihdr, 8, height, true);
  std::vector<std::uint8_t> chunk(4);
  Put32(chunk, 0, 13, true);
  chunk.insert(chunk.end(), ihdr.begin(), ihdr.end());
  chunk.resize(chunk.size() + 4);
  Put32(chunk, chunk.size() - 4, plat::Crc32(ihdr), true);
  png.insert(png.end(), chunk.begin(), chunk.end());
  // IEND carries no data, so its checksum is a constant and can be written out.
  const std::uint8_t iend[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  png.insert(png.end(), std::begin(iend), std::end(iend));
  return png;
}

// Fills a 14-byte file header and a 40-byte info header, 54 bytes in all, with no rows behind
// them. The compression field at offset 30 stays 0, which means uncompressed.
std::vector<std::uint8_t> BmpWithHeader(std::int32_t width, std::int32_t height, int bpp) {
  std::vector<std::uint8_t> b(54, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, 54);
  Put32(b, 10, 54);
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<std::uint32_t>(width));
  Put32(b, 22, static_cast<std::uint32_t>(height));
  b[26] = 1;
  b[28] = static_cast<std::uint8_t>(bpp);
  return b;
}

// A 24-bit BMP written here, so that row order and padding are known exactly.
std::vector<std::uint8_t> Bmp24(int width, int height, bool topDown) {
  // BMP rows are padded to a multiple of four bytes: width 5 needs 15 bytes, (15 + 3) & ~3 gives
  // 16, so one padding byte follows each row.
  const int stride = (width * 3 + 3) & ~3;
  // A negative height in the header marks the rows as stored from the top down.
  auto b = BmpWithHeader(width, topDown ? -height : height, 24);
  for (int fileRow = 0; fileRow < height; ++fileRow) {
    // Maps a row in the file to a picture row. For height 3 stored bottom-up, file row 0 holds y 2
    // and file row 2 holds y 0.
    const int y = topDown ? fileRow : height - 1 - fileRow;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t rgb = PatternRgb(x, y);
      // BMP stores blue first, and the low byte of 0xRRGGBB is blue.
      b.push_back(static_cast<std::uint8_t>(rgb));
      b.push_back(static_cast<std::uint8_t>(rgb >> 8));
      b.push_back(static_cast<std::uint8_t>(rgb >> 16));
    }
    b.resize(b.size() + static_cast<std::size_t>(stride - width * 3));
  }
  // The file size can be set only now, as the header was written with 54 before the rows were
  // added.
  Put32(b, 2, static_cast<std::uint32_t>(b.size()));
  return b;
}

struct FileCase {
  const char* name;
  ImageFormat format;
  bool alpha;     // columns 6 and 7 carry the pattern's alpha
  int tolerance;  // per channel, for lossy files
  int scale;      // fixture pixels per pattern pixel
};

const FileCase kFiles[] = {
    {"rgba.png", ImageFormat::Png, true, 0, 1},        {"rgb.png", ImageFormat::Png, false, 0, 1},
    {"interlaced.png", ImageFormat::Png, false, 0, 1}, {"rgb24.bmp", ImageFormat::Bmp, false, 0, 1},
    {"pal8.bmp", ImageFormat::Bmp, false, 0, 1},       {"rle8.bmp", ImageFormat::Bmp, false, 0, 1},
    {"rgb565.bmp", ImageFormat::Bmp, false, 0, 1},     {"rgba32_v5.bmp", ImageFormat::Bmp, true, 0, 1},
    {"interlaced.gif", ImageFormat::Gif, false, 0, 1},
};

}  // namespace

// Size and pixel count are asserted before the loop, because it indexes argb by y * 8 + x and
// would read past the end of a smaller picture.
TEST(ImageDecode, RealFilesGiveThePattern) {
  for (const FileCase& c : kFiles) {
    SCOPED_TRACE(c.name);
    DecodedImage picture;
    ASSERT_EQ(plat::DecodeImageFile(Fixture(c.name), &picture), DecodeResult::Ok);
    EXPECT_EQ(picture.format, c.format);
    ASSERT_EQ(picture.width, 8);
    ASSERT_EQ(picture.height, 6);
    ASSERT_EQ(picture.argb.size(), 48u);
    EXPECT_EQ(picture.frameCount(), 1);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) {
        const std::uint32_t p = picture.argb[static_cast<std::size_t>(y * 8 + x)];
        const std::uint32_t alpha = c.alpha ? PatternAlpha(x) : 255u;
        EXPECT_EQ(p >> 24, alpha) << x << "," << y;
        // A fully transparent pixel shows no colour, so its RGB is left unchecked.
        if (alpha != 0) {
          EXPECT_TRUE(CloseRgb(p, PatternRgb(x, y), c.tolerance)) << std::hex << p << " at " << x << "," << y;
        }
      }
  }
}

// One picture object takes four decodes in turn, so each decode has to replace what the one before
// it left there. In the 8-wide pictures index 7 is the end of the top row, 8 * 5 the start of the
// bottom row and 8 * 5 + 7 the last pixel.
TEST(ImageDecode, PaletteTransparencyAndGreyFiles) {
  DecodedImage picture;
  ASSERT_EQ(plat::DecodeImageFile(Fixture("palette_trns.png"), &picture), DecodeResult::Ok);
  EXPECT_TRUE(picture.hasAlpha);
  EXPECT_EQ(picture.argb[7] >> 24, 0u);  // column 7 is transparent
  EXPECT_EQ(picture.argb[0], 0xFFFF0000u);

  ASSERT_EQ(plat::DecodeImageFile(Fixture("still_trns.gif"), &picture), DecodeResult::Ok);
  EXPECT_TRUE(picture.hasAlpha);
  EXPECT_EQ(picture.argb[7] >> 24, 0u);
  EXPECT_EQ(picture.argb[8 * 5], 0xFF00FF00u);

  ASSERT_EQ(plat::DecodeImageFile(Fixture("gray16.png"), &picture), DecodeResult::Ok);
  // A grey pixel has three equal channels; the two comparisons below chain blue to green and green
  // to red.
  const std::uint32_t grey = picture.argb[0];
  EXPECT_EQ(Channel(grey, 0), Channel(grey, 8));
  EXPECT_EQ(Channel(grey, 8), Channel(grey, 16));
  EXPECT_EQ(picture.argb[8 * 5 + 7], 0xFFFFFFFFu);  // white stays white

  ASSERT_EQ(plat::DecodeImageFile(Fixture("mono1.bmp"), &picture), DecodeResult::Ok);
  EXPECT_EQ(Rgb(picture.argb[8 * 5 + 7]), 0xFFFFFFu);
  for (std::uint32_t p : picture.argb) EXPECT_TRUE(Rgb(p) == 0 || Rgb(p) == 0xFFFFFFu);
}

// Takes one pixel from the middle of each 16 x 16 quadrant, away from the edges where JPEG loss is
// greatest. For b = 3 the index is (8 + 16) * 32 + 8 + 16 = 792, which is row 24, column 24. The
// tolerance of 24 a channel allows for the lossy coding.
TEST(ImageDecode, JpegVariantsKeepTheirBlocks) {
  const std::uint32_t blocks[4] = {0xC81E1Eu, 0x1EC81Eu, 0x1E1EC8u, 0xF0F0F0u};
  for (const char* name : {"blocks.jpg", "blocks_progressive.jpg", "blocks_cmyk.jpg"}) {
    SCOPED_TRACE(name);
    DecodedImage picture;
    ASSERT_EQ(plat::DecodeImageFile(Fixture(name), &picture), DecodeResult::Ok);
    ASSERT_EQ(picture.width, 32);
    ASSERT_EQ(picture.height, 32);
    EXPECT_FALSE(picture.hasAlpha);
    for (int b = 0; b < 4; ++b) {
      const std::uint32_t p =
          picture.argb[static_cast<std::size_t>((8 + (b / 2) * 16) * 32 + 8 + (b % 2) * 16)];
      EXPECT_EQ(p >> 24, 255u);
      EXPECT_TRUE(CloseRgb(p, blocks[b], 24)) << std::hex << p;
    }
  }
  DecodedImage grey;
  ASSERT_EQ(plat::DecodeImageFile(Fixture("blocks_gray.jpg"), &grey), DecodeResult::Ok);
  EXPECT_EQ(Channel(grey.argb[0], 0), Channel(grey.argb[0], 16));
}

TEST(ImageDecode, BmpRowOrderFollowsTheHeightSign) {
  for (bool topDown : {false, true}) {
    DecodedImage picture;
    // Five pixels take 15 bytes, so each row also carries a padding byte that must not shift the
    // next row.
    ASSERT_EQ(DecodeImage(Bmp24(5, 3, topDown), &picture), DecodeResult::Ok);
    ASSERT_EQ(picture.width, 5);
    ASSERT_EQ(picture.height, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x)
        EXPECT_EQ(Rgb(picture.argb[static_cast<std::size_t>(y * 5 + x)]), PatternRgb(x, y));
  }
}

// The frame count is reported as 3 even when later frames are not asked for. With them, argb holds
// the first frame and moreFrames the rest, so moreFrames[0] is the second frame and moreFrames[1]
// the third.
TEST(ImageDecode, GifAnimationFramesAreComposed) {
  DecodedImage picture;
  int frames = 0;
  const auto bytes = ReadBytes(Fixture("anim3.gif"));
  ASSERT_EQ(DecodeImage(bytes, &picture, false, &frames), DecodeResult::Ok);
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(picture.frameCount(), 1);  // only the first frame was kept
  ASSERT_EQ(DecodeImage(bytes, &picture, true, &frames), DecodeResult::Ok);
  ASSERT_EQ(picture.frameCount(), 3);
  EXPECT_EQ(picture.argb[0], 0xFFFF0000u);
  EXPECT_EQ(picture.moreFrames[0][23], 0xFF00FF00u);
  EXPECT_EQ(picture.moreFrames[1][0], 0xFF0000FFu);
}

TEST(ImageDecode, TruncatedCopiesAreRefused) {
  // Bytes that may go missing at the end without loss: an RLE end-of-bitmap code, a BMP's last
  // row padding, a PNG's IEND chunk.
  const struct {
    const char* name;
    std::size_t optionalTail;
  } kCases[] = {
      {"rgba.png", 12},       {"interlaced.png", 12}, {"blocks.jpg", 0},     {"blocks_progressive.jpg", 0},
      {"blocks_cmyk.jpg", 0}, {"anim3.gif", 0},       {"interlaced.gif", 0}, {"rgb24.bmp", 0},
      {"pal8.bmp", 0},        {"rle8.bmp", 2},        {"rgba32_v5.bmp", 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto bytes = ReadBytes(Fixture(c.name));
    ASSERT_GT(bytes.size(), c.optionalTail);
    // Tries each prefix from 0 bytes up to one byte short of what the file cannot do without. With
    // a tail of 12, the longest prefix lacks 13 bytes, so it loses the IEND chunk and one byte
    // before it.
    for (std::size_t n = 0; n + c.optionalTail < bytes.size(); ++n) {
      DecodedImage picture;
      // All frames are asked for, so that a cut in a later frame of the animation counts as well.
      const DecodeResult r = DecodeImage(std::span(bytes.data(), n), &picture, true);
      EXPECT_NE(r, DecodeResult::Ok) << "prefix of " << n << " bytes decoded";
      // A refused decode must not leave a partial picture behind.
      EXPECT_TRUE(picture.argb.empty());
    }
  }
}

TEST(ImageDecode, DamagedHeadersAreRefused) {
  struct Damage {
    const char* name;
    std::size_t offset;
    std::uint8_t value;
  };
  // Each case changes a single byte of an otherwise good file. BMP fields are little-endian, so
  // 0x7F at offset 13 lands in the top byte of the pixel offset and makes it at least 0x7F000000.
  const Damage kCases[] = {
      {"rgba.png", 17, 0x7F},      // IHDR width: the chunk's CRC no longer holds
      {"rgba.png", 0, 0x88},       // signature
      {"rgb24.bmp", 28, 7},        // 7 bits a pixel
      {"rgb24.bmp", 14, 99},       // unknown info header size
      {"rgb24.bmp", 26, 2},        // two planes
      {"rgb24.bmp", 30, 9},        // unknown compression
      {"rgb24.bmp", 13, 0x7F},     // pixel data offset far beyond the end
      {"interlaced.gif", 0, 'X'},  // signature
  };
  for (const Damage& d : kCases) {
    auto bytes = ReadBytes(Fixture(d.name));
    bytes[d.offset] = d.value;
    DecodedImage picture;
    EXPECT_NE(DecodeImage(bytes, &picture), DecodeResult::Ok) << d.name << " @" << d.offset;
  }
  // A JPEG whose frame header claims 3 bits of precision.
  auto jpeg = ReadBytes(Fixture("blocks.jpg"));
  // FF C0 starts a baseline frame header. Two length bytes follow the marker, so the precision is
  // at i + 4, and the loop bound keeps that index inside the file.
  for (std::size_t i = 0; i + 4 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 4] = 3;
      break;
    }
  DecodedImage picture;
  EXPECT_EQ(DecodeImage(jpeg, &picture), DecodeResult::Malformed);
}

TEST(ImageDecode, EverySingleByteDamageIsHandled) {
  // Whatever one flipped byte does, the decoders answer without faulting, and a picture they
  // accept is whole.
  for (const char* name :
       {"rgba.png", "palette_trns.png", "blocks.jpg", "blocks_progressive.jpg", "anim3.gif", "interlaced.gif",
        "rgb24.bmp", "pal8.bmp", "rle8.bmp", "rgb565.bmp", "rgba32_v5.bmp", "mono1.bmp"}) {
    SCOPED_TRACE(name);
    const auto original = ReadBytes(Fixture(name));
    for (std::size_t i = 0; i < original.size(); ++i) {
      auto bytes = original;
      // XOR with 0xFF flips all eight bits, so the byte is sure to differ from the original. Each
      // pass starts from a fresh copy, so damage does not add up.
      bytes[i] ^= 0xFF;
      DecodedImage picture;
      // Some changes still leave a readable file, so Ok and a refusal both pass. An accepted
      // picture must have width times height pixels, and its later frames the same number.
      if (DecodeImage(bytes, &picture, true) == DecodeResult::Ok) {
        ASSERT_EQ(picture.argb.size(), static_cast<std::size_t>(picture.width) * picture.height);
        for (const auto& frame : picture.moreFrames) ASSERT_EQ(frame.size(), picture.argb.size());
      }
    }
  }
}

TEST(ImageDecode, OversizedHeadersAreRefusedBeforeAllocating) {
  // Both the screen and the one image in it claim 0xFFFF x 0xFFFF, while the compressed data is
  // just two bytes long.
  std::vector<std::uint8_t> gif = {'G',  'I',  'F', '8',  '9', 'a',  0xFF, 0xFF, 0xFF, 0xFF,
                                   0,    0,    0,   0x2C, 0,   0,    0,    0,    0xFF, 0xFF,
                                   0xFF, 0xFF, 0,   2,    2,   0x4C, 0x01, 0,    0x3B};
  auto jpeg = ReadBytes(Fixture("blocks.jpg"));
  for (std::size_t i = 0; i + 8 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      // Height and then width follow the precision byte, high byte first: 0xFDE8 is 65000.
      jpeg[i + 5] = jpeg[i + 7] = 0xFD;  // 65000 x 65000
      jpeg[i + 6] = jpeg[i + 8] = 0xE8;
      break;
    }
  // The sizes aim at arithmetic as well as memory. 100000 x 100000 is 10^10 and does not fit in 32
  // bits, 0x7FFFFFFF pixels of 4 bytes overflow a 32-bit row size, and INT_MIN has no positive
  // counterpart when a top-down height is negated.
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } kCases[] = {
      {"png 100000 x 100000", PngWithHeader(100000, 100000)},
      {"png 2^31-1 x 1", PngWithHeader(0x7FFFFFFF, 1)},
      {"bmp 100000 x 100000", BmpWithHeader(100000, 100000, 24)},
      {"bmp 100000 x -100000", BmpWithHeader(100000, -100000, 32)},
      {"bmp row bytes overflow", BmpWithHeader(0x7FFFFFFF, 2, 32)},
      {"bmp height INT_MIN", BmpWithHeader(8, static_cast<std::int32_t>(0x80000000u), 24)},
      {"gif 65535 x 65535", gif},
      {"jpeg 65000 x 65000", jpeg},
  };
  for (const auto& c : kCases) {
    DecodedImage picture;
    const DecodeResult r = DecodeImage(c.bytes, &picture);
    // Either code will do: a size may be refused for breaking a limit or because the header cannot
    // be true.
    EXPECT_TRUE(r == DecodeResult::TooLarge || r == DecodeResult::Malformed) << c.what;
    EXPECT_TRUE(picture.argb.empty()) << c.what;
  }
}

TEST(ImageDecode, LimitsAreConfigurable) {
  // The limits outlive this test, so they are saved here and restored at the end. The checks made
  // under tight limits are EXPECTs, which do not return early and so cannot skip the restore.
  const plat::DecodeLimits saved = plat::GetDecodeLimits();
  plat::DecodeLimits tight = saved;
  tight.maxPixels = 47;  // one below the 8 x 6 fixtures
  plat::SetDecodeLimits(tight);
  for (const char* name : {"rgba.png", "rgb24.bmp", "interlaced.gif"}) {
    DecodedImage picture;
    EXPECT_EQ(plat::DecodeImageFile(Fixture(name), &picture), DecodeResult::TooLarge) << name;
  }
  tight = saved;
  // The animation has three frames, one more than this allows. The same file must decode again
  // once the saved limits are back.
  tight.maxFrames = 2;
  plat::SetDecodeLimits(tight);
  DecodedImage picture;
  EXPECT_EQ(plat::DecodeImageFile(Fixture("anim3.gif"), &picture), DecodeResult::TooLarge);
  plat::SetDecodeLimits(saved);
  EXPECT_EQ(plat::DecodeImageFile(Fixture("anim3.gif"), &picture), DecodeResult::Ok);
}

TEST(ImageDecode, UnknownAndMissingInput) {
  DecodedImage picture;
  // sizeof counts the closing zero, so the decoder gets 15 bytes. A file that cannot be opened has
  // a result of its own, apart from UnknownFormat.
  const std::uint8_t text[] = "just some text";
  EXPECT_EQ(DecodeImage(std::span(text, sizeof text), &picture), DecodeResult::UnknownFormat);
  EXPECT_EQ(DecodeImage({}, &picture), DecodeResult::UnknownFormat);
  EXPECT_EQ(plat::DecodeImageFile(Fixture("no-such-file.png"), &picture), DecodeResult::CannotOpen);
  EXPECT_EQ(plat::DetectImageFormat(ReadBytes(Fixture("blocks.jpg"))), ImageFormat::Jpeg);
}
