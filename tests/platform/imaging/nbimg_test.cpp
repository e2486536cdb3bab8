/*
 * Exercises the CxImage picture class through loading, copying, turning, resampling, cropping,
 * flood filling and drawing. The main reference is an 8 x 6 pattern of 4 x 3 colour blocks, with
 * red at the top left, blue at the top right and white at the bottom right. The fixture loads it
 * anew for each test, and tests that change pixels do so on a copy or on an image of their own.
 * Expected positions therefore follow from the pattern's coordinates, and checks sit on block
 * edges where an error of one pixel changes the colour.
 */
#include "platform/imaging/nbimg.h"

#include <gtest/gtest.h>

#include "platform/res/res.h"
#include "tests/platform/imaging/image_test_util.h"

using namespace nbtest;

namespace {

// COLORREF of the 8 x 6 pattern.
COLORREF PatternRef(int x, int y) { return Ref(PatternRgb(x, y)); }

// The root is declared before the picture, so it exists when SetUp puts the file in place and is
// destroyed after the picture.
class NbimgTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the pattern
  // without checking it again.
  void SetUp() override { ASSERT_TRUE(pattern.Load(root.Put("rgb24.bmp").c_str())); }
  TempDeviceRoot root;
  CxImage pattern;
};

}  // namespace

TEST(NbimgFormat, TypeFromTheExtension) {
  // A name without a dot is itself taken as the extension: "bmp" gives the BMP type, while
  // "noextension" matches nothing and gives the unknown type. Upper and lower case count the same.
  const struct {
    const wchar_t* name;
    DWORD type;
  } kCases[] = {{L"\\cache\\map-3.jpg", NBIMG_FORMAT_JPG},
                {L"WORLDMAP.JPEG", NBIMG_FORMAT_JPG},
                {L"skyday.png", NBIMG_FORMAT_PNG},
                {L".gif", NBIMG_FORMAT_GIF},
                {L"bmp", NBIMG_FORMAT_BMP},
                {L"icon.TGA", NBIMG_FORMAT_UNKNOWN},
                {L"noextension", NBIMG_FORMAT_UNKNOWN},
                {L"", NBIMG_FORMAT_UNKNOWN}};
  for (const auto& c : kCases) EXPECT_EQ(CxImage::DecodeImageFormatType(c.name), c.type) << c.name;
  EXPECT_EQ(CxImage::DecodeImageFormatType(nullptr), NBIMG_FORMAT_UNKNOWN);
}

