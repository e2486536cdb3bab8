// Fonts and text: metrics, extents that match the ink, DrawText layout, rotation, app fonts.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "gdi_fixture.h"
#include "tests/support/temp_folders.h"

using nbtest::Canvas;
using nbtest::MakeFont;
using nbtest::Selected;

namespace {

// The canvas background in most of these tests. InkBox(kWhite) is read as the bounds of everything
// drawn, so a canvas that is drawn on twice has to be filled with white in between.
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

// A failed call is reported but does not stop the test. The caller then goes on with a zeroed
// structure.
TEXTMETRICW Metrics(HDC dc) {
  TEXTMETRICW tm{};
  EXPECT_TRUE(GetTextMetricsW(dc, &tm));
  return tm;
}

// The yardstick for the layout tests: it counts every character literally, ampersands included,
// and knows nothing of line breaks or formats. A failure is reported and leaves a zero size.
SIZE Extent(HDC dc, const wchar_t* s) {
  SIZE sz{};
  EXPECT_TRUE(GetTextExtentPoint32W(dc, s, static_cast<int>(wcslen(s)), &sz));
  return sz;
}

// Gives the face that the mapper settled on, which may differ from the one the font asked for.
std::wstring Face(HDC dc) {
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  return face;
}

// A negative height asks for a character height and a positive one for the height of the whole
// cell, so -20 must give a taller cell than 20 does.
TEST(GdiFonts, HeightsFollowTheSignRule) {
  Canvas c(4, 4);
  {
    Selected f(c.dc(), MakeFont(-20));
    TEXTMETRICW tm = Metrics(c.dc());
    EXPECT_GT(tm.tmHeight, 20);  // character height 20, cell taller
    // Internal leading is the part of the cell above the character height, so a cell of 24 for a
    // font of -20 would need a leading of 4.
    EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 20);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    EXPECT_GT(tm.tmAveCharWidth, 0);
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
  }
  {
    Selected f(c.dc(), MakeFont(20));
    TEXTMETRICW tm = Metrics(c.dc());
    EXPECT_LE(tm.tmHeight, 20);  // cell height 20
    EXPECT_GE(tm.tmHeight, 18);
  }
  for (LONG h : {-6, -9, -13, -26, -50}) {
    Selected f(c.dc(), MakeFont(h));
    // The expected cell is 1.16 times the character height, and the tolerance grows with the size
    // because h is negative. For -50 that is 58 give or take 4.5, for -6 it is 6.96 give or take
    // 2.3.
    EXPECT_NEAR(Metrics(c.dc()).tmHeight, -h * 1.16, 2 - h * 0.05) << h;
  }
}

TEST(GdiFonts, WeightItalicAndFaceChangeTheText) {
  Canvas c(4, 4);
  const wchar_t* s = L"Weather forecast";
  LONG normal, bold, big;
  {
    Selected f(c.dc(), MakeFont(-14));
    normal = Extent(c.dc(), s).cx;
    // The phone's face is not on this host: an installed sans takes its place.
    std::wstring face = Face(c.dc());
    EXPECT_TRUE(face == L"Liberation Sans" || face == L"DejaVu Sans") << face.c_str();
  }
  {
    Selected f(c.dc(), MakeFont(-14, FW_BOLD));
    bold = Extent(c.dc(), s).cx;
  }
  {
    Selected f(c.dc(), MakeFont(-28));
    big = Extent(c.dc(), s).cx;
  }
  EXPECT_GT(bold, normal);
  // Advances are rounded at each size, so double the height gives only roughly double the width.
  // With a normal width of 104 the large one may lie from 195 to 221.
  EXPECT_NEAR(big, 2 * normal, normal / 8);
  {
    Selected f(c.dc(), MakeFont(-14, FW_NORMAL, L"DejaVu Sans Mono"));
    EXPECT_EQ(Face(c.dc()), L"DejaVu Sans Mono");
    // Narrow and wide letters of equal total width show that a fixed-pitch face was really chosen,
    // not just its name reported.
    EXPECT_EQ(Extent(c.dc(), L"iiii").cx, Extent(c.dc(), L"WWWW").cx);
  }
  {
    Selected f(c.dc(), MakeFont(-14, FW_NORMAL, L"Courier New"));
    EXPECT_EQ(Extent(c.dc(), L"iiii").cx, Extent(c.dc(), L"WWWW").cx);  // a fixed-pitch stand-in
  }
}

