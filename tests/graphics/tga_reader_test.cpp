/*
 * Feeds hand-built TGA bytes to CAlphaImage and checks the decoded pixels, the stored size and the
 * returned HRESULT. A typical test builds a header and pixels, passes them through Read, which
 * wraps them as a resource, and compares the result with ExpectPixel. Short pixel data still
 * succeeds, with 255 for what is missing, so some tests give a bare header and expect S_OK. A
 * refused header returns E_FAIL and leaves an empty image.
 */
#include <gtest/gtest.h>

#include "graphics/alpha_image.h"
#include "graphics/resource_data.h"
#include "platform/imaging/imaging.h"
#include "tests/graphics/graphics_fixture.h"

namespace {

using gfxtest::Bgra;
using gfxtest::Tga;
using gfxtest::TgaHeader;

// All sixteen channel values differ, so a swapped channel, pixel or row shows up as a mismatch.
constexpr Bgra kA{1, 2, 3, 4}, kB{10, 20, 30, 40}, kC{100, 110, 120, 130}, kD{200, 210, 220, 230};

class TgaTest : public gfxtest::GraphicsTest {
 protected:
  // Reads bytes through the resource reader (the file reader shares the decoder; see below).
  HRESULT Read(const std::vector<std::uint8_t>& bytes) {
    CResourceData data(nullptr, 0, nullptr);
    data.data = bytes.data();
    data.size = static_cast<DWORD>(bytes.size());
    return image_.ReadTgaResource(data);
  }
  Bgra At(int x, int y) const {
    // The planes are stored top row first without padding: in a picture 2 wide, (1, 1) is index 3.
    // x and y must lie inside a picture that was read successfully.
    const size_t i = static_cast<size_t>(y) * static_cast<size_t>(image_.width) + static_cast<size_t>(x);
    return Bgra{image_.blue[i], image_.green[i], image_.red[i], image_.alpha[i]};
  }
  void ExpectPixel(int x, int y, const Bgra& p) const {
    const Bgra got = At(x, y);
    EXPECT_EQ(got.b, p.b) << x << "," << y;
    EXPECT_EQ(got.g, p.g) << x << "," << y;
    EXPECT_EQ(got.r, p.r) << x << "," << y;
    EXPECT_EQ(got.a, p.a) << x << "," << y;
  }
  CAlphaImage image_;
};

TEST_F(TgaTest, RowOrderComesFromDescriptorBit0x10Only) {
  struct Case {
    int descriptor;
    bool topDown;
  };
  // 0x38 is 0x20, 0x10 and 0x08 together, so its rows run top-down because of 0x10. 0x20 or 0x08
  // alone leaves them bottom-up, with kA, the first stored pixel, in row 1.
  for (const Case& c : {Case{0x00, false}, Case{0x20, false}, Case{0x08, false}, Case{0x10, true},
                        Case{0x18, true}, Case{0x38, true}}) {
    SCOPED_TRACE(c.descriptor);
    ASSERT_EQ(Read(Tga(2, 2, 32, c.descriptor, {kA, kB, kC, kD})), S_OK);
    EXPECT_EQ(image_.kind, CAlphaImage::kTga);
    EXPECT_EQ(image_.width, 2);
    EXPECT_EQ(image_.height, 2);
    ExpectPixel(0, c.topDown ? 0 : 1, kA);
    ExpectPixel(1, c.topDown ? 0 : 1, kB);
    ExpectPixel(0, c.topDown ? 1 : 0, kC);
    ExpectPixel(1, c.topDown ? 1 : 0, kD);
  }
}

TEST_F(TgaTest, EveryDepthButThirtyTwoReadsThreeBytesWithOpaqueAlpha) {
  for (int depth : {24, 16, 8, 0}) {
    SCOPED_TRACE(depth);
    std::vector<std::uint8_t> bytes = TgaHeader(2, 2, 1, depth, 0x10);
    // Six bytes make two pixels of three. At depth 16, a reader taking two bytes per pixel would
    // start the second pixel with 3 instead of 4.
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5, 6});
    ASSERT_EQ(Read(bytes), S_OK);
    ExpectPixel(0, 0, Bgra{1, 2, 3, 255});
    ExpectPixel(1, 0, Bgra{4, 5, 6, 255});
  }
}

