// Fills, raster operations, stretching, colour keys, alpha, gradients, pixels and clipping.
#include "gdi_fixture.h"

using nbtest::Canvas;

namespace {

// Draws on tiny memory surfaces and compares the pixels read back with colours worked out by hand.
// A test typically paints through a Canvas's dc() and checks with At, Row or Count; the tests
// share nothing but the colour constants and Fill, so they can run in any order. Some repeat a
// draw on a 24-bit surface, which takes another path than the default depth and must end in the
// same colours. Objects selected into a DC are taken out again before they are deleted.
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);

// The brush can be deleted right after the call because FillRect takes it as an argument and never
// leaves it selected in the DC. The clip and origins of the DC still apply, which the clip tests
// below depend on.
void Fill(HDC dc, RECT r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

TEST(GdiFill, FillRectLeavesTheRightColumnAndBottomRow) {
  Canvas c(6, 4);
  // Right and bottom are exclusive: {1, 1, 4, 3} covers columns 1 to 3 and rows 1 to 2, six
  // pixels.
  Fill(c.dc(), RECT{1, 1, 4, 3}, kRed);
  EXPECT_EQ(c.Row(0, {{kWhite, '.'}, {kRed, 'R'}}), "......");
  EXPECT_EQ(c.Row(1, {{kWhite, '.'}, {kRed, 'R'}}), ".RRR..");
  EXPECT_EQ(c.Row(2, {{kWhite, '.'}, {kRed, 'R'}}), ".RRR..");
  EXPECT_EQ(c.Row(3, {{kWhite, '.'}, {kRed, 'R'}}), "......");
  // Inverted and empty rectangles draw nothing; rectangles past the edges are cut.
  Fill(c.dc(), RECT{4, 1, 2, 3}, kBlue);
  Fill(c.dc(), RECT{2, 2, 2, 3}, kBlue);
  EXPECT_EQ(c.Count(kBlue), 0);
  // Only row 0 of this rectangle lies on the surface, and it is cut to the six columns there are.
  Fill(c.dc(), RECT{-10, -10, 100, 1}, kBlue);
  EXPECT_EQ(c.Count(kBlue), 6);
  RECT r{0, 0, 1, 1};
  // The stock null brush is a valid brush that paints nothing, so the call succeeds; a null handle
  // is no brush at all and the call fails.
  EXPECT_EQ(FillRect(c.dc(), &r, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))), 1);
  EXPECT_EQ(FillRect(c.dc(), &r, nullptr), 0);
}

// One raster operation with solid source and destination colours and the result they must give.
// The brush is not part of the case: the test uses one fixed colour for all of them, so expected
// values for pattern codes must be worked out with that colour.
struct RopCase {
  const char* name;
  DWORD rop;
  COLORREF src, dst, expected;
};

class Rops : public testing::TestWithParam<RopCase> {};

TEST_P(Rops, CombineSourceDestinationAndBrush) {
  const RopCase& p = GetParam();
  for (int bpp : {0, 24}) {  // whole-row and pixel-by-pixel paths
    Canvas src(2, 2, p.src), dst(2, 2, p.dst, bpp);
    // The brush is selected for every code, though only PATCOPY, PATINVERT and MERGECOPY read it.
    // A code that mixed it in wrongly would show, since its colour differs from both source and
    // destination.
    HBRUSH brush = CreateSolidBrush(RGB(0x0F, 0xF0, 0x3C));
    HGDIOBJ old = SelectObject(dst.dc(), brush);
    ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 2, 2, src.dc(), 0, 0, p.rop));
    EXPECT_EQ(dst.At(1, 1), p.expected) << p.name << " " << bpp;
    SelectObject(dst.dc(), old);
    DeleteObject(brush);
  }
}

