/*
 * Checks how alpha pictures are loaded, drawn and turned, and how translucent shapes are blended.
 * Most tests build a small picture of known bytes, run one operation, and compare exact pixels
 * inside the touched area and just outside it. Pictures come from TGA bytes in memory, from files
 * under the test's device root, or from resource libraries written for the test. Drawing is read
 * back through a canvas, while turning is read from the picture's own colour and alpha planes. The
 * imaging factory is shared state that the fixture creates before each test; some tests release it
 * to see what depends on it.
 */
#include "graphics/alpha_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "graphics/imaging_factory.h"
#include "graphics/my_hdc.h"
#include "graphics/resource_data.h"
#include "graphics/translucent_shapes.h"
#include "platform/imaging/jpeg_writer.h"
#include "tests/graphics/graphics_fixture.h"

namespace {

using gditest::Canvas;
using gfxtest::Bgra;
using gfxtest::Tga;

class AlphaImageTest : public gfxtest::GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    // A failed assertion in SetUp makes gtest skip the test body, so no test runs without the
    // factory.
    ASSERT_TRUE(CreateImagingFactory());
  }
  // A width x height picture of one colour and alpha.
  static void Fill(CAlphaImage* image, int width, int height, BYTE r, BYTE g, BYTE b, BYTE a) {
    // Bgra takes blue first, the reverse of this function's parameters.
    const std::vector<Bgra> pixels(static_cast<size_t>(width * height), Bgra{b, g, r, a});
    const std::vector<std::uint8_t> bytes = Tga(width, height, 32, 0x10, pixels);
    CResourceData data(nullptr, 0, nullptr);
    // data merely points into bytes, which has to stay alive until ReadTgaResource returns.
    data.data = bytes.data();
    data.size = static_cast<DWORD>(bytes.size());
    // A failed assertion leaves Fill but not the calling test, which goes on with whatever the
    // image holds.
    ASSERT_EQ(image->ReadTgaResource(data), S_OK);
  }
  static bool SavePng(const Canvas& canvas, const wchar_t* devicePath) {
    const std::filesystem::path host = plat::DevicePathToHost(devicePath);
    // The folder may not exist yet in a fresh device root.
    std::filesystem::create_directories(host.parent_path());
    return plat::SaveBitmapPng(canvas.bitmap(), host);
  }
  static BYTE AlphaAt(const CAlphaImage& image, int x, int y) {
    return image.alpha[static_cast<size_t>(y * image.width + x)];
  }
  // Joins the planes in the order red, green, blue, alpha, so green starts at width * height. The
  // image must be loaded, as the planes are read without a check for null.
  static std::vector<BYTE> Planes(const CAlphaImage& image) {
    const size_t n = static_cast<size_t>(image.width * image.height);
    std::vector<BYTE> all;
    for (const auto* plane : {&image.red, &image.green, &image.blue, &image.alpha})
      all.insert(all.end(), plane->get(), plane->get() + n);
    return all;
  }
};

// The expected value is (source * alpha + destination * (255 - alpha)) / 255. Alpha 128 with
// source 0 over 255 gives 255 * 127 / 255 = 127. A shift by 8 bits in place of the division would
// turn opaque white into 255 * 255 / 256 = 254, which the last case rules out.
TEST_F(AlphaImageTest, DrawAlphaRoundsAsTheDivisionBy255) {
  struct Case {
    int alpha;
    BYTE source;
    COLORREF destination;
    BYTE expected;
  };
  const Case cases[] = {
      {0, 255, RGB(0, 0, 0), 0},         {0, 0, RGB(200, 200, 200), 200}, {128, 255, RGB(0, 0, 0), 128},
      {128, 0, RGB(255, 255, 255), 127}, {1, 255, RGB(0, 0, 0), 1},       {254, 0, RGB(255, 255, 255), 1},
      {255, 7, RGB(255, 255, 255), 7},   {255, 255, RGB(0, 0, 0), 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "alpha " << c.alpha << " source " << int(c.source));
    CAlphaImage image;
    Fill(&image, 2, 2, c.source, c.source, c.source, static_cast<BYTE>(c.alpha));
    Canvas canvas(6, 6, c.destination);
    ASSERT_TRUE(image.DrawAlpha(canvas.dc(), 2, 3));
    // (2, 3) and (3, 4) are the first and last pixel of the 2 x 2 picture; the three checks after
    // them are its left, right and lower neighbours.
    EXPECT_EQ(canvas.At(2, 3), RGB(c.expected, c.expected, c.expected));
    EXPECT_EQ(canvas.At(3, 4), RGB(c.expected, c.expected, c.expected));
    EXPECT_EQ(canvas.At(1, 3), c.destination);
    EXPECT_EQ(canvas.At(4, 3), c.destination);
    EXPECT_EQ(canvas.At(2, 5), c.destination);
  }
}