TEST_F(TgaTest, IdFieldIsSkipped) {
  std::vector<std::uint8_t> bytes = TgaHeader(2, 1, 1, 32, 0x10, /*idLength=*/3);
  // Were the three id bytes taken as pixel data, the first pixel would come out as 9, 9, 9, 100.
  bytes.insert(bytes.end(), {9, 9, 9});
  gfxtest::AppendPixel(&bytes, kC, 32);
  ASSERT_EQ(Read(bytes), S_OK);
  ExpectPixel(0, 0, kC);
}

TEST_F(TgaTest, RunPacketBelongsToTheRowItStartsIn) {
  // Width 12: two raw pixels, then a run of 128 from column 2: ten are written, 118 dropped; the
  // next row starts with the next packet.
  std::vector<std::uint8_t> bytes = TgaHeader(10, 12, 2, 32, 0x10);
  // A packet's low seven bits hold its count less one, and the high bit marks a run: 1 means two
  // raw pixels, 0xFF a run of 128, 0x80 | 11 a run of 12.
  bytes.push_back(1);
  gfxtest::AppendPixel(&bytes, kA, 32);
  gfxtest::AppendPixel(&bytes, kB, 32);
  bytes.push_back(0xFF);
  gfxtest::AppendPixel(&bytes, kC, 32);
  bytes.push_back(0x80 | 11);
  gfxtest::AppendPixel(&bytes, kD, 32);
  ASSERT_EQ(Read(bytes), S_OK);
  ExpectPixel(0, 0, kA);
  ExpectPixel(1, 0, kB);
  for (int x = 2; x < 12; ++x) ExpectPixel(x, 0, kC);
  for (int x = 0; x < 12; ++x) ExpectPixel(x, 1, kD);
}

TEST_F(TgaTest, RawPacketPixelsBeyondTheRowAreReadAndDropped) {
  // Width 3: a raw packet of five; the last two are consumed, not carried into row 2.
  std::vector<std::uint8_t> bytes = TgaHeader(10, 3, 2, 24, 0x10);
  bytes.push_back(4);
  // If the two surplus pixels were left unread, the blue byte of kD, 200, would be taken as the
  // next packet header, a run of 73.
  for (const Bgra& p : {kA, kB, kC, kD, kD}) gfxtest::AppendPixel(&bytes, p, 24);
  bytes.push_back(0x80 | 2);
  gfxtest::AppendPixel(&bytes, kB, 24);
  ASSERT_EQ(Read(bytes), S_OK);
  ExpectPixel(0, 0, Bgra{kA.b, kA.g, kA.r, 255});
  ExpectPixel(2, 0, Bgra{kC.b, kC.g, kC.r, 255});
  for (int x = 0; x < 3; ++x) ExpectPixel(x, 1, Bgra{kB.b, kB.g, kB.r, 255});
}

TEST_F(TgaTest, TruncatedDataReadsAs255) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<std::uint8_t> half = Tga(2, 1, 32, 0x10, {kA, kB});
  half.erase(half.end() - 2, half.end());  // the last pixel loses red and alpha
  std::vector<std::uint8_t> rle = TgaHeader(10, 4, 1, 32, 0x10);
  rle.push_back(0x80 | 3);  // a run whose pixel is missing
  for (const Case& c : {Case{"half a pixel", half}, Case{"run without its pixel", rle}}) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Read(c.bytes), S_OK);
  }
  ASSERT_EQ(Read(half), S_OK);
  ExpectPixel(0, 0, kA);
  ExpectPixel(1, 0, Bgra{kB.b, kB.g, 255, 255});
  ASSERT_EQ(Read(rle), S_OK);
  for (int x = 0; x < 4; ++x) ExpectPixel(x, 0, Bgra{255, 255, 255, 255});
}

