// Lines and shapes: pixel inclusion rules, exact colours, pens and brushes.
#include "gdi_fixture.h"

using nbtest::Canvas;
using nbtest::Selected;

namespace {

// Draws lines and shapes on small surfaces and checks exactly which pixels they cover and in which
// colours. Pens and brushes are mostly held by Selected for a scope, while stock objects are
// swapped in and back by hand. Row turns a line of pixels into text through the shared legend, so
// a failure shows the shape itself; Count and InkBox check areas and extents. The last test feeds
// coordinates near the limits of int, where the calls must still succeed.
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);
const std::vector<std::pair<COLORREF, char>> kLegend = {{kWhite, '.'}, {kRed, 'R'}, {kBlue, 'B'}};

TEST(GdiLines, PolylineLeavesOutItsLastPoint) {
  Canvas c(8, 3);
  Selected pen(c.dc(), CreatePen(PS_SOLID, 1, kRed));
  // Columns 1 to 5 are drawn and the end point at column 6 is not.
  POINT pts[2] = {{1, 1}, {6, 1}};
  ASSERT_TRUE(Polyline(c.dc(), pts, 2));
  EXPECT_EQ(c.Row(1, kLegend), ".RRRRR..");
  // MoveToEx/LineTo do the same and move the current position.
  POINT prev{};
  MoveToEx(c.dc(), 0, 2, &prev);
  EXPECT_EQ(prev.x, 0);
  // The first line draws columns 0 to 2 and the second goes on from 3, drawing 3 and 4. As each
  // leaves out its end, joined lines have neither a gap nor a pixel drawn twice.
  LineTo(c.dc(), 3, 2);
  LineTo(c.dc(), 5, 2);
  EXPECT_EQ(c.Row(2, kLegend), "RRRRR...");
  EXPECT_FALSE(Polyline(c.dc(), pts, 1));
}

TEST(GdiLines, FramePolylineDrawsOnTheRightAndBottomCoordinates) {
  // The five-point frame of the views: FillRect of the same rectangle covers one pixel less.
  Canvas c(6, 5);
  Selected pen(c.dc(), CreatePen(PS_SOLID, 1, kRed));
  // The frame returns to its first point, so the pixel left out at the end was already drawn by
  // the first edge and no corner is missing.
  POINT pts[5] = {{1, 1}, {4, 1}, {4, 3}, {1, 3}, {1, 1}};
  Polyline(c.dc(), pts, 5);
  EXPECT_EQ(c.Row(0, kLegend), "......");
  EXPECT_EQ(c.Row(1, kLegend), ".RRRR.");
  EXPECT_EQ(c.Row(2, kLegend), ".R..R.");
  EXPECT_EQ(c.Row(3, kLegend), ".RRRR.");
  EXPECT_EQ(c.Row(4, kLegend), "......");
}

TEST(GdiLines, DiagonalAndSteepLinesStepOnePixelAPlace) {
  Canvas c(6, 6);
  Selected pen(c.dc(), CreatePen(PS_SOLID, 1, kRed));
  POINT diag[2] = {{0, 0}, {5, 5}};
  Polyline(c.dc(), diag, 2);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(c.At(i, i), kRed) << i;
  EXPECT_EQ(c.At(5, 5), kWhite);
  EXPECT_EQ(c.Count(kRed), 5);
  c.Fill(kWhite);
  // The line steps by row because it is taller than wide: rows 5 to 1 get one pixel each, and the
  // end in row 0 is left out, which makes five.
  POINT steep[2] = {{1, 5}, {3, 0}};  // upwards, two columns over five rows
  Polyline(c.dc(), steep, 2);
  EXPECT_EQ(c.Count(kRed), 5);
  EXPECT_EQ(c.At(1, 5), kRed);
  EXPECT_EQ(c.At(3, 0), kWhite);
}

TEST(GdiLines, DashedPenLeavesGapsFilledOnlyWhenOpaque) {
  Canvas c(40, 2);
  Selected pen(c.dc(), CreatePen(PS_DASH, 1, kRed));
  SetBkColor(c.dc(), kBlue);
  SetBkMode(c.dc(), TRANSPARENT);
  POINT a[2] = {{0, 0}, {40, 0}};
  Polyline(c.dc(), a, 2);
  EXPECT_EQ(c.Count(kRed, RECT{0, 0, 40, 1}), 18 + 16);  // 18 on, 6 off, 16 on
  // Column 20 falls in the first gap, columns 18 to 23. The transparent mode leaves it alone,
  // while the opaque one below paints it in the background colour.
  EXPECT_EQ(c.At(20, 0), kWhite);
  SetBkMode(c.dc(), OPAQUE);
  POINT b[2] = {{0, 1}, {40, 1}};
  Polyline(c.dc(), b, 2);
  EXPECT_EQ(c.At(20, 1), kBlue);
  EXPECT_EQ(c.Count(kWhite, RECT{0, 1, 40, 2}), 0);
}