TEST_F(AlphaImageTest, DrawAlphaKeepsEachChannelApart) {
  CAlphaImage image;
  Fill(&image, 1, 1, 255, 0, 10, 128);
  Canvas canvas(2, 2, RGB(0, 255, 10));
  ASSERT_TRUE(image.DrawAlpha(canvas.dc(), 0, 0));
  // Red is 255 * 128 / 255 = 128 and green 255 * 127 / 255 = 127. Blue is 10 on both sides and
  // must stay 10, so the two shares may not be rounded down separately.
  EXPECT_EQ(canvas.At(0, 0), RGB(128, 127, 10));
}

// An image that was never loaded has no planes, and drawing it reports false.
TEST_F(AlphaImageTest, DrawAlphaNeedsAnAlphaPlane) {
  CAlphaImage empty;
  Canvas canvas(2, 2);
  EXPECT_FALSE(empty.DrawAlpha(canvas.dc(), 0, 0));
}

TEST_F(AlphaImageTest, DrawAlphaClipsAtTheSurfaceEdges) {
  CAlphaImage image;
  Fill(&image, 4, 4, 255, 0, 0, 255);
  Canvas canvas(4, 4, RGB(0, 0, 255));
  // The picture would cover x 2 to 5 and y -2 to 1, so just x 2 to 3 and y 0 to 1 land on the
  // canvas.
  ASSERT_TRUE(image.DrawAlpha(canvas.dc(), 2, -2));
  EXPECT_EQ(canvas.At(2, 0), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(3, 1), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(2, 2), RGB(0, 0, 255));
  EXPECT_EQ(canvas.At(1, 0), RGB(0, 0, 255));
}

TEST_F(AlphaImageTest, DrawAlphaFollowsTheOriginOnEverySurface) {
  CAlphaImage image;
  Fill(&image, 2, 1, 255, 255, 255, 128);
  for (int bpp : {0, 24, -24, 32}) {
    SCOPED_TRACE(bpp);
    Canvas canvas(6, 6, RGB(0, 0, 0), bpp);
    // The origin (1, 2) plus the drawing position (2, 1) puts the two pixels at (3, 3) and (4, 3)
    // of the surface. The checks use surface coordinates, not shifted ones.
    SetViewportOrgEx(canvas.dc(), 1, 2, nullptr);
    ASSERT_TRUE(image.DrawAlpha(canvas.dc(), 2, 1));
    EXPECT_EQ(canvas.At(3, 3), RGB(128, 128, 128));
    EXPECT_EQ(canvas.At(4, 3), RGB(128, 128, 128));
    EXPECT_EQ(canvas.At(2, 3), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(3, 4), RGB(0, 0, 0));
  }
}

TEST_F(AlphaImageTest, CosineTableMatchesTheFunctionAndQuarterTurnsAreExact) {
  // One step is pi / 30, or 6 degrees. The range goes past a full turn of 60 steps on both sides,
  // so negative and large steps are covered too.
  for (int n = -70; n < 130; ++n) EXPECT_NEAR(CosSixDegreeSteps(n), std::cos(n * M_PI / 30), 1e-15) << n;
  // std::cos gives about 6e-17 for a quarter turn, not 0. Exact values here keep quarter turns
  // from blending in neighbouring pixels.
  EXPECT_EQ(CosSixDegreeSteps(15), 0.0);
  EXPECT_EQ(CosSixDegreeSteps(45), 0.0);
  EXPECT_EQ(CosSixDegreeSteps(30), -1.0);
}