TEST_F(TgaTest, ResourceReaderStopsAtTheResourceSize) {
  // The bytes after the resource's size belong to something else and must not be read.
  std::vector<std::uint8_t> bytes = Tga(2, 1, 32, 0x10, {kA, kB});
  CResourceData data(nullptr, 0, nullptr);
  data.data = bytes.data();
  // Cuts off the four bytes of kB, which stay in memory behind the given size; a reader running
  // past it would return kB instead of 255s.
  data.size = static_cast<DWORD>(bytes.size() - 4);
  ASSERT_EQ(image_.ReadTgaResource(data), S_OK);
  ExpectPixel(0, 0, kA);
  ExpectPixel(1, 0, Bgra{255, 255, 255, 255});
}

TEST_F(TgaTest, RefusedHeadersClearTheImage) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"colour mapped", TgaHeader(1, 1, 1, 8, 0)},
      {"grey", TgaHeader(3, 1, 1, 8, 0)},
      {"rle colour mapped", TgaHeader(9, 1, 1, 8, 0)},
      {"rle grey", TgaHeader(11, 1, 1, 8, 0)},
      {"true colour with a colour map", TgaHeader(2, 1, 1, 24, 0, 0, 1)},
      {"no data", {}},
      {"wider than the imaging layer takes", TgaHeader(2, 65535, 1, 32, 0)},
      {"more pixels than the imaging layer takes", TgaHeader(10, 30000, 30000, 32, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A good picture is loaded first, so the empty image afterwards shows that the refusal cleared
    // it.
    ASSERT_EQ(Read(Tga(1, 1, 32, 0x10, {kA})), S_OK);
    EXPECT_EQ(Read(c.bytes), E_FAIL);
    EXPECT_TRUE(image_.IsEmpty());
    EXPECT_EQ(image_.width, 0);
    EXPECT_EQ(image_.height, 0);
  }
}

// The limits outlive the test, so the saved values go back at the end; the checks are EXPECT
// because a failing ASSERT would return before that. The limit is inclusive: 64 passes, 65 fails.
TEST_F(TgaTest, LowerImagingLimitsRefuseSmallerPictures) {
  plat::DecodeLimits saved = plat::GetDecodeLimits();
  plat::DecodeLimits limits = saved;
  limits.maxSide = 64;
  plat::SetDecodeLimits(limits);
  EXPECT_EQ(Read(TgaHeader(2, 65, 1, 32, 0)), E_FAIL);
  EXPECT_EQ(Read(TgaHeader(2, 64, 1, 32, 0)), S_OK);
  plat::SetDecodeLimits(saved);
}

TEST_F(TgaTest, ZeroHeightIsAnEmptyPictureOfTheOwnReader) {
  ASSERT_EQ(Read(TgaHeader(2, 5, 0, 32, 0)), S_OK);
  EXPECT_EQ(image_.kind, CAlphaImage::kTga);
  EXPECT_EQ(image_.height, 0);
}

TEST_F(TgaTest, FileReaderMatchesTheResourceReader) {
  const std::vector<std::uint8_t> bytes = Tga(2, 2, 32, 0x00, {kA, kB, kC, kD});
  WriteDeviceFile(L"\\img\\pic.tga", bytes);
  ASSERT_EQ(image_.ReadTgaFile(L"\\img\\pic.tga"), S_OK);
  // Descriptor 0x00 is bottom-up, so the first stored pixel lands in row 1. The missing file then
  // has to clear this picture.
  ExpectPixel(0, 1, kA);
  ExpectPixel(1, 0, kD);
  EXPECT_EQ(image_.ReadTgaFile(L"\\img\\missing.tga"), E_FAIL);
  EXPECT_TRUE(image_.IsEmpty());
}

}  // namespace
