/*
 * Encodes pictures made in memory to JPEG and checks the result by decoding it again or by
 * comparing bytes. One 64 x 48 test picture, half gradient and half solid blocks, feeds the round
 * trip, the size comparison, the row layouts and the file writes. The byte comparisons rely on
 * equal pixels and quality giving equal output. The file tests each work in a device root of their
 * own, and the largest-side test raises the process-wide decode limit for a single decode.
 */
#include "platform/imaging/jpeg_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/imaging/imaging.h"
#include "tests/platform/imaging/image_test_util.h"

using namespace nbtest;

namespace {

// Both sides are multiples of 16, so the right half divides evenly into two columns and three rows
// of blocks, the shape of kBlocks.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Left half a two-way gradient; right half 16 x 16 solid blocks on JPEG block boundaries, one of
// them fully transparent, which the encoder must still see as its colour.
constexpr std::uint32_t kBlocks[3][2] = {
    {0xFFFF0000u, 0xFF00FF00u}, {0x000000FFu, 0xFFFFFFFFu}, {0xFF000000u, 0xFF808080u}};

// No gradient channel can spill into the next: red reaches 31 * 8 = 248 and green 47 * 5 = 235. On
// the right, 50,20 falls in kBlocks[1][1], white, and 35,20 in kBlocks[1][0], blue with alpha 0.
std::uint32_t Pixel(int x, int y) {
  if (x < 32)
    return 0xFF000040u | static_cast<std::uint32_t>(x * 8) << 16 | static_cast<std::uint32_t>(y * 5) << 8;
  return kBlocks[y / 16][(x - 32) / 16];
}

std::vector<std::uint32_t> TestPicture() {
  std::vector<std::uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) pixels[static_cast<size_t>(y) * kWidth + x] = Pixel(x, y);
  return pixels;
}

// On a little-endian machine the bytes of each pixel run blue, green, red, alpha.
const BYTE* Bytes(const std::vector<std::uint32_t>& pixels) {
  return reinterpret_cast<const BYTE*>(pixels.data());
}

int Channel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// Returns the largest difference in a single channel and leaves alpha out, so the transparent
// block is judged by its colour.
int RgbDistance(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 24; shift += 8)
    worst = std::max(worst, std::abs(Channel(a, shift) - Channel(b, shift)));
  return worst;
}

// True when (x, y) lies at least `margin` pixels inside its solid block.
bool InsideBlock(int x, int y, int margin) {
  if (x < 32) return false;
  const int bx = (x - 32) % 16, by = y % 16;
  // A margin of 2 keeps positions 2 to 13 on each axis, the inner 12 x 12 pixels.
  return bx >= margin && bx < 16 - margin && by >= margin && by < 16 - margin;
}

std::vector<BYTE> Encode(const std::vector<std::uint32_t>& pixels, int quality = 95) {
  std::vector<BYTE> out;
  // A function that returns a value cannot use ASSERT, so a failure is recorded here and the
  // caller goes on with whatever out holds.
  EXPECT_EQ(plat::EncodeJpeg(Bytes(pixels), kWidth, kHeight, kWidth * 4, quality, &out), S_OK);
  return out;
}

TEST(JpegWriter, RoundTripThroughTheDecoder) {
  const std::vector<std::uint32_t> pixels = TestPicture();
  const std::vector<BYTE> jpeg = Encode(pixels);
  ASSERT_GE(jpeg.size(), 4u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  EXPECT_EQ(jpeg[2], 0xFF);
  EXPECT_EQ(plat::DetectImageFormat(jpeg), plat::ImageFormat::Jpeg);

  plat::DecodedImage image;
  ASSERT_EQ(plat::DecodeImage(jpeg, &image), plat::DecodeResult::Ok);
  EXPECT_EQ(image.format, plat::ImageFormat::Jpeg);
  ASSERT_EQ(image.width, kWidth);
  ASSERT_EQ(image.height, kHeight);
  int gradientWorst = 0, blockWorst = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::uint32_t got = image.argb[static_cast<size_t>(y) * kWidth + x];
      // JPEG has no alpha, so even the block given as transparent comes back opaque.
      ASSERT_EQ(got >> 24, 0xFFu) << "opaque at " << x << "," << y;
      const int d = RgbDistance(got, Pixel(x, y));
      // Columns 28 to 31 go into neither figure, since InsideBlock is false for x below 32. The
      // gradient is allowed more error than the flat blocks.
      if (x < 28)
        gradientWorst = std::max(gradientWorst, d);  // clear of the first block's edge
      else if (InsideBlock(x, y, 2))
        blockWorst = std::max(blockWorst, d);
    }
  }
  EXPECT_LE(gradientWorst, 12);
  EXPECT_LE(blockWorst, 6);
}