// A 9 x 9 opaque white picture with one red pixel, turned.
class RotateTest : public AlphaImageTest {
 protected:
  // Clearing green and blue in a white picture leaves one opaque red pixel at (x, y).
  void Marked(CAlphaImage* image, int x, int y) {
    Fill(image, 9, 9, 255, 255, 255, 255);
    const size_t at = static_cast<size_t>(y * 9 + x);
    image->green[at] = 0;
    image->blue[at] = 0;
  }
  // Demands the exact colour, so a marker blended with its white neighbours does not count.
  static bool IsMarked(const CAlphaImage& image, int x, int y) {
    const size_t at = static_cast<size_t>(y * image.width + x);
    return image.red[at] == 255 && image.green[at] == 0 && image.blue[at] == 0 && image.alpha[at] == 255;
  }
};

// The centre is (4, 4) and the marker starts three pixels above it. Positive steps turn clockwise:
// 15 steps take it to (7, 4), 30 to (4, 7) and 45 to (1, 4). Rotate changes the image in place, so
// the picture is marked afresh before each turn.
TEST_F(RotateTest, QuarterTurnMovesTheTopToTheRight) {
  CAlphaImage image;
  Marked(&image, 4, 1);
  ASSERT_TRUE(image.Rotate(15));
  EXPECT_TRUE(IsMarked(image, 7, 4));
  EXPECT_FALSE(IsMarked(image, 4, 1));
  // Half a turn and three quarters.
  Marked(&image, 4, 1);
  ASSERT_TRUE(image.Rotate(30));
  EXPECT_TRUE(IsMarked(image, 4, 7));
  Marked(&image, 4, 1);
  ASSERT_TRUE(image.Rotate(45));
  EXPECT_TRUE(IsMarked(image, 1, 4));
}

TEST_F(RotateTest, StepsAreTakenModuloSixty) {
  struct Case {
    int steps, same;
  };
  // The remainder operator keeps the sign in C++: -61 % 60 is -1, which still needs 60 added to
  // become 59.
  for (const Case& c : {Case{-1, 59}, Case{60, 0}, Case{-15, 45}, Case{75, 15}, Case{-61, 59}}) {
    SCOPED_TRACE(c.steps);
    CAlphaImage a, b;
    Marked(&a, 2, 3);
    Marked(&b, 2, 3);
    ASSERT_TRUE(a.Rotate(c.steps));
    ASSERT_TRUE(b.Rotate(c.same));
    EXPECT_EQ(Planes(a), Planes(b));
  }
}

// Zero steps are no shortcut that leaves the picture alone: the last row and column become
// transparent, and the other pixels keep their values.
TEST_F(RotateTest, NoTurnStillClearsTheLastRowAndColumn) {
  CAlphaImage image;
  Marked(&image, 3, 3);
  const std::vector<BYTE> before = Planes(image);
  ASSERT_TRUE(image.Rotate(0));
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(AlphaAt(image, 8, i), 0) << i;
    EXPECT_EQ(AlphaAt(image, i, 8), 0) << i;
  }
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const size_t at = static_cast<size_t>(y * 9 + x);
      EXPECT_EQ(image.red[at], before[at]);
      // In before, the green plane follows the 81 bytes of red.
      EXPECT_EQ(image.green[at], before[81 + at]);
      EXPECT_EQ(image.alpha[at], 255);
    }
  }
}

TEST_F(RotateTest, CentreUsesTheWidthOnBothAxes) {
  // 5 wide, 9 high: a half turn about (2, 2) keeps rows 0 to 4 (their sources are rows 4 to 0)
  // and clears rows 5 to 8, whose sources lie above the picture.
  CAlphaImage image;
  Fill(&image, 5, 9, 255, 255, 255, 255);
  ASSERT_TRUE(image.Rotate(30));
  for (int y = 0; y < 9; ++y) {
    // Column x has its source in column 4 - x. Column 0 is therefore cleared as well: its source
    // is column 4, the last one, which the turn drops just as it does with no turn.
    for (int x = 0; x < 5; ++x) EXPECT_EQ(AlphaAt(image, x, y), x >= 1 && y <= 4 ? 255 : 0) << x << "," << y;
  }
}

