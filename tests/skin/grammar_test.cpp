// The small grammars of skin lines: scaling, x and y forms, position lines, alignment letters,
// colours, text styles, ranges and squares in a box.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/nimbrel_options.h"
#include "platform/sys/utf.h"
#include "skin/skin_geometry.h"
#include "skin/skin_line_text.h"
#include "skin/skin_position.h"
#include "skin/skin_text_style.h"

namespace {

// Puts the resolution globals into a known state for one scope; the tests of scaling, positions
// and text styles hold one. The destructor goes back to 96 over 96, not to the values it found, so
// once an inner guard ends, the resolution of an outer one is gone. Copying is deleted because the
// end of a copy would reset the globals while the original is still in use.
class ScreenGuard {
 public:
  explicit ScreenGuard(int dpi, int base = 96) { Set(dpi, base); }
  ~ScreenGuard() { Set(96, 96); }
  ScreenGuard(const ScreenGuard&) = delete;
  ScreenGuard& operator=(const ScreenGuard&) = delete;

 private:
  // Both axes get the same dpi; a test that wants them apart changes g_dpiY afterwards. High dpi
  // begins at 140, so 131 counts as low and 141, 144 and 192 as high.
  static void Set(int dpi, int base) {
    g_dpiX = g_dpiY = dpi;
    g_dpiBase = base;
    g_isHighDpi = dpi >= 140;
  }
};

struct ScaleCase {
  int dpi;
  bool highRes;
  bool hidpi;
  int value;
  int expected;
};

TEST(SkinScale, SkinValuesScaleByTheScreenAndHidpi) {
  // High resolution without hidpi multiplies by dpi over base: 10 * 192 / 96 = 20, and 5 * 144 /
  // 96 = 7.5 rounds to 8. Hidpi without high resolution does the reverse: 131 * 96 / 131 = 96.
  // With both or neither the value stays. The INT_MAX and INT_MIN rows check that doubling clamps
  // instead of wrapping round.
  const ScaleCase cases[] = {
      {192, true, false, 10, 20},  {192, true, false, -3, -6},           {192, true, true, 10, 10},
      {131, false, true, 131, 96}, {131, false, false, 131, 131},        {96, false, false, 10, 10},
      {144, true, false, 5, 8},    {192, true, false, INT_MAX, INT_MAX}, {192, true, false, INT_MIN, INT_MIN},
      {0, false, true, 50, 50},  // no resolution known: unchanged, never a division by zero
  };
  for (const ScaleCase& c : cases) {
    ScreenGuard screen(c.dpi);
    EXPECT_EQ(ScaleSkinX(c.value, c.highRes, c.hidpi), c.expected) << c.dpi << " " << c.value;
    EXPECT_EQ(ScaleSkinY(c.value, c.highRes, c.hidpi), c.expected) << c.dpi << " " << c.value;
  }
  // A base of 0 leaves the value alone, as an unknown dpi does.
  ScreenGuard noBase(192, 0);
  EXPECT_EQ(ScaleSkinX(10, true, false), 10);
}

TEST(SkinScale, TheAxesUseTheirOwnResolution) {
  ScreenGuard screen(192);
  // Set after the guard, which gave both axes 192. The y axis must now scale by 144 / 96, so 10
  // becomes 15 and not 20; the guard's end resets both.
  g_dpiY = 144;
  EXPECT_EQ(ScaleSkinX(10, true, false), 20);
  EXPECT_EQ(ScaleSkinY(10, true, false), 15);
}

// A refWidth of -1 stands for no reference size, and the parent rectangle is measured instead.
// When ok is false, expected is not looked at.
struct ValueCase {
  const wchar_t* field;
  bool yAxis;
  int refWidth;
  int refHeight;
  bool ok;
  int expected;
};

TEST(SkinPosition, XAndYForms) {
  ScreenGuard screen(96);
  const RECT parent{0, 0, 240, 320};
  // A percentage is taken of the field's own axis: 50% in a y field with a reference of 200 by 100
  // is 50. The fraction is dropped, so 33% of 101 gives 33. Unreadable text after a number or sign
  // is ignored, which makes "50%-x" plain 100, but a field that starts with no number, W or H
  // fails, and so does "WX". A result too large for an int clamps to INT_MAX.
  const ValueCase cases[] = {
      {L"50%+10", false, 200, 0, true, 110},
      {L"50%-10", false, 200, 0, true, 90},
      {L"W-10", false, 200, 0, true, 190},
      {L"W", false, 200, 0, true, 200},
      {L"w", true, 200, 0, true, 200},  // W means the width in the y field too
      {L"W ", false, 200, 0, true, 200},
      {L"H", false, -1, 0, true, 320},  // no reference size: the parent rectangle
      {L"H-20", false, -1, 0, true, 300},
      {L"h-20", true, -1, 0, true, 300},
      {L"50%", true, 200, 100, true, 50},
      {L"33%", false, 101, 0, true, 33},
      {L"-33%", false, 200, 0, true, -66},
      {L"50%-x", false, 200, 0, true, 100},
      {L"2147483647%", false, 200, 0, true, INT_MAX},
      {L"12", false, 200, 0, true, 12},
      {L"-7", true, 200, 0, true, -7},
      {L"12px", false, 200, 0, true, 12},
      {L"WX", false, 200, 0, false, 0},
      {L"X", false, 200, 0, false, 0},
      {L"", false, 200, 0, false, 0},
      {L"abc", false, 200, 0, false, 0},
  };
  for (const ValueCase& c : cases) {
    // A value no row expects, so the last check can tell that a failed parse left the output
    // untouched.
    int out = -12345;
    const bool ok = c.yAxis ? ParseSkinY(c.field, &out, parent, false, false, c.refWidth, c.refHeight)
                            : ParseSkinX(c.field, &out, parent, false, false, c.refWidth, c.refHeight);
    EXPECT_EQ(ok, c.ok) << plat::WideToUtf8(c.field);
    EXPECT_EQ(out, c.ok ? c.expected : -12345) << plat::WideToUtf8(c.field);
  }
}

TEST(SkinPosition, OffsetsScaleWithTheScreenAndPercentagesDoNot) {
  ScreenGuard screen(192);
  const RECT parent{0, 0, 480, 640};
  int out = 0;
  // 50% of 480 is 240, already in screen pixels, and the offset 10 doubles to 20 at 192 dpi,
  // giving 260. In the same way H-20 is 640 - 40 = 600.
  EXPECT_TRUE(ParseSkinX(L"50%+10", &out, parent, true, false, -1, 0));
  EXPECT_EQ(out, 260);
  EXPECT_TRUE(ParseSkinX(L"H-20", &out, parent, true, false, -1, 0));
  EXPECT_EQ(out, 600);
  EXPECT_TRUE(ParseSkinY(L"10", &out, parent, true, false, -1, 0));
  EXPECT_EQ(out, 20);
}

TEST(SkinPosition, PositionLines) {
  ScreenGuard screen(96);
  const RECT parent{0, 0, 240, 320};
  int x = -1, y = -1, w = -1, h = -1;
  UINT format = 7;
  // The blank before the 2 is skipped. L and T add no flag, so the old format 7 is replaced by
  // DT_NOPREFIX alone.
  EXPECT_TRUE(ParseSkinPosition(L"1, 2,3,4,LT", parent, false, false, -1, 0, &x, &y, &w, &h, &format));
  EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(format, DT_NOPREFIX);

  x = y = w = h = -1;
  format = 7;
  // Fields are stored as they are read: x and y are already written when the third field fails,
  // while w, h and format keep their old values. A caller can't take false to mean that nothing
  // changed.
  EXPECT_FALSE(ParseSkinPosition(L"1,2,x,4", parent, false, false, -1, 0, &x, &y, &w, &h, &format));
  EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{1, 2, -1, -1}));
  EXPECT_EQ(format, 7u);

  x = y = -1;
  // Empty fields are skipped and do not count as positions, so 5 is x and 6 is y. Outputs the
  // caller has no use for may be null.
  EXPECT_TRUE(ParseSkinPosition(L",5,,6,", parent, false, false, -1, 0, &x, &y, nullptr, nullptr, nullptr));
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
  // A null line counts as success.
  EXPECT_TRUE(ParseSkinPosition(nullptr, parent, false, false, -1, 0, &x, &y, &w, &h, &format));
  // A line holding an image file name is refused whatever the case of its extension, even when
  // four good numbers come before the name.
  for (const wchar_t* image : {L"0,0,10,10,icon.png", L"sun.TGA", L"a.Bmp"})
    EXPECT_FALSE(ParseSkinPosition(image, parent, false, false, -1, 0, &x, &y, &w, &h, &format));
}