TEST(GdiLines, WidePenAndNullPen) {
  Canvas c(12, 12);
  {
    Selected pen(c.dc(), CreatePen(PS_SOLID, 3, kRed));
    // A width of 3 is centred on the path, so a line at row 6 covers rows 5 to 7.
    POINT pts[2] = {{2, 6}, {9, 6}};
    Polyline(c.dc(), pts, 2);
  }
  EXPECT_EQ(c.At(5, 5), kRed);
  EXPECT_EQ(c.At(5, 6), kRed);
  EXPECT_EQ(c.At(5, 7), kRed);
  EXPECT_EQ(c.At(5, 4), kWhite);
  EXPECT_EQ(c.At(5, 8), kWhite);
  c.Fill(kWhite);
  HGDIOBJ old = SelectObject(c.dc(), GetStockObject(NULL_PEN));
  POINT pts[2] = {{0, 0}, {11, 11}};
  Polyline(c.dc(), pts, 2);
  SelectObject(c.dc(), old);
  EXPECT_EQ(c.Count(kWhite), 144);
}

TEST(GdiLines, SmoothPolylineBlendsItsEdgesWhereAPolylineDoesNot) {
  // A shallow diagonal of a 2 px pen: the plain line has only the two colours, the smooth one
  // mixed pixels along its edges, and both cover the same path.
  const POINT pts[2] = {{1, 2}, {18, 9}};
  // Counts pixels that are neither background nor pen colour, which only blending at the edges can
  // produce.
  auto mixed = [](const Canvas& c) {
    int count = 0;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 20; ++x) count += c.At(x, y) != kWhite && c.At(x, y) != kRed ? 1 : 0;
    return count;
  };
  Canvas plain(20, 12);
  {
    Selected pen(plain.dc(), CreatePen(PS_SOLID, 2, kRed));
    ASSERT_TRUE(Polyline(plain.dc(), pts, 2));
  }
  Canvas smooth(20, 12);
  {
    Selected pen(smooth.dc(), CreatePen(PS_SOLID, 2, kRed));
    ASSERT_TRUE(plat::SmoothPolyline(smooth.dc(), pts, 2));
    EXPECT_FALSE(plat::SmoothPolyline(smooth.dc(), pts, 1));
  }
  EXPECT_EQ(mixed(plain), 0);
  EXPECT_GT(mixed(smooth), 10);
  // At column 10 the path is at 2 + 9 * 7 / 17, about 5.7, so row 6 must be touched, while row 0
  // is far from it.
  EXPECT_NE(smooth.At(10, 6), kWhite);
  EXPECT_EQ(smooth.At(10, 0), kWhite);
}

TEST(GdiShapes, RectangleOutlinesWithThePenAndFillsInsideWithTheBrush) {
  Canvas c(7, 6);
  Selected pen(c.dc(), CreatePen(PS_SOLID, 1, kRed));
  Selected brush(c.dc(), CreateSolidBrush(kBlue));
  // The box excludes column 6 and row 5, so the outline runs along columns 1 and 5 and rows 1 and
  // 4, leaving 3 x 2 pixels to the brush.
  ASSERT_TRUE(Rectangle(c.dc(), 1, 1, 6, 5));
  EXPECT_EQ(c.Row(0, kLegend), ".......");
  EXPECT_EQ(c.Row(1, kLegend), ".RRRRR.");
  EXPECT_EQ(c.Row(2, kLegend), ".RBBBR.");
  EXPECT_EQ(c.Row(3, kLegend), ".RBBBR.");
  EXPECT_EQ(c.Row(4, kLegend), ".RRRRR.");
  EXPECT_EQ(c.Row(5, kLegend), ".......");
}