TEST_F(RotateTest, EdgeSamplesNeverWrapPastAByte) {
  // Just outside the top or left edge the weights leave 0..1 and the separately truncated terms
  // of a white plane can add up to 256; the sample stays white instead of turning black.
  CAlphaImage image;
  Fill(&image, 2, 2, 255, 255, 255, 255);
  int wouldWrap = 0;
  for (int i = 1; i < 100; ++i) {
    for (int j = 1; j < 100; ++j) {
      // Example for fx = fy = -0.01: the terms are 260.1, -2.6, -2.6 and 0.03, which truncate
      // towards zero to 260, -2, -2 and 0. Their sum is 256, and stored in a byte that would be 0.
      const double fx = -i / 100.0, fy = -j / 100.0;
      const int sum = static_cast<int>(255 * (1 - fy) * (1 - fx)) + static_cast<int>(255 * fy * (1 - fx)) +
                      static_cast<int>(255 * fx * (1 - fy)) + static_cast<int>(255 * fx * fy);
      wouldWrap += sum > 255;
      EXPECT_GE(image.SampleBilinear(0, 0, fx, 0, 0, fy, image.alpha.get()), 253) << fx << "," << fy;
    }
  }
  // Proves that the grid really meets sums above 255; without such a case the loop would show
  // nothing about wrapping.
  EXPECT_GT(wouldWrap, 0);
}

TEST_F(RotateTest, OddStepsBlendNeighboursAndCutTheCorners) {
  CAlphaImage image;
  Fill(&image, 21, 21, 255, 255, 255, 255);
  // Seven steps are 42 degrees about (10, 10). The corners lie about 14 pixels from the centre,
  // and their sources fall outside the 21 x 21 picture, so they turn transparent. The picture does
  // not grow to hold its turned corners.
  ASSERT_TRUE(image.Rotate(7));
  EXPECT_EQ(AlphaAt(image, 10, 10), 255);
  EXPECT_EQ(AlphaAt(image, 0, 0), 0);
  EXPECT_EQ(AlphaAt(image, 20, 20), 0);
  EXPECT_EQ(image.width, 21);
}

TEST_F(AlphaImageTest, FileNamesPickTheReader) {
  const std::vector<std::uint8_t> tga = Tga(1, 1, 32, 0x10, {Bgra{1, 2, 3, 4}});
  WriteDeviceFile(L"\\img\\a.TGA", tga);
  WriteDeviceFile(L"\\img\\b.tga", tga);
  // A PNG under a TGA name goes to our reader and is refused.
  Canvas canvas(3, 2, RGB(10, 20, 30));
  ASSERT_TRUE(SavePng(canvas, L"\\img\\c.png"));
  std::filesystem::copy_file(plat::DevicePathToHost(L"\\img\\c.png"),
                             plat::DevicePathToHost(L"\\img\\d.Tga"));
  std::vector<std::uint32_t> argb(4 * 3, 0xFF808080u);
  ASSERT_EQ(
      plat::WriteJpegDeviceFile(L"\\img\\e.jpg", reinterpret_cast<const BYTE*>(argb.data()), 4, 3, 16, 90),
      S_OK);

  struct Case {
    const wchar_t* path;
    HRESULT result;
    int kind, width;
  };
  // The sources are 1, 3 and 4 pixels wide, so the width shows which picture was read. The refused
  // d.Tga leaves kind and width at 0.
  const Case cases[] = {
      {L"\\img\\a.TGA", S_OK, CAlphaImage::kTga, 1},         {L"\\img\\b.tga", S_OK, CAlphaImage::kTga, 1},
      {L"\\img\\c.png", S_OK, CAlphaImage::kImagingFile, 3}, {L"\\img\\d.Tga", E_FAIL, 0, 0},
      {L"\\img\\e.jpg", S_OK, CAlphaImage::kImagingFile, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.path);
    CAlphaImage image;
    EXPECT_EQ(image.LoadFromFile(c.path), c.result);
    EXPECT_EQ(image.kind, c.kind);
    EXPECT_EQ(image.width, c.width);
  }
  CAlphaImage image;
  EXPECT_NE(image.LoadFromFile(L"\\img\\missing.png"), S_OK);
  // The kind is set even though the load failed, so it does not prove that there is a picture;
  // IsEmpty does.
  EXPECT_EQ(image.kind, CAlphaImage::kImagingFile);
  EXPECT_TRUE(image.IsEmpty());
}