// The letters act from left to right on one set of flags. C and R replace each other, so the later
// one wins. B brings DT_SINGLELINE, which stays when a following V or T takes over the vertical
// place. Unknown letters are skipped.
TEST(SkinPosition, AlignmentLetters) {
  const struct {
    const wchar_t* letters;
    UINT format;
  } cases[] = {
      {L"", DT_NOPREFIX},
      {L"C", DT_NOPREFIX | DT_CENTER},
      {L"c", DT_NOPREFIX | DT_CENTER},
      {L"CR", DT_NOPREFIX | DT_RIGHT},
      {L"RC", DT_NOPREFIX | DT_CENTER},
      {L"RL", DT_NOPREFIX | DT_RIGHT},  // L only clears the centring
      {L"VW", DT_NOPREFIX | DT_VCENTER | DT_WORDBREAK},
      {L"BV", DT_NOPREFIX | DT_VCENTER | DT_SINGLELINE},
      {L"BT", DT_NOPREFIX | DT_SINGLELINE},
      {L"E", DT_NOPREFIX | DT_WORD_ELLIPSIS},
      {L"xyz", DT_NOPREFIX},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseTextAlignment(c.letters), c.format) << plat::WideToUtf8(c.letters);
}

TEST(SkinColour, ColourForms) {
  // A COLORREF holds blue, green and red from high to low byte, so red 255 is 0x0000FF. Green 300
  // is 0x12C; shifted up by 8 bits it spills into the blue byte and gives 0x012CFF. The colour
  // words match as prefixes in capitals, as TODAYS shows.
  const struct {
    const wchar_t* text;
    bool ok;
    COLORREF colour;
    bool today;
  } cases[] = {
      {L"255-0-0", true, 0x0000FF, false},
      {L"511-0-0", true, 0x0000FF, false},    // red keeps its low 8 bits
      {L"255-300-0", true, 0x012CFF, false},  // green and blue are not masked
      {L"0-0-255", true, 0xFF0000, false},
      {L"TODAY", true, 0x808080, true},
      {L"TODAYS", true, 0x808080, true},
      {L"HIGHLIGHTTEXT", true, 0xFFC0C0, false},
      {L"HIGHLIGHTEXT", true, 0xFFC0C0, false},
      {L"HIGHLIGHT", true, 0xC0C0C0, false},
      {L"10-20", false, 0x123456, true},  // all three numbers are needed
      {L"highlight", false, 0x123456, true},
      {L"red", false, 0x123456, true},
  };
  for (const auto& c : cases) {
    // Both outputs start with values that show a write: today is true, so a successful parse of
    // another colour must clear it, and a failed parse must leave both as they are.
    COLORREF colour = 0x123456;
    bool today = true;
    EXPECT_EQ(ParseSkinColour(c.text, &colour, &today), c.ok) << plat::WideToUtf8(c.text);
    EXPECT_EQ(colour, c.colour) << plat::WideToUtf8(c.text);
    EXPECT_EQ(today, c.today) << plat::WideToUtf8(c.text);
  }
}