TEST(JpegWriter, QualityChangesTheSize) {
  const std::vector<std::uint32_t> pixels = TestPicture();
  // Compares the two sizes with each other and not with fixed numbers.
  EXPECT_LT(Encode(pixels, 10).size(), Encode(pixels, 95).size());
}

// Padded and bottom-up row layouts encode to exactly the bytes of the packed picture.
TEST(JpegWriter, StrideWalksTheRows) {
  const std::vector<std::uint32_t> packed = TestPicture();
  const std::vector<BYTE> want = Encode(packed);

  constexpr int kPadWords = 3;
  constexpr int kPitchWords = kWidth + kPadWords;
  // The padding holds a value found nowhere in the picture. If the encoder read it as pixels, the
  // output would differ.
  std::vector<std::uint32_t> padded(static_cast<size_t>(kPitchWords) * kHeight, 0xDEADBEEFu);
  std::vector<std::uint32_t> bottomUp(packed.size());
  for (int y = 0; y < kHeight; ++y) {
    std::memcpy(&padded[static_cast<size_t>(y) * kPitchWords], &packed[static_cast<size_t>(y) * kWidth],
                kWidth * 4);
    // Picture row 0 goes to the last row in memory, 47, and row 47 to the first.
    std::memcpy(&bottomUp[static_cast<size_t>(kHeight - 1 - y) * kWidth],
                &packed[static_cast<size_t>(y) * kWidth], kWidth * 4);
  }
  std::vector<BYTE> got;
  ASSERT_EQ(plat::EncodeJpeg(Bytes(padded), kWidth, kHeight, kPitchWords * 4, 95, &got), S_OK);
  EXPECT_EQ(got, want) << "padded rows";
  // The pointer must name the top picture row, which here is the last in memory, at byte 47 * 256
  // = 12032. The stride of -256 then steps back towards the start of the buffer.
  const BYTE* topRow = Bytes(bottomUp) + static_cast<size_t>(kHeight - 1) * kWidth * 4;
  ASSERT_EQ(plat::EncodeJpeg(topRow, kWidth, kHeight, -kWidth * 4, 95, &got), S_OK);
  EXPECT_EQ(got, want) << "negative stride";
}

// The cases start from a valid 4 x 4 picture with a stride of 16 and quality 90, and break one
// rule at a time. The over-wide case widens the stride too, so that the side limit is what refuses
// it. The buffer has just 16 pixels, so the oversized cases must be refused before pixels are
// read.
TEST(JpegWriter, RefusesBadArguments) {
  const std::vector<std::uint32_t> pixels(4 * 4, 0xFF336699u);
  struct Case {
    const char* what;
    const BYTE* data;
    int width, height, stride, quality;
  } cases[] = {
      {"null pixels", nullptr, 4, 4, 16, 90},
      {"zero width", Bytes(pixels), 0, 4, 16, 90},
      {"zero height", Bytes(pixels), 4, 0, 16, 90},
      {"negative width", Bytes(pixels), -4, 4, 16, 90},
      {"negative height", Bytes(pixels), 4, -4, 16, 90},
      {"wider than the format", Bytes(pixels), plat::kMaxJpegSide + 1, 1, (plat::kMaxJpegSide + 1) * 4, 90},
      {"taller than the format", Bytes(pixels), 1, plat::kMaxJpegSide + 1, 4, 90},
      {"stride below a row", Bytes(pixels), 4, 4, 15, 90},
      {"negative stride below a row", Bytes(pixels), 4, 4, -15, 90},
      {"zero stride", Bytes(pixels), 4, 4, 0, 90},
      {"quality 0", Bytes(pixels), 4, 4, 16, 0},
      {"quality 101", Bytes(pixels), 4, 4, 16, 101},
  };
  for (const Case& c : cases) {
    // Starts with bytes in it, so that an empty vector afterwards shows the failed call cleared
    // it.
    std::vector<BYTE> out = {1, 2, 3};
    EXPECT_EQ(plat::EncodeJpeg(c.data, c.width, c.height, c.stride, c.quality, &out), E_INVALIDARG) << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
  }
  EXPECT_EQ(plat::EncodeJpeg(Bytes(pixels), 4, 4, 16, 90, nullptr), E_POINTER);
}