TEST_F(AlphaImageTest, ImagingFileKeepsItsColoursAndAlpha) {
  Canvas canvas(3, 2, RGB(10, 20, 30));
  ASSERT_TRUE(SavePng(canvas, L"\\img\\c.png"));
  CAlphaImage image;
  ASSERT_EQ(image.LoadFromFile(L"\\img\\c.png"), S_OK);
  EXPECT_EQ(image.height, 2);
  // Index 5 is row 1 * width 3 + column 2, the last pixel of the picture.
  EXPECT_EQ(image.red[5], 10);
  EXPECT_EQ(image.green[5], 20);
  EXPECT_EQ(image.blue[5], 30);
  EXPECT_EQ(image.alpha[5], 255);
}

TEST_F(AlphaImageTest, ResourcesPreferPngOverTarga) {
  Canvas canvas(3, 2, RGB(10, 20, 30));
  ASSERT_TRUE(SavePng(canvas, L"\\img\\c.png"));
  const std::filesystem::path png = plat::DevicePathToHost(L"\\img\\c.png");
  std::ifstream in(png, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<std::uint8_t> pngBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::vector<std::uint8_t> tga = Tga(1, 1, 32, 0x10, {Bgra{1, 2, 3, 4}});
  // Id 5 exists in both types with different widths, so the result shows which one won. Id 6 is
  // found as TARGA alone, and id 7 is in neither.
  WriteLibrary(L"\\lib.dll", {gfxtest::Item("PNG", 5, pngBytes), gfxtest::Item("TARGA", 5, tga),
                              gfxtest::Item("TARGA", 6, tga)});
  HMODULE module = LoadLibraryW(L"\\lib.dll");
  ASSERT_NE(module, nullptr);

  CAlphaImage image;
  ASSERT_EQ(image.LoadFromResource(module, 5), S_OK);
  EXPECT_EQ(image.kind, CAlphaImage::kPngResource);
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.frames, 1);
  ASSERT_EQ(image.LoadFromResource(module, 6), S_OK);
  EXPECT_EQ(image.kind, CAlphaImage::kTga);
  EXPECT_EQ(image.width, 1);
  // The image still holds the picture of id 6 here; a failed load must drop it, not leave the old
  // one in place.
  EXPECT_EQ(image.LoadFromResource(module, 7), E_FAIL);
  EXPECT_TRUE(image.IsEmpty());
  EXPECT_EQ(image.LoadFromResource(nullptr, 5), E_FAIL);
  FreeLibrary(module);
}

// Undoes the factory made by SetUp. LoadFromResource creates it again even when the resource turns
// out to be a TARGA.
TEST_F(AlphaImageTest, ResourceLoadCreatesTheMissingFactory) {
  ReleaseImagingFactory();
  const std::vector<std::uint8_t> tga = Tga(1, 1, 32, 0x10, {Bgra{1, 2, 3, 4}});
  WriteLibrary(L"\\lib.dll", {gfxtest::Item("TARGA", 6, tga)});
  HMODULE module = LoadLibraryW(L"\\lib.dll");
  CAlphaImage image;
  EXPECT_EQ(image.LoadFromResource(module, 6), S_OK);
  EXPECT_NE(g_imagingFactory, nullptr);
  FreeLibrary(module);
}

TEST_F(AlphaImageTest, PngResourceNeedsDataAndFactory) {
  CAlphaImage image;
  const BYTE junk[4] = {1, 2, 3, 4};
  EXPECT_EQ(image.ReadPngResource(nullptr, 4), E_INVALIDARG);
  EXPECT_EQ(image.ReadPngResource(junk, 0), E_INVALIDARG);
  // Four bytes are too short for the PNG signature. The exact error code is left open, since it
  // comes from decoding and not from the argument check.
  EXPECT_NE(image.ReadPngResource(junk, 4), S_OK);
  ReleaseImagingFactory();
  // Unlike LoadFromResource, a direct call does not create the missing factory but refuses to
  // work.
  EXPECT_EQ(image.ReadPngResource(junk, 4), E_INVALIDARG);
}