TEST(SkinTextStyle, AStyleLineCountsFaceSizeWordsAndColour) {
  ScreenGuard screen(96);
  CSkinTextStyle style;
  EXPECT_TRUE(ParseTextStyle(L"Tahoma, 10, BOLD SHADOW GLOW-255-255-255, 0-0-0", &style));
  EXPECT_EQ(style.face, L"Tahoma");
  // The size is converted by a factor that depends on the dpi: 0.64 at 96 and at 141, but 0.55 at
  // 120.
  EXPECT_EQ(style.size, static_cast<float>(10 * 0.64));
  EXPECT_EQ(style.weight, 700);
  EXPECT_TRUE(style.shadow);
  EXPECT_TRUE(style.glow);
  EXPECT_EQ(style.glowColour, 0xFFFFFFu);
  EXPECT_EQ(style.colour, 0u);

  // Without a fourth field for the colour the line is not complete.
  EXPECT_FALSE(ParseTextStyle(L"Tahoma, 10, BOLD SHADOW GLOW-255-255-255", &style));

  // The guards pile up in one scope; each constructor overwrites the globals, so the latest one
  // counts.
  ScreenGuard mid(120);
  EXPECT_TRUE(ParseTextStyle(L"Tahoma, 10, BOLD, 0-0-0", &style));
  EXPECT_EQ(style.size, static_cast<float>(10 * 0.55));
  ScreenGuard high(141);
  EXPECT_TRUE(ParseTextStyle(L"Tahoma, 10, BOLD, 0-0-0", &style));
  EXPECT_EQ(style.size, static_cast<float>(10 * 0.64));
}