// The bits are chosen to tell the operations apart: in red, 0xCC against 0xF0 already meets all
// four pairs of source and destination bits (1/1, 0/1, 1/0, 0/0).
const COLORREF kS = RGB(0xCC, 0xAA, 0x0F);
const COLORREF kD = RGB(0xF0, 0x55, 0x33);
// Results are computed channel by channel. SRCERASE is source AND NOT destination: 0xCC & 0x0F =
// 0x0C, 0xAA & 0xAA = 0xAA, 0x0F & 0xCC = 0x0C. The names also become test names, so they must be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Codes, Rops,
                         testing::Values(RopCase{"SRCCOPY", SRCCOPY, kS, kD, kS},
                                         RopCase{"SRCPAINT", SRCPAINT, kS, kD, RGB(0xFC, 0xFF, 0x3F)},
                                         RopCase{"SRCAND", SRCAND, kS, kD, RGB(0xC0, 0x00, 0x03)},
                                         RopCase{"SRCINVERT", SRCINVERT, kS, kD, RGB(0x3C, 0xFF, 0x3C)},
                                         RopCase{"NOTSRCCOPY", NOTSRCCOPY, kS, kD, RGB(0x33, 0x55, 0xF0)},
                                         RopCase{"DSTINVERT", DSTINVERT, kS, kD, RGB(0x0F, 0xAA, 0xCC)},
                                         RopCase{"PATCOPY", PATCOPY, kS, kD, RGB(0x0F, 0xF0, 0x3C)},
                                         RopCase{"PATINVERT", PATINVERT, kS, kD, RGB(0xFF, 0xA5, 0x0F)},
                                         RopCase{"BLACKNESS", BLACKNESS, kS, kD, kBlack},
                                         RopCase{"WHITENESS", WHITENESS, kS, kD, kWhite},
                                         RopCase{"SRCERASE", SRCERASE, kS, kD, RGB(0x0C, 0xAA, 0x0C)},
                                         RopCase{"MERGECOPY", MERGECOPY, kS, kD, RGB(0x0C, 0xA0, 0x0C)}),
                         [](const testing::TestParamInfo<RopCase>& i) { return std::string(i.param.name); });

TEST(GdiBlit, PatBltUsesTheBrushAndRefusesSourceCodes) {
  Canvas c(4, 4);
  HBRUSH b = CreateSolidBrush(kBlue);
  HGDIOBJ old = SelectObject(c.dc(), b);
  EXPECT_TRUE(PatBlt(c.dc(), 1, 1, 2, 2, PATCOPY));
  EXPECT_EQ(c.Count(kBlue), 4);
  // Inverting turns the four blue pixels into (255, 255, 0) and the other 16 - 4 = 12 from white
  // to black.
  EXPECT_TRUE(PatBlt(c.dc(), 0, 0, 4, 4, DSTINVERT));
  EXPECT_EQ(c.Count(RGB(255, 255, 0)), 4);
  EXPECT_EQ(c.Count(kBlack), 12);
  // SRCCOPY needs a source, and PatBlt has none to offer, so the code is refused.
  EXPECT_FALSE(PatBlt(c.dc(), 0, 0, 4, 4, SRCCOPY));
  SelectObject(c.dc(), old);
  DeleteObject(b);
}

