/*
 * Checks how TMyFont turns a size, an angle and a face name into a LOGFONT and a line height, and
 * how it selects the font into a device context and puts the old one back. Negative sizes are
 * codes with fixed heights, the others are point sizes. The results depend on the global dpi
 * values, so tests that need another resolution set it before they create the font.
 */
#include "graphics/my_font.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/graphics/graphics_fixture.h"

namespace {

using gditest::Canvas;

class FontTest : public gfxtest::GraphicsTest {};

TEST_F(FontTest, SizesAtBothResolutions) {
  struct Case {
    int dpi;
    float size;
    LONG height;
    int lineHeight;
    BYTE quality;
  };
  // The codes are not in order of height: at 96 dpi, -11 gives a smaller font than -10, and -12
  // has a line height of only 8. In these rows ClearType goes with heights of up to 8 pixels.
  const Case cases[] = {
      // Size codes: pixel height at 96 dpi scaled, line height scaled.
      {96, -5, -6, 5, CLEARTYPE_QUALITY},
      {96, -6, -7, 6, CLEARTYPE_QUALITY},
      {96, -7, -8, 7, CLEARTYPE_QUALITY},
      {96, -8, -9, 8, DEFAULT_QUALITY},
      {96, -9, -10, 9, DEFAULT_QUALITY},
      {96, -10, -11, 10, DEFAULT_QUALITY},
      {96, -11, -9, 8, DEFAULT_QUALITY},
      {96, -12, -13, 8, DEFAULT_QUALITY},
      {192, -5, -12, 10, DEFAULT_QUALITY},
      {192, -7, -16, 14, DEFAULT_QUALITY},
      {192, -8, -18, 16, DEFAULT_QUALITY},
      {192, -10, -22, 20, DEFAULT_QUALITY},
      {192, -12, -26, 16, DEFAULT_QUALITY},
      // Point sizes: -(s x dpi) / 72 - 0.9, truncated; line height s + 2.
      {96, 7.5f, -10, 9, DEFAULT_QUALITY},
      {96, 10, -14, 12, DEFAULT_QUALITY},
      {96, 5, -7, 7, CLEARTYPE_QUALITY},
      {96, 0, 0, 2, CLEARTYPE_QUALITY},
      {192, 7.5f, -20, 18, DEFAULT_QUALITY},
      {192, 10, -27, 24, DEFAULT_QUALITY},
      {131, 8, -15, 14, DEFAULT_QUALITY},
  };
  // For 7.5 points at 192 dpi, 7.5 x 192 / 72 is 20, and with the 0.9 the height is -20.9, cut to
  // -20. The line height 9.5 is cut to 9 before it is doubled to 18.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dpi << " dpi, size " << c.size);
    gfxtest::SetDpi(c.dpi);
    Canvas canvas(4, 4);
    TMyFont font(canvas.dc(), c.size);
    EXPECT_EQ(font.logFont.lfHeight, c.height);
    EXPECT_EQ(font.lineHeight, c.lineHeight);
    EXPECT_EQ(font.logFont.lfQuality, c.quality);
    EXPECT_EQ(font.logFont.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(font.logFont.lfWidth, 0);
    EXPECT_NE(font.font, nullptr);
  }
}

TEST_F(FontTest, UnscaledLineHeights) {
  EXPECT_EQ(FontSizeToLineHeight(-12), 8);
  EXPECT_EQ(FontSizeToLineHeight(-8), 8);
  EXPECT_EQ(FontSizeToLineHeight(-5), 5);
  EXPECT_EQ(FontSizeToLineHeight(7.5f), 9);
  // 12.9 + 2 is 14.9, and the fraction is dropped.
  EXPECT_EQ(FontSizeToLineHeight(12.9f), 14);
}

TEST_F(FontTest, LineHeightIsUnscaledWithoutABaseResolution) {
  gfxtest::SetDpi(192);
  // This has to follow SetDpi, which sets the base to 96. With a base of 0 the line height stays 8
  // instead of 16, while the font height is still scaled to -18.
  g_dpiBase = 0;
  Canvas canvas(4, 4);
  TMyFont font(canvas.dc(), -8);
  EXPECT_EQ(font.lineHeight, 8);
  EXPECT_EQ(font.logFont.lfHeight, -18);
}

TEST_F(FontTest, AnglesWeightsAndFaces) {
  struct Case {
    int angle;
    LONG escapement;
  };
  Canvas canvas(4, 4);
  // Angles are given in degrees and stored in tenths of a degree within one turn: -90 becomes 270
  // and is stored as 2700, 450 becomes 90 and is stored as 900.
  for (const Case& c :
       {Case{0, 0}, Case{-90, 2700}, Case{450, 900}, Case{359, 3590}, Case{360, 0}, Case{-360, 0}}) {
    TMyFont font(canvas.dc(), -8, FW_BOLD, nullptr, c.angle, true, true);
    EXPECT_EQ(font.logFont.lfEscapement, c.escapement) << c.angle;
    EXPECT_EQ(font.logFont.lfOrientation, c.escapement) << c.angle;
    EXPECT_EQ(font.logFont.lfWeight, FW_BOLD);
    EXPECT_EQ(font.logFont.lfItalic, 1);
    EXPECT_EQ(font.logFont.lfUnderline, 1);
  }
  // lfFaceName has room for 32 characters with the closing null, so 31 of the 40 remain. A null,
  // empty or one-letter name gives Tahoma.
  const std::wstring longFace(40, L'x');
  struct Face {
    const wchar_t* given;
    std::wstring used;
  };
  for (const Face& f :
       {Face{nullptr, L"Tahoma"}, Face{L"", L"Tahoma"}, Face{L"A", L"Tahoma"},
        Face{L"DejaVu Serif", L"DejaVu Serif"}, Face{longFace.c_str(), std::wstring(31, L'x')}}) {
    TMyFont font(canvas.dc(), 8, FW_NORMAL, f.given);
    EXPECT_EQ(std::wstring(font.logFont.lfFaceName), f.used);
  }
}

TEST_F(FontTest, SelectionIsUndoneOnRelease) {
  Canvas canvas(4, 4);
  HGDIOBJ original = GetCurrentObject(canvas.dc(), OBJ_FONT);
  {
    TMyFont font(canvas.dc(), -8);
    EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_FONT), font.font);
    // previousFont is what Release selects back. If a second Create replaced it with the first
    // font, the original could not be restored.
    EXPECT_EQ(font.previousFont, original);
    // A second creation keeps the first previous font.
    font.Create(-10, FW_NORMAL, nullptr, 0, false, false);
    EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_FONT), font.font);
    font.Release();
    EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_FONT), original);
    EXPECT_EQ(font.font, nullptr);
    EXPECT_EQ(font.previousFont, nullptr);
    // A released font can be set up again. Init selects a new font, so the check after the block
    // shows that the destructor restores the original too.
    font.Init(canvas.dc(), -9);
    EXPECT_EQ(font.logFont.lfWeight, FW_NORMAL);
    EXPECT_EQ(std::wstring(font.logFont.lfFaceName), L"Tahoma");
  }
  EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_FONT), original);
  // Release has to cope with an object that never had a device context or a font, and the default
  // line height of 10 stays.
  TMyFont empty;
  empty.Release();
  EXPECT_EQ(empty.lineHeight, 10);
}

}  // namespace