TEST(GdiFonts, FontsOfOneDescriptionShareTheirFiguresAndOthersKeepTheirOwn) {
  // Measured twice in turn with fresh font objects: the second round reads the kept figures.
  struct Case {
    LONG height;
    LONG weight;
    const wchar_t* face;
  };
  // The checks at the end go by position: entry 0 is the base, and each later entry differs from
  // it in exactly one field. A new case belongs at the end, with the array sizes and loop bounds
  // raised to match.
  const Case cases[] = {{-14, FW_NORMAL, L"Tahoma"},
                        {-14, FW_BOLD, L"Tahoma"},
                        {14, FW_NORMAL, L"Tahoma"},
                        {-28, FW_NORMAL, L"Tahoma"},
                        {-14, FW_NORMAL, L"DejaVu Sans Mono"}};
  const wchar_t* s = L"Gusting 32mph";
  Canvas c(4, 4);
  LONG widths[2][5] = {};
  LONG lines[2][5] = {};
  // The whole list is measured before anything repeats, so each font is looked up again after four
  // others have been in use. Figures kept under too coarse a key would show up as a wrong or equal
  // width.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 5; ++i) {
      Selected f(c.dc(), MakeFont(cases[i].height, cases[i].weight, cases[i].face));
      widths[round][i] = Extent(c.dc(), s).cx;
      lines[round][i] = Metrics(c.dc()).tmHeight;
    }
  }
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(widths[1][i], widths[0][i]) << i;
    EXPECT_EQ(lines[1][i], lines[0][i]) << i;
  }
  EXPECT_GT(widths[0][1], widths[0][0]) << "bold";
  EXPECT_LT(lines[0][2], lines[0][0])
      << "a cell height of 14 is a smaller font than a character height of 14";
  EXPECT_GT(widths[0][3], widths[0][0]);
  EXPECT_NE(widths[0][4], widths[0][0]) << "another face";
}

TEST(GdiFonts, DefaultFontScalesWithTheScreenResolution) {
  Canvas c(4, 4);
  // No font is selected, so this measures the default font of the device context.
  TEXTMETRICW at96 = Metrics(c.dc());
  // The same canvas is measured again after the change, so the default font has to follow the
  // resolution at the time of use, not that at the creation of the context.
  plat::SetScreenMetrics(480, 640, 192);
  TEXTMETRICW at192 = Metrics(c.dc());
  // The screen metrics outlive this test, so they go back to 96 before the result is checked.
  plat::SetScreenMetrics(240, 320, 96);
  EXPECT_NEAR(at192.tmHeight, 2 * at96.tmHeight, 2);
}

// The height must be negative, because the ink check uses its negation as the character height in
// pixels.
struct InkCase {
  LONG height;
  LONG weight;
  const wchar_t* text;
};

class TextInk : public testing::TestWithParam<InkCase> {};