TEST(GdiBlit, SourcePartlyOutsideItsBitmapLeavesThoseDestinationPixels) {
  Canvas src(4, 4, kRed), dst(6, 6, kWhite);
  // Source rectangle (-2, -2)..(2, 2): only its lower-right quarter exists.
  ASSERT_TRUE(BitBlt(dst.dc(), 1, 1, 4, 4, src.dc(), -2, -2, SRCCOPY));
  // Destination pixel d reads source pixel d - 3, so only columns and rows 3 and 4 find a source
  // pixel (0 and 1): 2 x 2 = 4. Pixel (2, 2) would read (-1, -1) and keeps its white instead of
  // being filled.
  EXPECT_EQ(dst.Count(kRed), 4);
  EXPECT_EQ(dst.At(3, 3), kRed);
  EXPECT_EQ(dst.At(4, 4), kRed);
  EXPECT_EQ(dst.At(2, 2), kWhite);
  // Destination partly outside: cut, no fault.
  ASSERT_TRUE(BitBlt(dst.dc(), 4, 4, 10, 10, src.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(dst.At(5, 5), kRed);
}

TEST(GdiBlit, OverlappingCopyWithinOneBitmapReadsTheOriginal) {
  Canvas c(6, 1, kWhite);
  for (int x = 0; x < 6; ++x) SetPixel(c.dc(), x, 0, RGB(x * 10, 0, 0));
  // The copy shifts the row right by one. Done in place from left to right it would read pixels it
  // had just written and spread the 0 of column 0 over the row; the right result is 0, 0, 10, 20,
  // 30, 40.
  ASSERT_TRUE(BitBlt(c.dc(), 1, 0, 5, 1, c.dc(), 0, 0, SRCCOPY));
  for (int x = 1; x < 6; ++x) EXPECT_EQ(c.At(x, 0), RGB((x - 1) * 10, 0, 0)) << x;
}

TEST(GdiBlit, BlitRefusesABadSourceForSourceCodesOnly) {
  Canvas c(2, 2);
  EXPECT_FALSE(BitBlt(c.dc(), 0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
  // BLACKNESS never reads the source, so a null source DC is no obstacle.
  EXPECT_TRUE(BitBlt(c.dc(), 0, 0, 2, 2, nullptr, 0, 0, BLACKNESS));
  EXPECT_EQ(c.Count(kBlack), 4);
  EXPECT_FALSE(BitBlt(nullptr, 0, 0, 2, 2, c.dc(), 0, 0, SRCCOPY));
}

TEST(GdiStretch, NearestSamplingScalesAndMirrors) {
  Canvas src(2, 1);
  SetPixel(src.dc(), 0, 0, kRed);
  SetPixel(src.dc(), 1, 0, kBlue);
  Canvas dst(4, 2);
  // Destination column x samples source column x * 2 / 4, giving 0, 0, 1, 1, and both rows sample
  // the single source row.
  ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 4, 2, src.dc(), 0, 0, 2, 1, SRCCOPY));
  Canvas dst24(4, 2, kWhite, 24);
  ASSERT_TRUE(StretchBlt(dst24.dc(), 0, 0, 4, 2, src.dc(), 0, 0, 2, 1, SRCCOPY));
  const std::vector<std::pair<COLORREF, char>> legend = {{kRed, 'R'}, {kBlue, 'B'}, {kWhite, '.'}};
  EXPECT_EQ(dst.Row(0, legend), "RRBB");
  EXPECT_EQ(dst.Row(1, legend), "RRBB");
  EXPECT_EQ(dst24.Row(1, legend), "RRBB");
  // A negative width runs leftwards from x = 3 to x = 0, so source column 0 lands on the right.
  ASSERT_TRUE(StretchBlt(dst.dc(), 3, 0, -4, 1, src.dc(), 0, 0, 2, 1, SRCCOPY));  // mirrored
  EXPECT_EQ(dst.Row(0, legend), "BBRR");
  // Shrinking keeps whole source pixels with COLORONCOLOR, averages with HALFTONE.
  Canvas wide(4, 1);
  SetPixel(wide.dc(), 0, 0, kBlack);
  SetPixel(wide.dc(), 1, 0, kWhite);
  SetPixel(wide.dc(), 2, 0, kBlack);
  SetPixel(wide.dc(), 3, 0, kWhite);
  // Starting from red makes an undrawn pixel visible, as it would be neither black nor white.
  Canvas one(2, 1, kRed);
  SetStretchBltMode(one.dc(), COLORONCOLOR);
  ASSERT_TRUE(StretchBlt(one.dc(), 0, 0, 2, 1, wide.dc(), 0, 0, 4, 1, SRCCOPY));
  // Either colour is accepted: which source pixel is kept is left open, only that the two are not
  // mixed.
  EXPECT_TRUE(one.At(0, 0) == kBlack || one.At(0, 0) == kWhite);
  // The setter returns the previous mode, so this also proves that COLORONCOLOR had been stored.
  EXPECT_EQ(SetStretchBltMode(one.dc(), HALFTONE), COLORONCOLOR);
  ASSERT_TRUE(StretchBlt(one.dc(), 0, 0, 2, 1, wide.dc(), 0, 0, 4, 1, SRCCOPY));
  // Each destination pixel covers one black and one white pixel: (0 + 255) / 2 = 127.5, rounded up
  // to 128.
  EXPECT_EQ(one.At(0, 0), RGB(128, 128, 128));
  EXPECT_EQ(one.At(1, 0), RGB(128, 128, 128));
}

TEST(GdiTransparent, ExactKeyIsLeftOutAndNearColoursAreKept) {
  Canvas src(3, 1);
  SetPixel(src.dc(), 0, 0, RGB(255, 0, 0));  // the key
  SetPixel(src.dc(), 1, 0, RGB(254, 0, 0));  // one step away: drawn
  SetPixel(src.dc(), 2, 0, RGB(0, 255, 0));
  Canvas dst(3, 1, kBlue);
  ASSERT_TRUE(TransparentImage(dst.dc(), 0, 0, 3, 1, src.dc(), 0, 0, 3, 1, RGB(255, 0, 0)));
  EXPECT_EQ(dst.At(0, 0), kBlue);
  EXPECT_EQ(dst.At(1, 0), RGB(254, 0, 0));
  EXPECT_EQ(dst.At(2, 0), RGB(0, 255, 0));

  // A bitmap handle serves as the source too, and the image may be stretched.
  Canvas dst2(6, 2, kBlue);
  // Scaling 3 x 1 to 6 x 2 turns each source pixel into a 2 x 2 block, so the key leaves exactly
  // four blue pixels. Pixel (5, 1) comes from source column 5 * 3 / 6 = 2, the green one.
  ASSERT_TRUE(TransparentImage(dst2.dc(), 0, 0, 6, 2, src.bitmap(), 0, 0, 3, 1, RGB(255, 0, 0)));
  EXPECT_EQ(dst2.Count(kBlue), 4);
  EXPECT_EQ(dst2.At(5, 1), RGB(0, 255, 0));
  // TransparentBlt takes the same key.
  Canvas dst3(3, 1, kBlue);
  ASSERT_TRUE(TransparentBlt(dst3.dc(), 0, 0, 3, 1, src.dc(), 0, 0, 3, 1, RGB(255, 0, 0)));
  EXPECT_EQ(dst3.At(0, 0), kBlue);
}

TEST(GdiTransparent, FullyClippedDrawIntoAFreshDcStillSucceeds) {
  Canvas src(16, 16, kRed);
  HDC fresh = CreateCompatibleDC(nullptr);  // holds only its 1 x 1 default bitmap
  // The target starts at (20, 20), far off the 1 x 1 bitmap. Having nothing to draw counts as
  // success, while a missing source in the next call is an error.
  EXPECT_TRUE(TransparentImage(fresh, 20, 20, 16, 16, src.bitmap(), 0, 0, 16, 16, kBlue));
  EXPECT_FALSE(TransparentImage(fresh, 0, 0, 16, 16, nullptr, 0, 0, 16, 16, kBlue));
  DeleteDC(fresh);
}

TEST(GdiAlpha, ConstantAlphaBlendsWithRounding) {
  Canvas src(2, 1, kWhite), dst(2, 1, kBlack);
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 128, 0};
  ASSERT_TRUE(AlphaBlend(dst.dc(), 0, 0, 2, 1, src.dc(), 0, 0, 2, 1, bf));
  // 255 * 128 / 255 from the white source plus nothing from the black destination gives 128.
  EXPECT_EQ(dst.At(0, 0), RGB(128, 128, 128));
  bf.SourceConstantAlpha = 255;
  // From here the blends are one pixel wide: full alpha replaces pixel 0, and pixel 1 keeps its
  // 128 so that the zero-alpha blend below can be seen to leave it alone.
  ASSERT_TRUE(AlphaBlend(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 1, 1, bf));
  EXPECT_EQ(dst.At(0, 0), kWhite);
  bf.SourceConstantAlpha = 0;
  ASSERT_TRUE(AlphaBlend(dst.dc(), 1, 0, 1, 1, src.dc(), 0, 0, 1, 1, bf));
  EXPECT_EQ(dst.At(1, 0), RGB(128, 128, 128));
}

TEST(GdiAlpha, PerPixelAlphaUsesThePremultipliedSource) {
  // Opaque red, half-transparent green, fully transparent.
  const std::uint32_t argb[3] = {0xFFFF0000u, 0x8000FF00u, 0x000000FFu};
  HBITMAP bm = plat::gdi::CreateBitmapFromPixels(3, 1, argb);
  HDC src = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(src, bm);
  Canvas dst(3, 1, kBlue);
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(AlphaBlend(dst.dc(), 0, 0, 3, 1, src, 0, 0, 3, 1, bf));
  EXPECT_EQ(dst.At(0, 0), kRed);
  // The green was handed over as 255 with alpha 128 and arrives as 128, so the colours passed to
  // CreateBitmapFromPixels are straight ones, multiplied by alpha before the blend adds them: 255
  // * 128 / 255 = 128. The blue background keeps 255 * 127 / 255 = 127.
  EXPECT_EQ(dst.At(1, 0), RGB(0, 128, 127));
  EXPECT_EQ(dst.At(2, 0), kBlue);
  // Source rectangles beyond the source are refused, as the platform does.
  EXPECT_FALSE(AlphaBlend(dst.dc(), 0, 0, 3, 1, src, 1, 0, 3, 1, bf));
  // A 24-bit source has no alpha to use.
  Canvas dib(3, 1, kRed, 24);
  EXPECT_FALSE(AlphaBlend(dst.dc(), 0, 0, 3, 1, dib.dc(), 0, 0, 3, 1, bf));
  SelectObject(src, old);
  DeleteDC(src);
  DeleteObject(bm);
}

TEST(GdiAlpha, WholeRowAndPixelByPixelPathsAgree) {
  // Every alpha over a few backgrounds: 32-bit destinations take the row path, 24-bit ones
  // the general one; both must give the same colours.
  std::vector<std::uint32_t> argb;
  // The column number is the alpha, so a failing x names the alpha at fault. The channels vary
  // with it at different rates: alpha 100 gives red 300 & 0xFF = 44, green 100 and blue 50.
  for (std::uint32_t a = 0; a < 256; ++a)
    argb.push_back((a << 24) | (((a * 3) & 0xFF) << 16) | (a << 8) | (a / 2));
  HBITMAP bm = plat::gdi::CreateBitmapFromPixels(256, 1, argb.data());
  HDC src = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(src, bm);
  for (COLORREF bg : {kBlack, kWhite, RGB(12, 200, 99)}) {
    for (BYTE sca : {BYTE(255), BYTE(77)}) {
      for (BYTE format : {BYTE(AC_SRC_ALPHA), BYTE(0)}) {
        // Both surfaces are made anew for each combination, because a blend changes the background
        // that the next one would start from.
        Canvas fast(256, 1, bg), general(256, 1, bg, 24);
        BLENDFUNCTION bf{AC_SRC_OVER, 0, sca, format};
        ASSERT_TRUE(AlphaBlend(fast.dc(), 0, 0, 256, 1, src, 0, 0, 256, 1, bf));
        ASSERT_TRUE(AlphaBlend(general.dc(), 0, 0, 256, 1, src, 0, 0, 256, 1, bf));
        for (int x = 0; x < 256; ++x)
          ASSERT_EQ(fast.At(x, 0), general.At(x, 0)) << x << " sca " << int(sca) << " fmt " << int(format);
      }
    }
  }
  SelectObject(src, old);
  DeleteDC(src);
  DeleteObject(bm);
}

TEST(GdiGradient, RectanglesRunFromTheFirstToTheSecondColourInclusive) {
  for (ULONG mode : {GRADIENT_FILL_RECT_H, GRADIENT_FILL_RECT_V}) {
    Canvas c(12, 12, kWhite);
    // Vertex colours are 16-bit with the 8-bit value in the high byte, so 0xFF00 means 255. The
    // corners (1, 1) and (11, 11) cover pixels 1 to 10 each way.
    TRIVERTEX v[2] = {{1, 1, 0xFF00, 0x0000, 0x0000, 0}, {11, 11, 0x0000, 0x0000, 0xFF00, 0}};
    GRADIENT_RECT gr{0, 1};
    ASSERT_TRUE(GradientFill(c.dc(), v, 2, &gr, 1, mode));
    bool h = mode == GRADIENT_FILL_RECT_H;
    EXPECT_EQ(c.At(1, 1), kRed);
    EXPECT_EQ(c.At(10, 10), kBlue);
    // The corner off the diagonal tells the two modes apart: the top right is already blue when
    // the gradient runs across, but still red when it runs down.
    EXPECT_EQ(h ? c.At(10, 1) : c.At(1, 10), kBlue);
    EXPECT_EQ(h ? c.At(1, 10) : c.At(10, 1), kRed);
    EXPECT_EQ(c.At(11, 5), kWhite);  // right and bottom edges excluded
    EXPECT_EQ(c.At(5, 11), kWhite);
    EXPECT_EQ(c.At(0, 0), kWhite);
    // Channels change monotonically along the gradient.
    int prev = 256;
    for (int i = 1; i < 11; ++i) {
      COLORREF p = h ? c.At(i, 5) : c.At(5, i);
      EXPECT_LE(GetRValue(p), prev);
      // Red falls while blue rises, so they add up to 255; the tolerance of 1 allows for each
      // channel being rounded by itself.
      EXPECT_NEAR(GetRValue(p) + GetBValue(p), 255, 1) << i;
      prev = GetRValue(p);
    }
  }
}

TEST(GdiGradient, BadMeshIndexesAreRefused) {
  Canvas c(4, 4);
  TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {4, 4, 0, 0, 0, 0}};
  // Index 5 points past the two vertices. Both of those are black, so any partial drawing would
  // lower the count of white pixels.
  GRADIENT_RECT gr{0, 5};
  EXPECT_FALSE(GradientFill(c.dc(), v, 2, &gr, 1, GRADIENT_FILL_RECT_V));
  EXPECT_EQ(c.Count(kWhite), 16);
}