TEST(GdiShapes, RectangleWithoutAPenFillsOnePixelLess) {
  Canvas c(6, 4);
  Selected brush(c.dc(), CreateSolidBrush(kBlue));
  HGDIOBJ old = SelectObject(c.dc(), GetStockObject(NULL_PEN));
  // With a pen this box would reach column 4 and row 3. Without one, the fill also gives up that
  // last column and row and covers columns 1 to 3 and rows 1 to 2.
  Rectangle(c.dc(), 1, 1, 5, 4);
  SelectObject(c.dc(), old);
  EXPECT_EQ(c.Row(1, kLegend), ".BBB..");
  EXPECT_EQ(c.Row(2, kLegend), ".BBB..");
  EXPECT_EQ(c.Row(3, kLegend), "......");
}

TEST(GdiShapes, RectangleWithANullBrushKeepsTheInside) {
  Canvas c(5, 5);
  Selected pen(c.dc(), CreatePen(PS_SOLID, 1, kRed));
  HGDIOBJ old = SelectObject(c.dc(), GetStockObject(NULL_BRUSH));
  Rectangle(c.dc(), 0, 0, 5, 5);
  SelectObject(c.dc(), old);
  EXPECT_EQ(c.Row(2, kLegend), "R...R");
  // The outline is the full square less its inside: 25 - 9 = 16.
  EXPECT_EQ(c.Count(kRed), 16);
}

TEST(GdiShapes, EllipseStaysInsideItsBoxWithOnlyPenAndBrushColours) {
  for (int bpp : {0, 24, -24}) {
    Canvas c(24, 18, kWhite, bpp);
    Selected pen(c.dc(), CreatePen(PS_SOLID, 1, kRed));
    Selected brush(c.dc(), CreateSolidBrush(kBlue));
    ASSERT_TRUE(Ellipse(c.dc(), 2, 3, 22, 15));
    const int total = 24 * 18;
    // The three counts add up to all 432 pixels only if no pixel has a blended colour.
    EXPECT_EQ(c.Count(kWhite) + c.Count(kRed) + c.Count(kBlue), total) << "antialiased pixels";
    EXPECT_EQ(c.InkBox(kWhite), (RECT{2, 3, 22, 15})) << bpp;
    EXPECT_EQ(c.At(12, 9), kBlue);
    EXPECT_EQ(c.At(2, 3), kWhite);  // corners of the box are outside the ellipse
    EXPECT_EQ(c.At(21, 14), kWhite);
    EXPECT_EQ(c.At(2, 9), kRed);  // the outline touches the middle of each side
    EXPECT_EQ(c.At(21, 9), kRed);
    EXPECT_EQ(c.At(12, 3), kRed);
    EXPECT_EQ(c.At(12, 14), kRed);
    // The outline is closed: every row of the box meets the pen before the brush.
    for (int y = 3; y < 15; ++y) {
      std::string row = c.Row(y, kLegend);
      auto first = row.find_first_not_of('.');
      ASSERT_NE(first, std::string::npos) << y;
      EXPECT_EQ(row[first], 'R') << y << " " << row;
      EXPECT_EQ(row[row.find_last_not_of('.')], 'R') << y << " " << row;
    }
    // Symmetric about the centre of the box.
    for (int y = 3; y < 15; ++y)
      for (int x = 2; x < 22; ++x) EXPECT_EQ(c.At(x, y), c.At(23 - x, y)) << x << "," << y;
  }
}

TEST(GdiShapes, EllipseColourKeyLeavesNoMixedEdge) {
  // The translucent ellipse of the drawing code keys on the colour at (0, 0): every pixel must
  // be exactly the key or exactly the shape colour.
  Canvas c(31, 17, kWhite);
  // Pen and brush share one colour, so a pixel can only be background or shape.
  Selected pen(c.dc(), CreatePen(PS_SOLID, 1, RGB(10, 200, 30)));
  Selected brush(c.dc(), CreateSolidBrush(RGB(10, 200, 30)));
  SetBkMode(c.dc(), TRANSPARENT);
  Ellipse(c.dc(), 0, 0, 31, 17);
  EXPECT_EQ(c.At(0, 0), kWhite);
  EXPECT_EQ(c.Count(kWhite) + c.Count(RGB(10, 200, 30)), 31 * 17);
  // The bound is 527 * 3 / 4 - 20 = 375 in whole numbers, a little under the ideal area of about
  // 414.
  EXPECT_GT(c.Count(RGB(10, 200, 30)), 31 * 17 * 3 / 4 - 20);  // about pi/4 of the box
}