TEST_P(TextInk, ExtentMatchesWhatIsDrawn) {
  const InkCase& p = GetParam();
  // Wide and tall enough for the longest text at (20, 30). Ink cut off at the canvas edge would
  // make the lower bound on the width fail.
  Canvas c(400, 120);
  Selected f(c.dc(), MakeFont(p.height, p.weight));
  SetBkMode(c.dc(), TRANSPARENT);
  SIZE sz = Extent(c.dc(), p.text);
  ASSERT_TRUE(TextOutW(c.dc(), 20, 30, p.text, static_cast<int>(wcslen(p.text))));
  RECT ink = c.InkBox(kWhite);
  // An empty ink box would make the bounds below meaningless, so the test stops here if nothing
  // was drawn.
  ASSERT_LT(ink.left, ink.right);
  EXPECT_GE(ink.left, 20 - 1);
  EXPECT_LE(ink.right, 20 + sz.cx + 1);
  EXPECT_GE(ink.top, 30);
  EXPECT_LE(ink.bottom, 30 + sz.cy);
  // The ink spans the advance except for the side bearings of the end glyphs.
  EXPECT_GE(ink.right - ink.left, sz.cx - -p.height / 2);
  // DrawText measures the same.
  RECT r{0, 0, 0, 0};
  // DT_CALCRECT only measures. The rectangle starts at the origin, so its right and bottom edges
  // come out as the width and height.
  int h = DrawTextW(c.dc(), p.text, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(r.right, sz.cx);
  EXPECT_EQ(r.bottom, sz.cy);
  EXPECT_EQ(h, sz.cy);
}

INSTANTIATE_TEST_SUITE_P(Fonts, TextInk,
                         testing::Values(InkCase{-10, FW_NORMAL, L"12\u00b0C 5 km/h"},
                                         InkCase{-16, FW_NORMAL, L"Partly cloudy"},
                                         InkCase{-16, FW_BOLD, L"Thunderstorm WNW"},
                                         InkCase{-30, FW_NORMAL, L"jQy|"}));

TEST(GdiText, ExtentExPointGivesGrowingEdgesAndTheFit) {
  Canvas c(4, 4);
  Selected f(c.dc(), MakeFont(-14));
  const wchar_t* s = L"abcdefgh";
  int dx[8] = {};
  int fit = -1;
  SIZE sz{};
  SIZE whole = Extent(c.dc(), s);
  SIZE four = Extent(c.dc(), L"abcd");
  // The limit is exactly the width of "abcd", so a fit of 4 shows that a character ending right on
  // the limit still counts. The size returned is that of all eight characters, whatever the limit.
  ASSERT_TRUE(GetTextExtentExPointW(c.dc(), s, 8, four.cx, &fit, dx, &sz));
  EXPECT_EQ(sz.cx, whole.cx);
  EXPECT_EQ(dx[7], whole.cx);
  for (int i = 1; i < 8; ++i) EXPECT_GT(dx[i], dx[i - 1]);
  // A prefix measured alone and the same edge inside a longer string may round differently by a
  // pixel.
  EXPECT_NEAR(dx[3], four.cx, 1);
  EXPECT_EQ(fit, 4);
}

TEST(GdiText, CalcRectOfMultipleLines) {
  Canvas c(4, 4);
  Selected f(c.dc(), MakeFont(-14));
  int lh = Metrics(c.dc()).tmHeight;
  LONG w2 = Extent(c.dc(), L"cdefg").cx;
  // Line breaks without DT_WORDBREAK: the widest line decides.
  RECT r{5, 5, 1000, 100};
  // Both "\n" and "\r\n" count as one break, giving three lines. The left and top edges stay at 5,
  // while the right edge shrinks from 1000 to fit "cdefg".
  EXPECT_EQ(DrawTextW(c.dc(), L"ab\ncdefg\r\nh", -1, &r, DT_CALCRECT), 3 * lh);
  EXPECT_EQ(r, (RECT{5, 5, 5 + w2, 5 + 3 * lh}));
  // DT_SINGLELINE keeps one line.
  r = RECT{0, 0, 1000, 100};
  EXPECT_EQ(DrawTextW(c.dc(), L"ab\ncd", -1, &r, DT_CALCRECT | DT_SINGLELINE), lh);
  // Counted text stops at the count.
  r = RECT{0, 0, 0, 0};
  DrawTextW(c.dc(), L"abcdef", 2, &r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(r.right, Extent(c.dc(), L"ab").cx);
  // Empty text: one line high, no width.
  r = RECT{3, 3, 50, 50};
  EXPECT_EQ(DrawTextW(c.dc(), L"", -1, &r, DT_CALCRECT | DT_SINGLELINE), lh);
  EXPECT_EQ(r, (RECT{3, 3, 3, 3 + lh}));
}

TEST(GdiText, WordBreakWrapsAtBlanksWithinTheWidth) {
  Canvas c(200, 200);
  Selected f(c.dc(), MakeFont(-14));
  int lh = Metrics(c.dc()).tmHeight;
  // Two pixels more than "one two" needs, so that the first line holds exactly those two words.
  LONG limit = Extent(c.dc(), L"one two").cx + 2;
  RECT r{10, 10, 10 + limit, 10};
  const wchar_t* text = L"one two three four five";
  int h = DrawTextW(c.dc(), text, -1, &r, DT_CALCRECT | DT_WORDBREAK);
  // "one two" / "three" / "four five" (if it fits) or "four" / "five".
  LONG fourFive = Extent(c.dc(), L"four five").cx;
  // Whether "four five" fits depends on the face installed, so the expected count is worked out
  // from its measured width.
  int lines = fourFive <= limit ? 3 : 4;
  EXPECT_EQ(h, lines * lh);
  // The rectangle came in with no height, so its bottom edge is entirely the result of the
  // measurement.
  EXPECT_EQ(r.bottom - r.top, lines * lh);
  EXPECT_LE(r.right - r.left, limit);
  EXPECT_GE(r.right - r.left, Extent(c.dc(), L"one two").cx);

  // Drawn, every line stays within the width and the rows of its band.
  SetBkMode(c.dc(), TRANSPARENT);
  RECT box{10, 10, 10 + limit, 190};
  DrawTextW(c.dc(), text, -1, &box, DT_WORDBREAK);
  RECT ink = c.InkBox(kWhite);
  EXPECT_GE(ink.left, 9);
  EXPECT_LE(ink.right, 10 + limit);
  EXPECT_LE(ink.bottom, 10 + lines * lh);
  // Ink below the top of the last band proves that the last line was drawn. With four lines of 17
  // pixels the ink must end after row 61 and by row 78.
  EXPECT_GT(ink.bottom, 10 + (lines - 1) * lh);

  // A word wider than the rectangle stands alone and widens the measured rectangle.
  r = RECT{0, 0, 20, 0};
  h = DrawTextW(c.dc(), L"a Thunderstorms b", -1, &r, DT_CALCRECT | DT_WORDBREAK);
  // The three lines are "a", "Thunderstorms" and "b": the long word is neither split nor joined by
  // a neighbour.
  EXPECT_EQ(h, 3 * lh);
  EXPECT_EQ(r.right, Extent(c.dc(), L"Thunderstorms").cx);
}

TEST(GdiText, AlignmentWithinTheRectangle) {
  Canvas c(200, 60);
  Selected f(c.dc(), MakeFont(-16));
  SetBkMode(c.dc(), TRANSPARENT);
  RECT rect{20, 10, 180, 50};
  struct Case {
    UINT format;
    const char* name;
  } cases[] = {{DT_CENTER | DT_VCENTER | DT_SINGLELINE, "centre"},
               {DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, "right bottom"},
               {DT_LEFT | DT_TOP, "left top"}};
  SIZE sz = Extent(c.dc(), L"Hello");
  for (const Case& k : cases) {
    c.Fill(kWhite);
    RECT r = rect;
    DrawTextW(c.dc(), L"Hello", -1, &r, k.format);
    RECT ink = c.InkBox(kWhite);
    // The rectangle is 160 wide from 20 to 180. A text 40 wide would start at 20 + 60 = 80 when
    // centred and at 140 when set to the right.
    int expectLeft = (k.format & DT_CENTER)  ? 20 + (160 - sz.cx) / 2
                     : (k.format & DT_RIGHT) ? 180 - sz.cx
                                             : 20;
    // The rectangle is 40 high from 10 to 50. A cell 18 high would start at 10 + 11 = 21 when
    // centred and at 32 at the bottom.
    int expectTop = (k.format & DT_VCENTER)  ? 10 + (40 - sz.cy) / 2
                    : (k.format & DT_BOTTOM) ? 50 - sz.cy
                                             : 10;
    // Ink differs from the extent by the side bearings of the end letters, hence the 3 pixels
    // across. Up and down there is no slack, as the ink must stay inside the cell.
    EXPECT_NEAR(ink.left, expectLeft, 3) << k.name;
    EXPECT_NEAR(ink.right, expectLeft + sz.cx, 3) << k.name;
    EXPECT_GE(ink.top, expectTop) << k.name;
    EXPECT_LE(ink.bottom, expectTop + sz.cy) << k.name;
  }
}

TEST(GdiText, DrawTextClipsToItsRectangleUnlessAskedNotTo) {
  Canvas c(200, 40);
  Selected f(c.dc(), MakeFont(-20));
  SetBkMode(c.dc(), TRANSPARENT);
  RECT r{10, 5, 40, 35};
  DrawTextW(c.dc(), L"Temperature", -1, &r, DT_SINGLELINE);
  RECT ink = c.InkBox(kWhite);
  EXPECT_LE(ink.right, 40);
  EXPECT_GE(ink.left, 10);
  c.Fill(kWhite);
  DrawTextW(c.dc(), L"Temperature", -1, &r, DT_SINGLELINE | DT_NOCLIP);
  // The rectangle ends at 40, so ink beyond 60 can only come from text that was not clipped.
  EXPECT_GT(c.InkBox(kWhite).right, 60);
}

TEST(GdiText, EndEllipsisFitsTheWidth) {
  Canvas c(200, 40);
  Selected f(c.dc(), MakeFont(-14));
  RECT r{0, 0, 60, 20};
  DrawTextW(c.dc(), L"A very long location name", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
  EXPECT_LE(r.right, 60);
  // The lower bound catches a text cut down much further than the width requires.
  EXPECT_GT(r.right, 30);
  SetBkMode(c.dc(), TRANSPARENT);
  r = RECT{0, 0, 60, 20};
  // DT_NOCLIP matters here: with clipping on, a text that was not shortened would also end at the
  // edge and the check would prove nothing.
  DrawTextW(c.dc(), L"A very long location name", -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
  EXPECT_LE(c.InkBox(kWhite).right, 61);
  // Text that fits is left alone.
  RECT s{0, 0, 200, 20};
  DrawTextW(c.dc(), L"Short", -1, &s, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
  EXPECT_EQ(s.right, Extent(c.dc(), L"Short").cx);
}

TEST(GdiText, PrefixCharactersUnlessNoPrefix) {
  Canvas c(4, 4);
  Selected f(c.dc(), MakeFont(-14));
  // Measures from an empty rectangle at the origin, so the right edge is the width after any
  // prefix characters have been processed.
  auto width = [&](const wchar_t* s, UINT extra) {
    RECT r{0, 0, 0, 0};
    DrawTextW(c.dc(), s, -1, &r, DT_CALCRECT | DT_SINGLELINE | extra);
    return r.right;
  };
  EXPECT_EQ(width(L"&File", 0), Extent(c.dc(), L"File").cx);
  // A doubled ampersand stands for one that is shown, while a single one is dropped and takes no
  // width.
  EXPECT_EQ(width(L"R&&D", 0), Extent(c.dc(), L"R&D").cx);
  EXPECT_EQ(width(L"&File", DT_NOPREFIX), Extent(c.dc(), L"&File").cx);
}

TEST(GdiText, BackgroundModeAndOpaqueRectangle) {
  Canvas c(120, 40);
  Selected f(c.dc(), MakeFont(-14));
  const COLORREF bk = RGB(0, 200, 0);
  SetBkColor(c.dc(), bk);
  SetBkMode(c.dc(), OPAQUE);
  SIZE sz = Extent(c.dc(), L"Rain");
  TextOutW(c.dc(), 5, 5, L"Rain", 4);
  // The cell behind the text takes the background colour; nothing beyond it.
  EXPECT_EQ(c.InkBox(kWhite), (RECT{5, 5, 5 + sz.cx, 5 + sz.cy}));
  // The letters cover less than half of the cell, so more than half must hold the plain background
  // colour.
  EXPECT_GT(c.Count(bk), sz.cx * sz.cy / 2);
  c.Fill(kWhite);
  SetBkMode(c.dc(), TRANSPARENT);
  RECT r{0, 0, 100, 30};
  ExtTextOutW(c.dc(), 5, 5, ETO_OPAQUE, &r, L"Rain", 4, nullptr);
  // ETO_OPAQUE fills the rectangle even though the background mode is transparent. The part
  // counted starts at 60 to stay clear of the word, so all 1200 of its pixels must match.
  EXPECT_EQ(c.Count(bk, RECT{60, 0, 100, 30}), 40 * 30);
  EXPECT_EQ(c.At(110, 5), kWhite);
  // ETO_CLIPPED cuts the text to the rectangle.
  c.Fill(kWhite);
  // The text starts at 5, so only its first 7 columns may show.
  RECT small{0, 0, 12, 30};
  ExtTextOutW(c.dc(), 5, 5, ETO_CLIPPED, &small, L"Rain", 4, nullptr);
  EXPECT_LE(c.InkBox(kWhite).right, 12);
}

TEST(GdiText, TextAlignMovesTheReferencePoint) {
  Canvas c(200, 60);
  Selected f(c.dc(), MakeFont(-16));
  SetBkMode(c.dc(), TRANSPARENT);
  SIZE sz = Extent(c.dc(), L"Wind");
  TEXTMETRICW tm = Metrics(c.dc());
  // The point passed to TextOut now names the right end of the baseline, so the word lies left of
  // 150 and above row 40.
  SetTextAlign(c.dc(), TA_RIGHT | TA_BASELINE);
  TextOutW(c.dc(), 150, 40, L"Wind", 4);
  RECT ink = c.InkBox(kWhite);
  EXPECT_LE(ink.right, 151);
  EXPECT_GE(ink.left, 150 - sz.cx - 1);
  EXPECT_LE(ink.bottom, 40 + 1);  // no descenders in "Wind"
  EXPECT_GE(ink.top, 40 - tm.tmAscent);
  SetTextAlign(c.dc(), TA_CENTER | TA_TOP);
  c.Fill(kWhite);
  TextOutW(c.dc(), 100, 10, L"Wind", 4);
  ink = c.InkBox(kWhite);
  EXPECT_NEAR((ink.left + ink.right) / 2, 100, 3);
}

TEST(GdiText, EscapementTurnsTheTextCounterClockwise) {
  Canvas c(120, 200);
  SetBkMode(c.dc(), TRANSPARENT);
  const wchar_t* s = L"Humidity";
  SIZE level;
  {
    Selected f(c.dc(), MakeFont(-16));
    level = Extent(c.dc(), s);
  }
  {
    // Escapement is in tenths of a degree, counter-clockwise: 900 is a quarter turn, so the text
    // reads upwards.
    Selected f(c.dc(), MakeFont(-16, FW_NORMAL, L"Tahoma", 900));
    SIZE turned = Extent(c.dc(), s);
    EXPECT_EQ(turned.cx, level.cx);  // extents are along the baseline
    TextOutW(c.dc(), 40, 150, s, static_cast<int>(wcslen(s)));
  }
  RECT ink = c.InkBox(kWhite);
  // Reading upwards from (40, 150): the text runs up and its cell lies to the right.
  EXPECT_GT(ink.bottom - ink.top, 3 * (ink.right - ink.left));
  EXPECT_LE(ink.bottom, 151);
  EXPECT_GE(ink.top, 150 - level.cx - 2);
  EXPECT_GE(ink.left, 39);
  EXPECT_LE(ink.right, 40 + level.cy + 1);
  // DrawText turns the text as well.
  c.Fill(kWhite);
  {
    // 2700 is three quarters of a turn, so the text reads downwards and its cell lies to the left
    // of the starting point.
    Selected f(c.dc(), MakeFont(-16, FW_NORMAL, L"Tahoma", 2700));
    // The rectangle is empty and serves only as the starting point, which is why the call needs
    // DT_NOCLIP.
    RECT r{60, 20, 60, 20};
    DrawTextW(c.dc(), s, -1, &r, DT_SINGLELINE | DT_NOCLIP);
  }
  ink = c.InkBox(kWhite);
  EXPECT_GT(ink.bottom - ink.top, 3 * (ink.right - ink.left));
  EXPECT_GE(ink.top, 19);  // reading downwards
  EXPECT_LE(ink.right, 61);
}

TEST(GdiText, QualityNonAntialiasedGivesTwoColours) {
  Canvas c(200, 40);
  SetBkMode(c.dc(), TRANSPARENT);
  SetTextColor(c.dc(), RGB(200, 0, 0));
  {
    Selected f(c.dc(), MakeFont(-18, FW_NORMAL, L"Tahoma", 0, NONANTIALIASED_QUALITY));
    TextOutW(c.dc(), 5, 5, L"Sunrise 06:12", 13);
  }
  // The sum below would also hold on a blank canvas, so this first makes sure that text was drawn.
  EXPECT_GT(c.Count(RGB(200, 0, 0)), 50);
  // Text colour and white must together account for all 8000 pixels, which leaves no room for a
  // blended one.
  EXPECT_EQ(c.Count(RGB(200, 0, 0)) + c.Count(kWhite), 200 * 40);
  c.Fill(kWhite);
  {
    Selected f(c.dc(), MakeFont(-18, FW_NORMAL, L"Tahoma", 0, ANTIALIASED_QUALITY));
    TextOutW(c.dc(), 5, 5, L"Sunrise 06:12", 13);
  }
  // Smoothed edges leave pixels between the two colours, so the same sum must now fall short.
  EXPECT_LT(c.Count(RGB(200, 0, 0)) + c.Count(kWhite), 200 * 40);
}

TEST(GdiText, ExtremeRectanglesAndPositionsAreHarmless) {
  Canvas c(20, 20);
  Selected f(c.dc(), MakeFont(-12));
  // The width of this rectangle does not fit in 32 bits, so centring in it puts the layout
  // arithmetic to the test. Only return values are checked in this test, not pixels.
  RECT r{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  EXPECT_GT(DrawTextW(c.dc(), L"Wind", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE), 0);
  // The left edge is 5 below the largest value, so adding the width of the text goes past the
  // range.
  r = RECT{INT32_MAX - 5, 0, INT32_MAX, 10};
  EXPECT_GT(DrawTextW(c.dc(), L"Wind gusts", -1, &r, DT_CALCRECT), 0);
  EXPECT_TRUE(TextOutW(c.dc(), INT32_MAX, INT32_MIN, L"Wind", 4));
  // The origin and the position are both at the limit, so their sum overflows 32 bits. This comes
  // last because a moved origin affects every later call.
  SetViewportOrgEx(c.dc(), INT32_MAX, INT32_MAX, nullptr);
  EXPECT_TRUE(TextOutW(c.dc(), INT32_MAX, INT32_MAX, L"Wind", 4));
}

// A copy of an installed TrueType face under a family name that nothing else has.
std::filesystem::path MakeRenamedFont(const std::filesystem::path& dir, const std::string& family) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  std::vector<unsigned char> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A TrueType header takes 12 bytes. An unreadable or shorter source gives an empty path, which
  // the callers assert against.
  if (f.size() < 12) return {};
  // Font files are big-endian, so values are read and written byte by byte, whatever the order of
  // the host.
  auto u16 = [&](std::size_t o) { return unsigned(f[o] << 8 | f[o + 1]); };
  auto put32 = [&](std::size_t o, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f[o + std::size_t(i)] = static_cast<unsigned char>(v >> (24 - 8 * i));
  };
  std::vector<unsigned char> name;
  auto w16 = [&](unsigned v) {
    name.push_back(static_cast<unsigned char>(v >> 8));
    name.push_back(static_cast<unsigned char>(v));
  };
  // The numbers are the name identifiers for family, style, full name and PostScript name. The
  // family goes in as the full name too, so a search by either finds the new one.
  const std::pair<unsigned, std::string> strings[] = {
      {1, family}, {2, "Book"}, {4, family}, {6, "NimbrelTestFace"}};
  std::vector<unsigned char> storage;
  w16(0);
  w16(4);
  // The strings start after the 6-byte header and four 12-byte records, at 54. The count above and
  // this offset must both change if a string is added.
  w16(6 + 12 * 4);
  for (const auto& [id, text] : strings) {
    // Platform 3, encoding 1 and language 0x409 mean Windows, Unicode and US English. Such strings
    // are UTF-16, so the loop below puts a zero byte before each character, which suits ASCII
    // names only.
    w16(3);
    w16(1);
    w16(0x409);
    w16(id);
    w16(unsigned(text.size() * 2));
    // The offset counts from the start of the strings and is taken before this one is appended. A
    // family of 17 letters takes 34 bytes, so "Book" follows at 34 with a length of 8.
    w16(unsigned(storage.size()));
    for (char ch : text) {
      storage.push_back(0);
      storage.push_back(static_cast<unsigned char>(ch));
    }
  }
  name.insert(name.end(), storage.begin(), storage.end());
  while (f.size() % 4) f.push_back(0);
  // Taken after the padding, since tables must start on a multiple of four. The new table goes to
  // this position at the end of the file.
  std::size_t at = f.size();
  unsigned tables = u16(4);
  for (unsigned i = 0; i < tables; ++i) {
    // Table records of 16 bytes follow the 12-byte header, with the offset at byte 8 and the
    // length at byte 12. Only the "name" record is redirected; the other tables stay where they
    // are, so their offsets remain valid.
    std::size_t rec = 12 + 16 * i;
    if (std::string(f.begin() + long(rec), f.begin() + long(rec) + 4) == "name") {
      put32(rec + 8, static_cast<std::uint32_t>(at));
      put32(rec + 12, static_cast<std::uint32_t>(name.size()));
    }
  }
  f.insert(f.end(), name.begin(), name.end());
  // The file name is fixed, so each caller needs a folder of its own or one font overwrites the
  // other.
  std::filesystem::path out = dir / "skinface.ttf";
  // The temporary stream closes at the end of this statement, so the file is complete when its
  // path is returned.
  std::ofstream(out, std::ios::binary)
      .write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
  return out;
}

// Text drawn again comes from kept glyph coverage: adding a font that the face name now finds
// must draw in the new font, as drawing the full way does.
TEST(GdiFonts, AnAddedFontIsDrawnNotTheCoverageKeptBeforeIt) {
  const std::filesystem::path dir = nbtest::MakeTempFolder("gdi_font_masks");
  const std::filesystem::path file = MakeRenamedFont(dir, "Nimbrel Mask Face");
  ASSERT_FALSE(file.empty());
  // Makes a new font object for every draw, so what is kept can only be found by the description
  // of the font, not by its handle.
  auto draw = [](const Canvas& c) {
    Selected f(c.dc(), MakeFont(-20, FW_NORMAL, L"Nimbrel Mask Face"));
    RECT r{0, 0, 200, 40};
    DrawTextW(c.dc(), L"Glyphs kept?", -1, &r, DT_SINGLELINE);
  };
  auto same = [](const Canvas& a, const Canvas& b) {
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 200; ++x)
        if (a.At(x, y) != b.At(x, y)) return false;
    return true;
  };
  // Each text is drawn once first: the second draw is the one that keeps and uses its coverage.
  Canvas scratch(200, 40), before(200, 40), after(200, 40), full(200, 40);
  draw(scratch);
  draw(before);
  ASSERT_GT(AddFontResourceW(file.wstring().c_str()), 0);
  draw(scratch);
  draw(after);
  // With the masks off, this draw gives the reference for what the new font looks like. The switch
  // outlasts the test and no fixture resets it here, so it is turned on again right after.
  plat::SetTextMasksForTesting(false);
  draw(full);
  plat::SetTextMasksForTesting(true);
  EXPECT_TRUE(RemoveFontResourceW(file.wstring().c_str()));
  // Shows that the added font really changed the picture. Without this, the next check could pass
  // with the old face in both.
  EXPECT_FALSE(same(before, after));
  EXPECT_TRUE(same(after, full));
}

TEST(GdiFonts, AddedFontFileMatchesByItsFamilyUntilRemoved) {
  const std::filesystem::path dir = nbtest::MakeTempFolder("gdi_font");
  std::filesystem::path file = MakeRenamedFont(dir, "Nimbrel Skin Face");
  ASSERT_FALSE(file.empty());
  std::wstring wpath = file.wstring();
  Canvas c(4, 4);
  // Created before the file is added and kept selected throughout, so the face must be matched
  // again each time a font file comes or goes.
  HFONT font = MakeFont(-14, FW_NORMAL, L"Nimbrel Skin Face");
  HGDIOBJ old = SelectObject(c.dc(), font);
  EXPECT_NE(Face(c.dc()), L"Nimbrel Skin Face");
  EXPECT_GT(AddFontResourceW(wpath.c_str()), 0);
  EXPECT_EQ(Face(c.dc()), L"Nimbrel Skin Face");
  SIZE sz = Extent(c.dc(), L"Skin");
  EXPECT_GT(sz.cx, 0);
  EXPECT_TRUE(RemoveFontResourceW(wpath.c_str()));
  EXPECT_NE(Face(c.dc()), L"Nimbrel Skin Face");
  // The file was added once and has been removed once, so a second removal has nothing to take
  // away.
  EXPECT_FALSE(RemoveFontResourceW(wpath.c_str()));
  // The font must leave the device context before it is deleted.
  SelectObject(c.dc(), old);
  DeleteObject(font);

  // Files that are missing or not fonts add nothing.
  std::filesystem::path junk = dir / "junk.ttf";
  std::ofstream(junk) << "not a font";
  EXPECT_EQ(AddFontResourceW(junk.wstring().c_str()), 0);
  EXPECT_EQ(AddFontResourceW((dir / "missing.ttf").wstring().c_str()), 0);
  EXPECT_EQ(AddFontResourceW(L""), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