TEST(GdiPixels, SetAndGetPixelHonourBoundsAndClip) {
  Canvas c(4, 4);
  EXPECT_EQ(SetPixel(c.dc(), 2, 2, RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(c.At(2, 2), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(c.dc(), 4, 0), CLR_INVALID);
  EXPECT_EQ(GetPixel(c.dc(), -1, 0), CLR_INVALID);
  EXPECT_EQ(SetPixel(c.dc(), 9, 9, kRed), CLR_INVALID);
  IntersectClipRect(c.dc(), 0, 0, 2, 2);
  EXPECT_EQ(SetPixel(c.dc(), 3, 3, kRed), CLR_INVALID);
  EXPECT_EQ(c.At(3, 3), RGB(255, 255, 255));
  // Pixel (2, 2) is on the bitmap and holds a colour, but the clip ends before column 2, so
  // GetPixel refuses to read it. At still reads (3, 3) above, so it is not bound by the clip.
  EXPECT_EQ(GetPixel(c.dc(), 2, 2), CLR_INVALID);
}

TEST(GdiClip, RectanglesAndRegionsLimitEveryDraw) {
  Canvas c(8, 8);
  EXPECT_EQ(IntersectClipRect(c.dc(), 2, 2, 6, 6), SIMPLEREGION);
  EXPECT_EQ(ExcludeClipRect(c.dc(), 3, 3, 5, 5), COMPLEXREGION);
  RECT box{};
  EXPECT_EQ(GetClipBox(c.dc(), &box), COMPLEXREGION);
  // The box is the outer bound of the clip and does not show the hole, which is why the fill below
  // is counted as 16 - 4 pixels.
  EXPECT_EQ(box, (RECT{2, 2, 6, 6}));
  Fill(c.dc(), RECT{0, 0, 8, 8}, kRed);
  EXPECT_EQ(c.Count(kRed), 16 - 4);
  EXPECT_EQ(c.Count(kRed, RECT{3, 3, 5, 5}), 0);

  // A selected region replaces the clip; null removes it.
  HRGN rgn = CreateRectRgn(0, 0, 1, 8);
  // Column 0 lies outside the old clip of columns 2 to 5. Had the region been intersected with
  // that clip, the fill would draw nothing instead of 8 pixels.
  EXPECT_EQ(SelectClipRgn(c.dc(), rgn), SIMPLEREGION);
  DeleteObject(rgn);  // the DC keeps its own copy
  Fill(c.dc(), RECT{0, 0, 8, 8}, kBlue);
  EXPECT_EQ(c.Count(kBlue), 8);
  SelectClipRgn(c.dc(), nullptr);
  EXPECT_EQ(GetClipBox(c.dc(), &box), SIMPLEREGION);
  EXPECT_EQ(box, (RECT{0, 0, 8, 8}));

  // Blits, shapes and gradients are clipped too.
  RECT r{4, 0, 8, 8};
  HRGN right = CreateRectRgnIndirect(&r);
  SelectClipRgn(c.dc(), right);
  DeleteObject(right);
  Canvas src(8, 8, kBlack);
  BitBlt(c.dc(), 0, 0, 8, 8, src.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(c.Count(kBlack), 32);
  EXPECT_EQ(c.Count(kBlack, RECT{0, 0, 4, 8}), 0);
  c.Fill(kWhite);  // clipped as well
  EXPECT_EQ(c.Count(kWhite, RECT{4, 0, 8, 8}), 32);
  EXPECT_EQ(c.Count(kBlue, RECT{0, 0, 1, 8}), 8);
  HGDIOBJ old = SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
  Ellipse(c.dc(), 0, 0, 8, 8);
  SelectObject(c.dc(), old);
  EXPECT_EQ(c.Count(kBlack, RECT{0, 0, 4, 8}), 0);
  EXPECT_GT(c.Count(kBlack, RECT{4, 0, 8, 8}), 8);
}

TEST(GdiClip, ClipSetBeforeTheBitmapIsSelectedStillHolds) {
  HDC dc = CreateCompatibleDC(nullptr);
  // This clip is larger than the 1 x 1 bitmap the DC holds now. It must be kept whole: cut to that
  // bitmap, it would later let through 1 pixel instead of 5 x 5 = 25.
  IntersectClipRect(dc, 0, 0, 5, 5);
  HBITMAP bm = CreateCompatibleBitmap(dc, 10, 10);
  HGDIOBJ old = SelectObject(dc, bm);
  Fill(dc, RECT{0, 0, 10, 10}, kRed);
  // A bitmap can be selected into only one DC at a time, so it has to leave this one before the
  // reader takes it.
  SelectObject(dc, old);
  HDC reader = CreateCompatibleDC(nullptr);  // no clip of its own
  old = SelectObject(reader, bm);
  int red = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) red += GetPixel(reader, x, y) == kRed;
  EXPECT_EQ(red, 25);
  SelectObject(reader, old);
  DeleteDC(reader);
  DeleteObject(bm);
  DeleteDC(dc);
}

TEST(GdiClip, RegionCombinations) {
  // CombineRgn writes into a region that already exists, so d is created empty first.
  HRGN a = CreateRectRgn(0, 0, 4, 4), b = CreateRectRgn(2, 2, 6, 6), d = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(d, a, b, RGN_AND), SIMPLEREGION);
  RECT box{};
  GetRgnBox(d, &box);
  EXPECT_EQ(box, (RECT{2, 2, 4, 4}));
  EXPECT_EQ(CombineRgn(d, a, b, RGN_OR), COMPLEXREGION);
  GetRgnBox(d, &box);
  EXPECT_EQ(box, (RECT{0, 0, 6, 6}));
  // Point (5, 0) is inside the bounding box of the union but in neither square, so the test must
  // look at the region itself.
  EXPECT_FALSE(PtInRegion(d, 5, 0));
  EXPECT_TRUE(PtInRegion(d, 5, 5));
  EXPECT_EQ(CombineRgn(d, a, a, RGN_DIFF), NULLREGION);
  EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_AND), ERROR);
  for (HRGN r : {a, b, d}) DeleteObject(r);
}

TEST(GdiClip, ViewportOriginMovesDrawingAndClip) {
  Canvas c(8, 8);
  SetViewportOrgEx(c.dc(), 2, 3, nullptr);
  Fill(c.dc(), RECT{0, 0, 1, 1}, kRed);
  EXPECT_EQ(c.Count(kRed), 1);
  EXPECT_EQ(GetPixel(c.dc(), 0, 0), kRed);  // logical (0, 0) is device (2, 3)
  SetViewportOrgEx(c.dc(), 0, 0, nullptr);
  EXPECT_EQ(c.At(2, 3), kRed);
  // The window origin is subtracted where the viewport origin is added: logical (1, 1) becomes
  // device (0, 0).
  SetWindowOrgEx(c.dc(), 1, 1, nullptr);
  Fill(c.dc(), RECT{1, 1, 2, 2}, kBlue);
  SetWindowOrgEx(c.dc(), 0, 0, nullptr);
  EXPECT_EQ(c.At(0, 0), kBlue);
}

}  // namespace