TEST(SkinTextStyle, ThreeNumbersWithCommasAreAColourAndTheAngleFollowsThem) {
  ScreenGuard screen(96);
  CSkinTextStyle style;
  EXPECT_TRUE(ParseTextStyle(L"Arial, 12, NORMAL, 10, 20, 300, 45", &style));
  // 300 is 0x12C and keeps 0x2C, here in the blue byte. The form with dashes differs: there a
  // green of 300 spills over.
  EXPECT_EQ(style.colour, 0x2C140Au);  // each component keeps its low 8 bits
  EXPECT_EQ(style.angle, 45);
  EXPECT_FALSE(style.today);
}

TEST(SkinTextStyle, SizesAndWords) {
  ScreenGuard screen(96);
  // 0.5 * 0.64 is 0.32, below 1.0, and becomes 8. A size that can't be read leaves the default
  // 7.5, yet the words after it still apply. Of BOLD and NORMAL the later one wins. Empty fields
  // are skipped, so the last row has just a face and a size.
  const struct {
    const wchar_t* line;
    bool ok;
    float size;
    int weight;
  } cases[] = {
      {L"Arial, 0.5, BOLD, 0-0-0", true, 8.0f, 700},  // below 1.0 after the conversion
      {L"Arial, x, BOLD, 0-0-0", false, 7.5f, 700},   // size not read: three fields count
      {L"Arial, 10, BOLD NORMAL, 0-0-0", true, 6.4f, 400},
      {L"Arial, 10, NORMAL BOLD, 0-0-0", true, 6.4f, 700},
      {L",,Arial,,10", false, 6.4f, 400},
  };
  for (const auto& c : cases) {
    CSkinTextStyle style;
    EXPECT_EQ(ParseTextStyle(c.line, &style), c.ok) << plat::WideToUtf8(c.line);
    EXPECT_FLOAT_EQ(style.size, c.size) << plat::WideToUtf8(c.line);
    EXPECT_EQ(style.weight, c.weight) << plat::WideToUtf8(c.line);
  }

  CSkinTextStyle style;
  // LOWER switches off the UPPER before it. GLOW-x still turns the glow on but leaves its colour
  // unset, and GLOWEXPAND is told apart from GLOW although it begins with the same letters.
  ParseTextStyle(L"F, 10, UPPER LOWER ITALIC UNDERLINE GLOW-x GLOWEXPAND-3, TODAY", &style);
  EXPECT_FALSE(style.upperCase);
  EXPECT_TRUE(style.lowerCase);
  EXPECT_TRUE(style.italic);
  EXPECT_TRUE(style.underline);
  EXPECT_TRUE(style.glow);
  EXPECT_EQ(style.glowColour, CSkinTextStyle::kNoColour);
  EXPECT_EQ(style.glowExpand, 3);
  EXPECT_TRUE(style.today);
  EXPECT_EQ(style.colour, 0x808080u);

  // A new line starts from the defaults.
  ParseTextStyle(L"G", &style);
  EXPECT_FALSE(style.lowerCase);
  EXPECT_FALSE(style.today);
  EXPECT_EQ(style.glowExpand, 1);
  EXPECT_EQ(style.size, 7.5f);
}

