/*
 * Checks the effects that DrawStyledText adds to plain text: shadow, glow, the colours for today
 * and changes of case. The fixture draws a short text with one fixed font and position, and the
 * tests compare colour counts, bounding boxes or whole pixel lists. Expected shapes come from a
 * plain drawing of the same text, so no test depends on the exact form of a glyph.
 */
#include "graphics/styled_text.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/my_font.h"
#include "tests/graphics/graphics_fixture.h"

namespace {

using gditest::Canvas;

constexpr COLORREF kBackground = RGB(90, 140, 90);
constexpr COLORREF kWhite = RGB(255, 255, 255);

class StyledTextTest : public gfxtest::GraphicsTest {
 protected:
  // The text drawn at (8, 4) with a large font; the canvas's pixels.
  std::vector<COLORREF> Draw(const wchar_t* text, const CSkinTextStyle& style, bool isToday,
                             Canvas* keep = nullptr) {
    Canvas local(100, 60, kBackground);
    Canvas& canvas = keep ? *keep : local;
    TMyFont font(canvas.dc(), 16, FW_BOLD);
    // With an opaque background the text would also fill its cell, which would spoil the boxes and
    // colour counts.
    SetBkMode(canvas.dc(), TRANSPARENT);
    // An odd colour that no style uses, so the check after drawing shows that the caller's text
    // colour is put back.
    SetTextColor(canvas.dc(), RGB(1, 2, 3));
    DrawStyledText(canvas.dc(), RECT{8, 4, 100, 60}, text, style, DT_LEFT | DT_TOP | DT_SINGLELINE, isToday);
    EXPECT_EQ(GetTextColor(canvas.dc()), RGB(1, 2, 3));
    std::vector<COLORREF> pixels;
    for (int y = 0; y < canvas.height(); ++y)
      for (int x = 0; x < canvas.width(); ++x) pixels.push_back(canvas.At(x, y));
    return pixels;
  }
  static RECT BoxOf(const Canvas& canvas, COLORREF colour) {
    // Starts inside out, so the first matching pixel sets all four sides. If the colour is absent,
    // left stays at the width and right at 0. Right and bottom are exclusive.
    RECT box{canvas.width(), canvas.height(), 0, 0};
    for (int y = 0; y < canvas.height(); ++y)
      for (int x = 0; x < canvas.width(); ++x)
        if (canvas.At(x, y) == colour) {
          box.left = std::min<LONG>(box.left, x);
          box.top = std::min<LONG>(box.top, y);
          box.right = std::max<LONG>(box.right, x + 1);
          box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    return box;
  }
};

TEST_F(StyledTextTest, PlainTextUsesTheStyleColourOnly) {
  CSkinTextStyle style;
  style.colour = RGB(0, 0, 0);
  Canvas canvas(100, 60, kBackground);
  Draw(L"Hx", style, false, &canvas);
  EXPECT_GT(canvas.Count(RGB(0, 0, 0)), 10);
  EXPECT_EQ(canvas.Count(kWhite), 0);
}

TEST_F(StyledTextTest, ShadowIsOnePixelAtNormalResolutionAndTwoAtHigh) {
  for (int dpi : {96, 192}) {
    SCOPED_TRACE(dpi);
    gfxtest::SetDpi(dpi);
    CSkinTextStyle style;
    style.colour = RGB(0, 0, 0);
    style.shadow = true;  // effect colour: the complement, white
    Canvas shadowOnly(100, 60, kBackground), both(100, 60, kBackground);
    CSkinTextStyle plainWhite;
    plainWhite.colour = kWhite;
    // The white drawing gives the position that the shadow would have without an offset.
    Draw(L"Hx", plainWhite, false, &shadowOnly);
    Draw(L"Hx", style, false, &both);
    const RECT plain = BoxOf(shadowOnly, kWhite);
    const RECT shadow = BoxOf(both, kWhite);
    const int offset = dpi == 96 ? 1 : 2;
    // Right and bottom are compared because the black text, drawn over the shadow, can hide parts
    // of its left and top edges.
    EXPECT_EQ(shadow.right, plain.right + offset);
    EXPECT_EQ(shadow.bottom, plain.bottom + offset);
  }
}

TEST_F(StyledTextTest, GlowSurroundsTheTextByItsExpand) {
  for (int expand : {1, 2}) {
    SCOPED_TRACE(expand);
    CSkinTextStyle plain;
    plain.colour = RGB(200, 0, 0);
    Canvas reference(100, 60, kBackground), glowing(100, 60, kBackground);
    Draw(L"Hx", plain, false, &reference);
    CSkinTextStyle style = plain;
    style.glow = true;
    style.glowExpand = expand;
    style.glowColour = RGB(0, 0, 250);
    Draw(L"Hx", style, false, &glowing);
    const RECT text = BoxOf(reference, RGB(200, 0, 0));
    const RECT glow = BoxOf(glowing, RGB(0, 0, 250));
    EXPECT_EQ(glow.left, text.left - expand);
    EXPECT_EQ(glow.right, text.right + expand);
    EXPECT_EQ(glow.top, text.top - expand);
    EXPECT_EQ(glow.bottom, text.bottom + expand);
    // The main text is drawn last, over the glow.
    EXPECT_EQ(BoxOf(glowing, RGB(200, 0, 0)).left, text.left);
  }
}

TEST_F(StyledTextTest, TodayColoursFollowTheRecord) {
  CSkinTextStyle style;
  style.colour = RGB(0, 0, 0);
  style.today = true;
  Canvas today(100, 60, kWhite), other(100, 60, kWhite);
  // The style's own black appears in neither expected result: once the today option is on, the
  // record decides between the two fixed colours.
  Draw(L"Hx", style, true, &today);
  Draw(L"Hx", style, false, &other);
  EXPECT_GT(today.Count(kTodayTextColour), 10);
  EXPECT_EQ(today.Count(RGB(0, 0, 0)), 0);
  EXPECT_GT(other.Count(kNotTodayTextColour), 10);
}

TEST_F(StyledTextTest, CaseChangesBeforeDrawing) {
  CSkinTextStyle upper;
  upper.upperCase = true;
  CSkinTextStyle lower;
  lower.lowerCase = true;
  CSkinTextStyle both = upper;
  both.lowerCase = true;  // upper case wins
  CSkinTextStyle plain;
  EXPECT_EQ(Draw(L"abC", upper, false), Draw(L"ABC", plain, false));
  EXPECT_EQ(Draw(L"AbC", lower, false), Draw(L"abc", plain, false));
  EXPECT_EQ(Draw(L"abc", both, false), Draw(L"ABC", plain, false));
  // Guards the comparisons above, which would pass without any case change if both cases looked
  // alike or nothing were drawn.
  EXPECT_NE(Draw(L"abc", plain, false), Draw(L"ABC", plain, false));
}

}  // namespace