TEST_F(AlphaImageTest, ImageFilesDrawAndLoadIntoMemoryDcs) {
  Canvas picture(3, 2, RGB(200, 10, 10));
  ASSERT_TRUE(SavePng(picture, L"\\img\\c.png"));
  Canvas target(6, 6, RGB(0, 0, 0));
  CAlphaImage image;
  // The 3 x 2 picture covers x 1 to 3 and y 2 to 3, so (3, 3) is its last pixel and (4, 2) lies
  // just beyond its right edge.
  EXPECT_EQ(image.DrawImageFile(L"\\img\\c.png", target.dc(), 1, 2), S_OK);
  EXPECT_EQ(target.At(1, 2), RGB(200, 10, 10));
  EXPECT_EQ(target.At(3, 3), RGB(200, 10, 10));
  EXPECT_EQ(target.At(4, 2), RGB(0, 0, 0));
  EXPECT_EQ(image.DrawImageFile(L"\\a.p", target.dc(), 0, 0), E_FAIL);
  EXPECT_EQ(image.DrawImageFile(L"\\img\\nothing.png", target.dc(), 0, 0), E_FAIL);

  // The caller owns the returned device context, which has the size of the picture; on failure the
  // pointer is null.
  std::unique_ptr<TMyHdc> dc = image.LoadImageFileToHdc(target.dc(), L"\\img\\c.png");
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->width, 3);
  EXPECT_EQ(dc->height, 2);
  EXPECT_EQ(GetPixel(dc->hdc, 2, 1), RGB(200, 10, 10));
  EXPECT_EQ(image.LoadImageFileToHdc(target.dc(), L"\\img\\nothing.png"), nullptr);
}

TEST_F(AlphaImageTest, TranslucentRectangleBlendsEveryPixel) {
  Canvas canvas(6, 6, RGB(0, 0, 0));
  // The last numbers are a width and a height: from (1, 1) the area covers x 1 to 3 and y 1 to 2.
  // White at alpha 128 over black gives 128.
  EXPECT_TRUE(FillRectTranslucent(canvas.dc(), 1, 1, 3, 2, RGB(255, 255, 255), 128));
  EXPECT_EQ(canvas.At(1, 1), RGB(128, 128, 128));
  EXPECT_EQ(canvas.At(3, 2), RGB(128, 128, 128));
  EXPECT_EQ(canvas.At(4, 2), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(1, 3), RGB(0, 0, 0));
  // A zero or negative size is reported as false.
  EXPECT_FALSE(FillRectTranslucent(canvas.dc(), 1, 1, 0, 2, RGB(255, 255, 255), 128));
  EXPECT_FALSE(FillRectTranslucent(canvas.dc(), 1, 1, 2, -1, RGB(255, 255, 255), 128));
}

TEST_F(AlphaImageTest, TranslucentEllipseBlendsInsideOnly) {
  struct Case {
    COLORREF colour;
    COLORREF background;
    COLORREF centre;
  };
  // The pure blue case would show red and blue being swapped. Black at alpha 128 over white leaves
  // 255 * 127 / 255 = 127, the same rounding as in DrawAlpha.
  for (const Case& c : {Case{RGB(0, 0, 255), RGB(0, 0, 0), RGB(0, 0, 128)},
                        Case{RGB(255, 255, 255), RGB(0, 0, 0), RGB(128, 128, 128)},
                        Case{RGB(0, 0, 0), RGB(255, 255, 255), RGB(127, 127, 127)}}) {
    SCOPED_TRACE(c.colour);
    Canvas canvas(24, 24, c.background);
    EXPECT_TRUE(DrawTranslucentEllipse(canvas.dc(), 2, 2, 20, 20, c.colour, 128));
    EXPECT_EQ(canvas.At(12, 12), c.centre);
    // (3, 3) is inside the bounding box but outside the curve, so a filled rectangle would fail
    // here.
    EXPECT_EQ(canvas.At(3, 3), c.background);
    EXPECT_EQ(canvas.At(1, 12), c.background);
  }
  Canvas canvas(4, 4);
  EXPECT_FALSE(DrawTranslucentEllipse(canvas.dc(), 0, 0, 0, 3, RGB(0, 0, 0), 128));
}

}  // namespace