TEST(SkinGeometry, NormalizeToRange) {
  // The result is (value - a) / (b - a), which also works for reversed ends: (5 - 10) / (0 - 10) =
  // 0.5. Wrapping moves the value by whole ranges but keeps the upper end, so 20 in 0 to 10 ends
  // at 10 and gives 1.0, not 0. With equal ends the value comes back as it is, avoiding a division
  // by zero.
  const struct {
    float value, a, b;
    bool wrap;
    float expected;
  } cases[] = {
      {5, 0, 10, false, 0.5f},  {15, 0, 10, false, 1.5f},
      {15, 0, 10, true, 0.5f},  {-5, 0, 10, true, 0.5f},
      {10, 0, 10, true, 1.0f},  {20, 0, 10, true, 1.0f},
      {-10, 0, 10, true, 0.0f}, {5, 10, 0, false, 0.5f},
      {7, 3, 3, true, 7.0f},    {400, 0, 360, true, 40.0f / 360.0f},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(NormalizeToRange(c.value, c.a, c.b, c.wrap), c.expected) << c.value << " " << c.wrap;

  // Values a subtraction would never bring down, and values that are not numbers.
  for (float huge : {1e30f, -1e30f, std::numeric_limits<float>::max()}) {
    // Near 1e30 neighbouring floats lie far more than 360 apart, so the exact place in the range
    // means nothing and just the bounds are checked.
    const float f = NormalizeToRange(huge, 0, 360, true);
    EXPECT_GE(f, 0.0f);
    EXPECT_LE(f, 1.0f);
  }
  EXPECT_EQ(NormalizeToRange(std::numeric_limits<float>::infinity(), 0, 360, true), 0.0f);
  EXPECT_EQ(NormalizeToRange(std::nanf(""), 0, 360, true), 0.0f);
  EXPECT_EQ(NormalizeToRange(5, 0, std::numeric_limits<float>::infinity(), false), 0.0f);
}

TEST(SkinGeometry, AlignSquareInBox) {
  // The box starts at 10,20 and the square has side 16. Flag 2 puts it right, at 10 + 100 - 16 =
  // 94, and 1 centres it, at 10 + 84 / 2 = 52. Flags 8 and 4 do the same downwards, giving 54 and
  // 37. A box of height 1 ignores the vertical flag and keeps the top at 20.
  const struct {
    int width, height;
    UINT flags;
    RECT expected;
  } cases[] = {
      {100, 50, 0, {10, 20, 26, 36}}, {100, 50, 2, {94, 20, 110, 36}}, {100, 50, 1, {52, 20, 68, 36}},
      {100, 50, 8, {10, 54, 26, 70}}, {100, 50, 4, {10, 37, 26, 53}},  {100, 1, 2 | 8, {94, 20, 110, 36}},
      {1, 50, 2 | 8, {5, 54, 7, 70}},  // a narrow box keeps the caller's horizontal edges
  };
  for (const auto& c : cases) {
    // The edges 5 and 7 match no computed result, so the narrow box shows that they were left
    // alone.
    RECT out{5, 0, 7, 0};
    AlignSquareInBox(10, 20, c.width, c.height, 16, c.flags, &out);
    EXPECT_EQ((std::vector<LONG>{out.left, out.top, out.right, out.bottom}),
              (std::vector<LONG>{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}))
        << c.width << "x" << c.height << " flags " << c.flags;
  }
}

TEST(SkinLineText, LineBreaksLeadingBlanksAndFields) {
  // These are writable arrays because both functions edit the text in place. The text is cut at
  // the first break, so "cd" is lost and not joined on.
  wchar_t text[] = L"ab\r\ncd";
  StripLineBreaks(text);
  EXPECT_STREQ(text, L"ab");
  wchar_t blanks[] = L"  \tx";
  // Just spaces are trimmed; the tab ends the trimming.
  TrimLeadingSpaces(blanks);
  EXPECT_STREQ(blanks, L"\tx");
  // Empty fields are dropped. The offset is that of the field's first character in the whole line,
  // after its leading blank: "a" sits at index 3. The trailing blank of "b " stays.
  const std::vector<CSkinField> fields = SplitSkinFields(L",, a,,b ,");
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].text, L"a");
  EXPECT_EQ(fields[0].offset, 3u);
  EXPECT_EQ(fields[1].text, L"b ");
}

}  // namespace