TEST_F(NbimgTest, LoadReadsSizeAndPixels) {
  EXPECT_EQ(pattern.GetWidth(), 8u);
  EXPECT_EQ(pattern.GetHeight(), 6u);
  EXPECT_EQ(pattern.GetType(), NBIMG_FORMAT_BMP);
  EXPECT_EQ(pattern.GetBpp(), 24u);
  EXPECT_EQ(pattern.GetPixelColor(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(pattern.GetPixelColor(7, 5), RGB(255, 255, 255));

  // The type is worked out from the path and handed to Load, the way a caller with only a file
  // name would do it.
  CxImage map(NBIMG_FORMAT_UNKNOWN);
  const std::wstring jpg = root.Put("blocks.jpg");
  ASSERT_TRUE(map.Load(jpg.c_str(), CxImage::DecodeImageFormatType(jpg.c_str())));
  EXPECT_EQ(map.GetWidth(), 32u);
  EXPECT_EQ(map.GetType(), NBIMG_FORMAT_JPG);

  CxImage animation;
  ASSERT_TRUE(animation.Load(root.Put("anim3.gif").c_str(), NBIMG_FORMAT_GIF));
  EXPECT_EQ(animation.GetNumFrames(), 3);
}

TEST_F(NbimgTest, FailedLoadLeavesItEmpty) {
  auto bytes = ReadBytes(Fixture("blocks.jpg"));
  // Half of the bytes still begin like a JPEG, so the failure comes from data that ends early and
  // not from an unknown format.
  bytes.resize(bytes.size() / 2);
  WriteBytes(root.path() / "pics" / "cut.jpg", bytes);
  for (const wchar_t* name : {L"\\pics\\cut.jpg", L"\\pics\\missing.jpg", L"\\..\\outside.jpg"}) {
    CxImage image;
    // The image gets contents first so that the failed Load has something to discard. Without
    // this, the checks for width 0 would pass even if Load left old pixels in place.
    ASSERT_TRUE(image.Create(4, 4));
    EXPECT_FALSE(image.Load(name, NBIMG_FORMAT_JPG)) << name;
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.GetWidth(), 0u);
  }
}

TEST_F(NbimgTest, CreateCopyClearAndDestroy) {
  CxImage copy;
  ASSERT_TRUE(copy.Create(3, 2, 24));
  EXPECT_EQ(copy.GetPixelColor(2, 1), RGB(0, 0, 0));
  EXPECT_EQ(copy.GetPixelAlpha(2, 1), 255);
  // Copy replaces the 3 x 2 contents, size included.
  ASSERT_TRUE(copy.Copy(pattern));
  EXPECT_EQ(copy.GetWidth(), 8u);
  copy.SetPixelColor(0, 0, RGB(1, 2, 3));
  EXPECT_EQ(pattern.GetPixelColor(0, 0), RGB(255, 0, 0));  // the copy is its own

  copy.Clear();
  EXPECT_EQ(copy.GetPixelColor(7, 5), RGB(0, 0, 0));
  EXPECT_EQ(copy.GetPixelAlpha(7, 5), 255);  // a 24-bit picture stays opaque
  CxImage clear32;
  ASSERT_TRUE(clear32.Create(2, 2, 32));
  // With 32 bits the argument becomes the alpha of each cleared pixel, unlike the 24-bit case
  // above.
  clear32.Clear(0x40);
  EXPECT_EQ(clear32.GetPixelAlpha(1, 1), 0x40);

  EXPECT_TRUE(copy.Destroy());
  EXPECT_FALSE(copy.IsValid());
  EXPECT_EQ(copy.GetWidth(), 0u);
  EXPECT_TRUE(copy.Create(2, 2));  // still usable
  EXPECT_FALSE(copy.Create(0, 5));
  // That would be 10,000,000,000 pixels, more than a 32-bit count can hold, so the size has to be
  // refused and not wrapped to a small one.
  EXPECT_FALSE(copy.Create(100000, 100000));
}

TEST_F(NbimgTest, RightAngleTurnsMovePixelsExactly) {
  // Positive angles turn clockwise. At 90 degrees a pixel (x, y) goes to (5 - y, x), so (0, 0)
  // lands on (5, 0) and (7, 0) on (5, 7). At 270 it goes to (y, 7 - x), which gives (0, 7) and (0,
  // 0).
  const struct {
    double degrees;
    int width, height;
    int x, y;    // where the pattern's (0, 0) corner lands
    int x7, y0;  // where its (7, 0) corner lands
  } kCases[] = {
      {90, 6, 8, 5, 0, 5, 7},  {-270, 6, 8, 5, 0, 5, 7}, {180, 8, 6, 7, 5, 0, 5},
      {270, 6, 8, 0, 7, 0, 0}, {-90, 6, 8, 0, 7, 0, 0},  {360, 8, 6, 0, 0, 7, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.degrees);
    CxImage turned;
    turned.Copy(pattern);
    // Two corners get different marks because one alone could not tell a turn from a mirrored
    // picture.
    turned.SetPixelColor(0, 0, RGB(1, 1, 1));
    turned.SetPixelColor(7, 0, RGB(2, 2, 2));
    ASSERT_TRUE(turned.Rotate(c.degrees));
    ASSERT_EQ(turned.GetWidth(), static_cast<DWORD>(c.width));
    ASSERT_EQ(turned.GetHeight(), static_cast<DWORD>(c.height));
    EXPECT_EQ(turned.GetPixelColor(c.x, c.y), RGB(1, 1, 1));
    EXPECT_EQ(turned.GetPixelColor(c.x7, c.y0), RGB(2, 2, 2));
  }
}

TEST_F(NbimgTest, OtherAnglesEnlargeThePicture) {
  CxImage square;
  // 32 bits are needed here so that the corners added by the turn can be transparent.
  ASSERT_TRUE(square.Create(10, 10, 32));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) square.SetPixelColor(x, y, RGB(0, 0, 255));
  ASSERT_TRUE(square.Rotate(45));
  EXPECT_EQ(square.GetWidth(), 15u);  // ceil(10 * sqrt 2)
  EXPECT_EQ(square.GetHeight(), 15u);
  EXPECT_EQ(square.GetPixelColor(7, 7), RGB(0, 0, 255));
  EXPECT_EQ(square.GetPixelAlpha(7, 7), 255);
  EXPECT_EQ(square.GetPixelAlpha(0, 0), 0);  // a new corner

  CxImage opaque;
  opaque.Copy(pattern);
  ASSERT_TRUE(opaque.Rotate(30));
  EXPECT_EQ(opaque.GetPixelAlpha(0, 0), 255);  // 24-bit corners are black
  EXPECT_EQ(opaque.GetPixelColor(0, 0), RGB(0, 0, 0));
  CxImage empty;
  EXPECT_FALSE(empty.Rotate(90));
}