TEST(GdiShapes, RoundRectAndPolygonFill) {
  Canvas c(20, 20);
  {
    Selected pen(c.dc(), CreatePen(PS_SOLID, 1, kRed));
    Selected brush(c.dc(), CreateSolidBrush(kBlue));
    RoundRect(c.dc(), 0, 0, 20, 10, 8, 8);
  }
  EXPECT_EQ(c.InkBox(kWhite), (RECT{0, 0, 20, 10}));
  EXPECT_EQ(c.At(0, 0), kWhite);  // rounded corner
  EXPECT_EQ(c.At(10, 0), kRed);
  EXPECT_EQ(c.At(10, 5), kBlue);
  c.Fill(kWhite);
  {
    HGDIOBJ oldPen = SelectObject(c.dc(), GetStockObject(NULL_PEN));
    Selected brush(c.dc(), CreateSolidBrush(kBlue));
    // Without a pen the right and bottom edges are left out, so the square covers columns and rows
    // 2 to 11, 10 x 10 = 100 pixels.
    POINT square[4] = {{2, 2}, {12, 2}, {12, 12}, {2, 12}};
    Polygon(c.dc(), square, 4);
    SelectObject(c.dc(), oldPen);
  }
  EXPECT_EQ(c.InkBox(kWhite), (RECT{2, 2, 12, 12}));
  EXPECT_EQ(c.Count(kBlue), 100);
  // With a pen the closing edge is drawn too.
  c.Fill(kWhite);
  {
    Selected pen(c.dc(), CreatePen(PS_SOLID, 1, kRed));
    Selected brush(c.dc(), CreateSolidBrush(kBlue));
    // The first point is not repeated at the end; Polygon joins the last point to it, unlike
    // Polyline. The slanted edge follows x + y = 19, so (4, 4) is inside and (16, 16) outside.
    POINT tri[3] = {{2, 2}, {17, 2}, {2, 17}};
    Polygon(c.dc(), tri, 3);
  }
  EXPECT_EQ(c.At(2, 10), kRed);  // closing edge (2,17)->(2,2)
  EXPECT_EQ(c.At(4, 4), kBlue);
  EXPECT_EQ(c.At(16, 16), kWhite);
}

}  // namespace

namespace {

TEST(GdiLimits, CoordinatesFarOutsideTheSurfaceAreCutNotStepped) {
  Canvas c(10, 10);
  Canvas src(4, 4, RGB(0, 0, 255));
  Selected pen(c.dc(), CreatePen(PS_SOLID, 1, kRed));
  // Twice this value is 4000000000, more than a 32-bit int can hold, so even the length of the
  // line below does not fit one.
  const int big = 2000000000;
  POINT across[2] = {{-big, 5}, {big, 5}};
  ASSERT_TRUE(Polyline(c.dc(), across, 2));
  EXPECT_EQ(c.Count(kRed, RECT{0, 5, 10, 6}), 10);
  // This line stays between columns big - 5 and big for its whole length, so it never comes near
  // the surface and the count stays at 10.
  POINT away[2] = {{big, big}, {big - 5, -big}};
  ASSERT_TRUE(Polyline(c.dc(), away, 2));
  EXPECT_EQ(c.Count(kRed), 10);
  RECT huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  HBRUSH b = CreateSolidBrush(kBlue);
  FillRect(c.dc(), &huge, b);
  DeleteObject(b);
  EXPECT_EQ(c.Count(kBlue), 100);
  c.Fill(kWhite);
  // A stretch of the whole int range maps only the visible pixels.
  EXPECT_TRUE(StretchBlt(c.dc(), -big, -big, INT32_MAX, INT32_MAX, src.dc(), 0, 0, 4, 4, SRCCOPY));
  EXPECT_TRUE(BitBlt(c.dc(), INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, src.dc(), 0, 0, SRCCOPY));
  // INT32_MIN + INT32_MAX is -1, so the image ends left of the surface; drawing nothing still
  // counts as success.
  EXPECT_TRUE(TransparentImage(c.dc(), INT32_MIN, 0, INT32_MAX, 10, src.dc(), 0, 0, 4, 4, kRed));
  // The origin is added to each coordinate, so the ellipse's first corner lands at 4000000000,
  // beyond int. Only success is checked for these last two shapes, not their pixels.
  SetViewportOrgEx(c.dc(), big, big, nullptr);
  EXPECT_TRUE(Ellipse(c.dc(), big, big, -big, -big));
  EXPECT_TRUE(Rectangle(c.dc(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
}

}  // namespace