TEST(JpegWriter, AcceptsTheLargestSide) {
  const std::vector<std::uint32_t> row(plat::kMaxJpegSide, 0xFF204060u);
  std::vector<BYTE> out;
  ASSERT_EQ(plat::EncodeJpeg(Bytes(row), plat::kMaxJpegSide, 1, plat::kMaxJpegSide * 4, 75, &out), S_OK);
  // The decoder's own default limit is lower.
  const plat::DecodeLimits saved = plat::GetDecodeLimits();
  plat::DecodeLimits wide = saved;
  // Only the side limit is raised; the other limits keep their saved values.
  wide.maxSide = plat::kMaxJpegSide;
  plat::SetDecodeLimits(wide);
  plat::DecodedImage image;
  const plat::DecodeResult decoded = plat::DecodeImage(out, &image);
  // Restored before the assertion, because a failing ASSERT leaves the test at once and would keep
  // the wide limit for later tests.
  plat::SetDecodeLimits(saved);
  ASSERT_EQ(decoded, plat::DecodeResult::Ok);
  EXPECT_EQ(image.width, plat::kMaxJpegSide);
  EXPECT_EQ(image.height, 1);
}

// Gives bare names without the folder. Directory order is not specified, so a caller expecting
// more than one entry would have to sort them.
std::vector<std::filesystem::path> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  return names;
}

TEST(JpegWriter, FileIsReplacedWholeAndNoTemporaryStays) {
  TempDeviceRoot root;
  const std::filesystem::path folder = root.path() / "cache";
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "frame.jpg";
  // An old file is already in place, so the write has to replace it and not just create it.
  WriteBytes(file, {'o', 'l', 'd'});

  const std::vector<std::uint32_t> pixels = TestPicture();
  ASSERT_EQ(plat::WriteJpegFile(file, Bytes(pixels), kWidth, kHeight, kWidth * 4, 95), S_OK);
  // The file must hold exactly the bytes that EncodeJpeg gives for the same pixels and quality.
  EXPECT_EQ(ReadBytes(file), Encode(pixels));
  // A temporary file left over from the write would show up as a second entry.
  EXPECT_EQ(FolderEntries(folder), std::vector<std::filesystem::path>{"frame.jpg"});

  // A refused picture leaves the old file as it was.
  EXPECT_EQ(plat::WriteJpegFile(file, Bytes(pixels), 0, kHeight, kWidth * 4, 95), E_INVALIDARG);
  EXPECT_EQ(ReadBytes(file), Encode(pixels));
  EXPECT_EQ(FolderEntries(folder), std::vector<std::filesystem::path>{"frame.jpg"});

  // No folder: a failure, and nothing made.
  EXPECT_EQ(
      plat::WriteJpegFile(root.path() / "missing" / "a.jpg", Bytes(pixels), kWidth, kHeight, kWidth * 4, 95),
      HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(std::filesystem::exists(root.path() / "missing"));
}

// A device path starts with a backslash and is resolved under the test's device root, so the
// picture is read back through the host path. A null path is reported as a path that was not
// found.
TEST(JpegWriter, DevicePathForm) {
  TempDeviceRoot root;
  std::filesystem::create_directories(root.path() / "program files" / "maps");
  const std::vector<std::uint32_t> pixels = TestPicture();
  ASSERT_EQ(plat::WriteJpegDeviceFile(L"\\program files\\maps\\radar-1.jpg", Bytes(pixels), kWidth, kHeight,
                                      kWidth * 4, 95),
            S_OK);
  plat::DecodedImage image;
  ASSERT_EQ(plat::DecodeImageFile(root.path() / "program files" / "maps" / "radar-1.jpg", &image),
            plat::DecodeResult::Ok);
  EXPECT_EQ(image.format, plat::ImageFormat::Jpeg);
  EXPECT_EQ(plat::WriteJpegDeviceFile(nullptr, Bytes(pixels), kWidth, kHeight, kWidth * 4, 95),
            HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
}

}  // namespace