TEST_F(NbimgTest, ResampleToExactSizes) {
  CxImage half;
  half.Copy(pattern);
  // Each result pixel stands for a 2 x 2 source block. Row 1 would cover source rows 2 and 3,
  // which lie on both sides of a colour edge, so only rows 0 and 2 are checked.
  ASSERT_TRUE(half.Resample(4, 3));
  ASSERT_EQ(half.GetWidth(), 4u);
  ASSERT_EQ(half.GetHeight(), 3u);
  EXPECT_EQ(half.GetPixelColor(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(half.GetPixelColor(3, 0), RGB(0, 0, 255));
  EXPECT_EQ(half.GetPixelColor(3, 2), RGB(255, 255, 255));

  CxImage wide;
  wide.Copy(pattern);
  ASSERT_TRUE(wide.Resample(80, 3));  // the aspect ratio is the caller's affair
  EXPECT_EQ(wide.GetWidth(), 80u);
  EXPECT_EQ(wide.GetPixelColor(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(wide.GetPixelColor(79, 2), RGB(255, 255, 255));
  EXPECT_FALSE(wide.Resample(0, 3));
  // A refused Resample leaves the picture as it was, whereas a failed Load empties it.
  EXPECT_EQ(wide.GetWidth(), 80u);
}

TEST_F(NbimgTest, CropCutsAndClamps) {
  CxImage cut;
  // Right and bottom are exclusive, so 6 - 3 and 5 - 2 give 3 x 3. The cut crosses the colour
  // edges at x = 4 and y = 3, which would expose a shifted result.
  ASSERT_TRUE(pattern.Crop(RECT{3, 2, 6, 5}, &cut));
  EXPECT_EQ(pattern.GetWidth(), 8u);  // the source is kept
  ASSERT_EQ(cut.GetWidth(), 3u);
  ASSERT_EQ(cut.GetHeight(), 3u);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(cut.GetPixelColor(x, y), PatternRef(x + 3, y + 2));

  CxImage self;
  self.Copy(pattern);
  // The rectangle is clamped to the picture: top -4 becomes 0 and right 100 becomes 8, which
  // leaves x from 5 to 7 and y from 0 to 1.
  ASSERT_TRUE(self.Crop(5, -4, 100, 2));
  EXPECT_EQ(self.GetWidth(), 3u);
  EXPECT_EQ(self.GetHeight(), 2u);
  EXPECT_EQ(self.GetPixelColor(0, 0), RGB(0, 0, 255));
  // By now the picture is 3 x 2, so a left edge of 10 leaves nothing after clamping. The next call
  // has equal left and right edges and is just as empty.
  EXPECT_FALSE(self.Crop(10, 0, 20, 2));
  EXPECT_FALSE(self.Crop(2, 1, 2, 2));
}

TEST_F(NbimgTest, FloodFillStopsAtOtherColours) {
  CxImage image;
  image.Copy(pattern);
  ASSERT_TRUE(image.FloodFill(1, 1, RGB(10, 20, 30)));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(image.GetPixelColor(x, y), x < 4 && y < 3 ? RGB(10, 20, 30) : PatternRef(x, y))
          << x << "," << y;

  // The failed-map background: a new 24-bit picture filled from a corner.
  CxImage sky;
  ASSERT_TRUE(sky.Create(5, 4, 24));
  ASSERT_TRUE(sky.FloodFill(0, 0, 0xF1E0A5));
  EXPECT_EQ(sky.GetPixelColor(4, 3), COLORREF{0xF1E0A5});

  CxImage tolerant;
  ASSERT_TRUE(tolerant.Create(3, 1, 24));
  tolerant.SetPixelColor(1, 0, RGB(5, 5, 5));
  tolerant.SetPixelColor(2, 0, RGB(50, 0, 0));
  // The tolerance applies to each channel: (5, 5, 5) differs from black by 5 in each and is
  // filled, although the sum is 15. The red value 50 is beyond 8 and stops the fill.
  ASSERT_TRUE(tolerant.FloodFill(0, 0, RGB(200, 200, 200), 8));
  EXPECT_EQ(tolerant.GetPixelColor(1, 0), RGB(200, 200, 200));
  EXPECT_EQ(tolerant.GetPixelColor(2, 0), RGB(50, 0, 0));
  // x = 3 is the first column outside the picture.
  EXPECT_FALSE(tolerant.FloodFill(3, 0, 0));
}

TEST_F(NbimgTest, BltDrawsUnscaledAtThePoint) {
  nbtest::Canvas canvas(12, 10, Ref(0x808080));
  ASSERT_NE(canvas.dc(), nullptr);
  ASSERT_EQ(pattern.Blt(canvas.dc(), 3, 2), 1);
  // Drawn at (3, 2), the pattern covers x from 3 to 10 and y from 2 to 7. The checks take its
  // first and last pixels, the first blue one at 3 + 4 = 7, and neighbours just outside.
  EXPECT_EQ(canvas.At(3, 2), Ref(0xFF0000u));
  EXPECT_EQ(canvas.At(10, 7), Ref(0xFFFFFFu));
  EXPECT_EQ(canvas.At(7, 2), Ref(0x0000FFu));
  EXPECT_EQ(canvas.At(2, 2), Ref(0x808080u));
  EXPECT_EQ(canvas.At(11, 2), Ref(0x808080u));
  EXPECT_EQ(canvas.At(3, 8), Ref(0x808080u));
  // Hanging off the top-left edge.
  ASSERT_EQ(pattern.Blt(canvas.dc(), -4, -3), 1);
  // With the offset (-4, -3) the canvas corner shows pattern pixel (4, 3), the first of the white
  // block.
  EXPECT_EQ(canvas.At(0, 0), Ref(0xFFFFFFu));
  CxImage empty;
  EXPECT_EQ(empty.Blt(canvas.dc(), 0, 0), 0);
}

TEST_F(NbimgTest, BltHonoursOriginClipAndSurfaceDepth) {
  nbtest::Canvas canvas(12, 10, Ref(0x808080), 24);  // a 24-bit DIB section
  ASSERT_NE(canvas.dc(), nullptr);
  SetViewportOrgEx(canvas.dc(), 2, 1, nullptr);
  IntersectClipRect(canvas.dc(), 0, 0, 3, 3);  // logical, so device (2, 1) to (5, 4)
  ASSERT_EQ(pattern.Blt(canvas.dc(), 0, 0), 1);
  // The origin moves logical (0, 0) to device (2, 1), and the clip keeps device x from 2 to 4 and
  // y from 1 to 3. All of that falls in the pattern's red block.
  EXPECT_EQ(canvas.At(2, 1), Ref(0xFF0000u));
  EXPECT_EQ(canvas.At(4, 3), Ref(0xFF0000u));
  EXPECT_EQ(canvas.At(5, 1), Ref(0x808080u));  // clipped
  EXPECT_EQ(canvas.At(2, 4), Ref(0x808080u));
  EXPECT_EQ(canvas.At(1, 1), Ref(0x808080u));
}

TEST_F(NbimgTest, LoadsAJpegResource) {
  // The resource travels the whole way: it is packed into a container, written under the root as a
  // library, loaded as a module, then found by type and id.
  plat::ResourceItem item;
  item.key.typeName = "JPEG";
  item.key.id = 200;
  item.data = ReadBytes(Fixture("blocks.jpg"));
  std::vector<std::uint8_t> container;
  std::string error;
  ASSERT_TRUE(plat::BuildContainer({item}, &container, &error)) << error;
  WriteBytes(root.path() / "res" / "NBResQVGA.dll", container);
  HMODULE module = LoadLibraryW(L"\\res\\NBResQVGA.dll");
  ASSERT_NE(module, nullptr);
  CxImage map;
  HRSRC found = FindResourceW(module, MAKEINTRESOURCE(200), L"JPEG");
  ASSERT_NE(found, nullptr);
  ASSERT_TRUE(map.LoadResource(found, NBIMG_FORMAT_JPG, module));
  EXPECT_EQ(map.GetWidth(), 32u);
  // A null resource handle fails and also drops the picture loaded just before.
  EXPECT_FALSE(map.LoadResource(nullptr, NBIMG_FORMAT_JPG, module));
  EXPECT_FALSE(map.IsValid());
  FreeLibrary(module);
}
