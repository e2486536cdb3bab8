// Objects, selection, DIB sections and device capabilities.
#include <cstring>

#include "gdi_fixture.h"

using nbtest::Canvas;

namespace {

TEST(GdiObjects, SelectObjectReturnsThePreviousObjectOfEachKind) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  // A new memory DC holds the stock defaults.
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  // The handle of the 1 by 1 default is kept so that the 8 by 8 bitmap can be selected out again;
  // a bitmap still held by a DC cannot be deleted.
  HGDIOBJ defaultBitmap = GetCurrentObject(dc, OBJ_BITMAP);
  ASSERT_NE(defaultBitmap, nullptr);
  BITMAP bm{};
  ASSERT_EQ(GetObjectW(defaultBitmap, sizeof bm, &bm), int(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 1);
  EXPECT_EQ(bm.bmHeight, 1);

  HPEN pen = CreatePen(PS_SOLID, 2, RGB(1, 2, 3));
  HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
  HFONT font = nbtest::MakeFont(-12);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 8, 8);
  EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(dc, brush), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(dc, font), GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(SelectObject(dc, bitmap), defaultBitmap);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), bitmap);
  EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_PEN)), pen);
  EXPECT_EQ(SelectObject(dc, defaultBitmap), bitmap);

  EXPECT_EQ(GetObjectType(pen), DWORD(OBJ_PEN));
  EXPECT_EQ(GetObjectType(brush), DWORD(OBJ_BRUSH));
  EXPECT_EQ(GetObjectType(font), DWORD(OBJ_FONT));
  EXPECT_EQ(GetObjectType(bitmap), DWORD(OBJ_BITMAP));
  EXPECT_EQ(GetObjectType(dc), DWORD(OBJ_MEMDC));
  LOGPEN lp{};
  ASSERT_EQ(GetObjectW(pen, sizeof lp, &lp), int(sizeof lp));
  EXPECT_EQ(lp.lopnWidth.x, 2);
  EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
  LOGFONTW lf{};
  ASSERT_EQ(GetObjectW(font, sizeof lf, &lf), int(sizeof lf));
  EXPECT_EQ(lf.lfHeight, -12);
  EXPECT_STREQ(lf.lfFaceName, L"Tahoma");

  // The brush is still selected here and its deletion succeeds all the same. The pen and the
  // bitmap were swapped out above, which the bitmap needs.
  for (HGDIOBJ o : {HGDIOBJ(pen), HGDIOBJ(brush), HGDIOBJ(bitmap)}) EXPECT_TRUE(DeleteObject(o));
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_FALSE(DeleteObject(font));  // gone
  EXPECT_EQ(GetObjectType(font), 0u);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
}

// A bitmap belongs to at most one DC at a time: while a holds it, both DeleteObject and a
// selection into b fail. Once a takes its old bitmap back, b can have it.
TEST(GdiObjects, BitmapInUseIsNotDeletedNorSelectedTwice) {
  HDC a = CreateCompatibleDC(nullptr);
  HDC b = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateCompatibleBitmap(a, 4, 4);
  HGDIOBJ old = SelectObject(a, bm);
  EXPECT_FALSE(DeleteObject(bm));
  EXPECT_EQ(SelectObject(b, bm), nullptr);  // already in a
  SelectObject(a, old);
  EXPECT_NE(SelectObject(b, bm), nullptr);
  DeleteDC(b);  // deleting the DC frees the bitmap for deletion
  EXPECT_TRUE(DeleteObject(bm));
  DeleteDC(a);
}

// Deleting a stock object reports success but changes nothing: the same handle comes back and
// still has a type. A caller may therefore delete a handle without knowing whether it is a stock
// one. The unknown index 99 gives null.
TEST(GdiObjects, StockObjectsSurviveDeletion) {
  for (int i : {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN, BLACK_PEN, NULL_PEN, SYSTEM_FONT}) {
    HGDIOBJ o = GetStockObject(i);
    ASSERT_NE(o, nullptr) << i;
    EXPECT_TRUE(DeleteObject(o));
    EXPECT_EQ(GetStockObject(i), o);
    EXPECT_NE(GetObjectType(o), 0u);
  }
  EXPECT_EQ(GetStockObject(99), nullptr);
}

TEST(GdiObjects, PenOrBrushDeletedWhileSelectedStaysUsableByTheDc) {
  Canvas c(4, 4);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(c.dc(), red);
  EXPECT_TRUE(DeleteObject(red));
  // The null pen draws no outline, so pixel (0, 0) shows the brush; with the default black pen it
  // would be black whatever became of the brush.
  SelectObject(c.dc(), GetStockObject(NULL_PEN));
  Rectangle(c.dc(), 0, 0, 3, 3);
  EXPECT_EQ(c.At(0, 0), RGB(255, 0, 0));
  SelectObject(c.dc(), old);
}

struct DibCase {
  int bpp;
  bool topDown;
};

class DibSection : public testing::TestWithParam<DibCase> {};

TEST_P(DibSection, BitsAreRowsPaddedToFourBytesInTheHeadersOrder) {
  const DibCase p = GetParam();
  const int w = 5, h = 3;
  Canvas c(w, h, RGB(0, 0, 0), p.topDown ? p.bpp : -p.bpp);
  ASSERT_NE(c.bits(), nullptr);
  // Rows end on a four-byte boundary: five pixels of 24 bits are 15 bytes, stored as 16, while
  // five of 32 bits take exactly 20.
  const int rowBytes = ((w * p.bpp + 31) / 32) * 4;
  DIBSECTION ds{};
  ASSERT_EQ(GetObjectW(c.bitmap(), sizeof ds, &ds), int(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmWidthBytes, rowBytes);
  EXPECT_EQ(ds.dsBm.bmBitsPixel, p.bpp);
  EXPECT_EQ(ds.dsBm.bmBits, c.bits());
  // The height keeps its sign in dsBmih, while bmHeight below is positive for both directions.
  // Canvas leaves biSizeImage at zero, so the 48 or 60 bytes expected next are worked out on
  // creation.
  EXPECT_EQ(ds.dsBmih.biHeight, p.topDown ? -h : h);
  EXPECT_EQ(ds.dsBmih.biSizeImage, DWORD(rowBytes * h));
  BITMAP bm{};
  EXPECT_EQ(GetObjectW(c.bitmap(), sizeof bm, &bm), int(sizeof bm));
  EXPECT_EQ(bm.bmHeight, h);

  // Drawing shows in the bits: pixel (1, 0) is the top row.
  SetPixel(c.dc(), 1, 0, RGB(10, 20, 30));
  auto* bytes = static_cast<std::uint8_t*>(c.bits());
  int storedRow = p.topDown ? 0 : h - 1;
  // In a bottom-up section of 24 bits, drawing row 0 is stored row 2, so the pixel starts at byte
  // 2 * 16 + 3 = 35.
  const std::uint8_t* px = bytes + storedRow * rowBytes + 1 * (p.bpp / 8);
  EXPECT_EQ(px[0], 30);  // blue
  EXPECT_EQ(px[1], 20);
  EXPECT_EQ(px[2], 10);

  // Writing the bits shows in drawing: the last pixel of the bottom row.
  int bottomRow = p.topDown ? h - 1 : 0;
  std::uint8_t* q = bytes + bottomRow * rowBytes + (w - 1) * (p.bpp / 8);
  q[0] = 0x33;
  q[1] = 0x22;
  q[2] = 0x11;
  EXPECT_EQ(c.At(w - 1, h - 1), RGB(0x11, 0x22, 0x33));

  // A copy into a 32-bit bitmap and back keeps the colours.
  Canvas other(w, h, RGB(255, 255, 255));
  ASSERT_TRUE(BitBlt(other.dc(), 0, 0, w, h, c.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(other.At(1, 0), RGB(10, 20, 30));
  EXPECT_EQ(other.At(w - 1, h - 1), RGB(0x11, 0x22, 0x33));
  // Wiping c makes the copy back the source of the colours checked next. The other canvas began
  // white, so its black pixels came from the first copy.
  c.Fill(RGB(0, 0, 0));
  ASSERT_TRUE(BitBlt(c.dc(), 0, 0, w, h, other.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(c.At(1, 0), RGB(10, 20, 30));
  EXPECT_EQ(c.At(0, 0), RGB(0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Depths, DibSection,
                         testing::Values(DibCase{24, true}, DibCase{24, false}, DibCase{32, true},
                                         DibCase{32, false}),
                         [](const testing::TestParamInfo<DibCase>& i) {
                           return std::to_string(i.param.bpp) + (i.param.topDown ? "TopDown" : "BottomUp");
                         });

TEST(GdiObjects, DibSectionRefusesWhatItCannotHold) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 4;
  bi.bmiHeader.biHeight = 4;
  bi.bmiHeader.biPlanes = 1;
  // Starts non-null, so the null found after the first case was written by the failing call and
  // not left over from before.
  void* bits = reinterpret_cast<void*>(1);
  // A negative width is refused, while a negative height is absent here because it means top-down.
  // At 24 bits, 100000 by 100000 pixels would take 30,000,000,000 bytes, more than a 32-bit size
  // can hold.
  struct Bad {
    int bpp;
    LONG w, h;
    DWORD compression;
  } cases[] = {{8, 4, 4, BI_RGB},   {16, 4, 4, BI_RGB},       {24, 0, 4, BI_RGB},          {24, 4, 0, BI_RGB},
               {24, -4, 4, BI_RGB}, {32, 4, 4, 1 /* RLE8 */}, {24, 100000, 100000, BI_RGB}};
  for (const Bad& b : cases) {
    bi.bmiHeader.biBitCount = static_cast<WORD>(b.bpp);
    bi.bmiHeader.biWidth = b.w;
    bi.bmiHeader.biHeight = b.h;
    bi.bmiHeader.biCompression = b.compression;
    EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr)
        << b.bpp << " " << b.w;
    EXPECT_EQ(bits, nullptr);
  }
  EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

TEST(GdiObjects, CreateBitmapTakesDeviceRowsOfThirtyTwoBits) {
  // Each word reads 0x00RRGGBB, whereas a COLORREF is 0x00BBGGRR, so 0x00FF0000 is red. Rows run
  // top first, which puts the third word at (0, 1).
  const std::uint32_t px[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00123456u};  // BGRX
  HBITMAP bm = CreateBitmap(2, 2, 1, 32, px);
  ASSERT_NE(bm, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0x12, 0x34, 0x56));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bm);
  EXPECT_EQ(CreateBitmap(2, 2, 1, 1, nullptr), nullptr);  // monochrome is not kept
}

// Desktop GDI would give a monochrome bitmap here, because a fresh memory DC holds a monochrome
// one. This implementation gives 32 bits, so Canvas can create its bitmap from a DC with nothing
// else selected.
TEST(GdiObjects, CompatibleBitmapIsThirtyTwoBitsEvenFromAFreshMemoryDc) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateCompatibleBitmap(dc, 7, 3);
  BITMAP info{};
  ASSERT_EQ(GetObjectW(bm, sizeof info, &info), int(sizeof info));
  EXPECT_EQ(info.bmBitsPixel, 32);
  EXPECT_EQ(info.bmWidth, 7);
  EXPECT_EQ(info.bmBits, nullptr);  // device bitmaps do not show their bits
  DeleteObject(bm);
  DeleteDC(dc);
  EXPECT_EQ(CreateCompatibleBitmap(nullptr, -1, 5), nullptr);
}

TEST(GdiObjects, DeviceCapsFollowTheScreenProfile) {
  HDC dc = CreateCompatibleDC(nullptr);
  // The profile changes after the DC was created and the answers follow, so they are looked up at
  // each call and not fixed at creation. The profile is not tied to this DC and stays as last set
  // when the test ends.
  plat::SetScreenMetrics(480, 640, 192);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 192);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 192);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 480);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 640);
  plat::SetScreenMetrics(240, 320, 96);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
  EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_BITBLT);
  EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHBLT);
  DeleteDC(dc);
  EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSX), 0);
}

TEST(GdiObjects, SaveAndRestoreDcBringBackAttributesAndObjects) {
  Canvas c(4, 4);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(9, 9, 9));
  int level = SaveDC(c.dc());
  EXPECT_EQ(level, 1);
  SelectObject(c.dc(), pen);
  SetTextColor(c.dc(), RGB(1, 1, 1));
  SetViewportOrgEx(c.dc(), 2, 2, nullptr);
  IntersectClipRect(c.dc(), 0, 0, 1, 1);
  EXPECT_EQ(SaveDC(c.dc()), 2);
  SetTextColor(c.dc(), RGB(2, 2, 2));
  // Level 1 holds black text and level 2 holds RGB(1, 1, 1). -1 goes back to the most recent save,
  // giving RGB(1, 1, 1); the absolute level 1 then brings back black and empties the stack.
  EXPECT_TRUE(RestoreDC(c.dc(), -1));
  EXPECT_EQ(GetTextColor(c.dc()), RGB(1, 1, 1));
  EXPECT_TRUE(RestoreDC(c.dc(), level));
  EXPECT_EQ(GetTextColor(c.dc()), RGB(0, 0, 0));
  EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_PEN), GetStockObject(BLACK_PEN));
  POINT org{};
  GetViewportOrgEx(c.dc(), &org);
  EXPECT_EQ(org.x, 0);
  RECT box{};
  EXPECT_EQ(GetClipBox(c.dc(), &box), SIMPLEREGION);
  EXPECT_EQ(box, (RECT{0, 0, 4, 4}));
  EXPECT_FALSE(RestoreDC(c.dc(), 1));  // nothing saved any more
  DeleteObject(pen);
}

TEST(GdiInternal, PixelsFromArgbArePremultipliedAndReachable) {
  const std::uint32_t argb[2] = {0xFF102030u, 0x80FF0000u};
  HBITMAP bm = plat::gdi::CreateBitmapFromPixels(2, 1, argb);
  ASSERT_NE(bm, nullptr);
  plat::gdi::Surface s;
  ASSERT_TRUE(plat::gdi::SurfaceOfBitmap(bm, &s));
  EXPECT_EQ(s.width, 2);
  EXPECT_EQ(s.format, plat::gdi::PixelFormat::Bgrx32);
  std::uint32_t p[2];
  std::memcpy(p, s.pixels, 8);
  EXPECT_EQ(p[0], 0xFF102030u);
  EXPECT_EQ(p[1], 0x80800000u);  // red 255 at alpha 128 -> 128

  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  plat::gdi::Surface viaDc;
  ASSERT_TRUE(plat::gdi::SurfaceOf(dc, &viaDc));
  EXPECT_EQ(viaDc.pixels, s.pixels);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bm);
  EXPECT_FALSE(plat::gdi::SurfaceOf(nullptr, &s));
}

TEST(GdiInternal, BottomUpSurfacesAreSeenTopDownWithANegativeStride) {
  Canvas c(3, 2, RGB(0, 0, 0), -24);
  SetPixel(c.dc(), 2, 0, RGB(1, 2, 3));
  plat::gdi::Surface s;
  ASSERT_TRUE(plat::gdi::SurfaceOf(c.dc(), &s));
  EXPECT_EQ(s.format, plat::gdi::PixelFormat::Bgr24);
  // Nine bytes of pixels are padded to 12, and the stride is negative because each lower row sits
  // 12 bytes earlier in memory. The surface starts at the top drawing row, so pixel (2, 0) is at
  // byte 6, blue first.
  EXPECT_EQ(s.stride, -12);
  const std::uint8_t* top = s.pixels;
  EXPECT_EQ(top[2 * 3 + 0], 3);
  EXPECT_EQ(top[2 * 3 + 2], 1);
}

TEST(GdiInternal, DcOnForeignPixelsDrawsIntoThem) {
  std::vector<std::uint32_t> screen(6 * 4, 0);
  // The last argument is the stride in bytes, 6 * 4 = 24. The DC draws straight into the vector,
  // which has to outlive it, and HORZRES reports the width of these pixels, not the screen
  // profile's.
  HDC dc = plat::gdi::CreateDcOnPixels(reinterpret_cast<std::uint8_t*>(screen.data()), 6, 4, 24);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 6);
  HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
  // Right and bottom edges are exclusive: this fills (1, 1) and (2, 1) and leaves (3, 1) at zero.
  RECT r{1, 1, 3, 2};
  FillRect(dc, &r, b);
  DeleteObject(b);
  EXPECT_EQ(screen[1 * 6 + 1] & 0xFFFFFFu, 0x0000FFu);
  EXPECT_EQ(screen[1 * 6 + 3], 0u);
  HBITMAP other = CreateCompatibleBitmap(dc, 2, 2);
  EXPECT_EQ(SelectObject(dc, other), nullptr);  // the screen keeps its surface
  DeleteObject(other);
  EXPECT_TRUE(DeleteDC(dc));
}

}  // namespace

namespace {

TEST(GdiInternal, WindowAreaOffsetsAndBoundsAWindowsPainting) {
  const int w = 20, h = 10;
  std::vector<std::uint32_t> screen(w * h, 0);
  HDC dc = plat::gdi::CreateDcOnPixels(reinterpret_cast<std::uint8_t*>(screen.data()), w, h, w * 4);
  // The window's client area starts at x 10; a sibling covers its top-right corner.
  HRGN visible = CreateRectRgn(10, 0, 20, 10);
  HRGN sibling = CreateRectRgn(15, 0, 20, 5);
  CombineRgn(visible, visible, sibling, RGN_DIFF);
  // The region is in surface coordinates: a 10 by 10 area less a 5 by 5 corner leaves 75 pixels to
  // paint. Both regions are deleted right after, so later painting cannot depend on these handles.
  plat::gdi::SetDcWindowArea(dc, POINT{10, 0}, visible);
  DeleteObject(visible);
  DeleteObject(sibling);
  auto red = [&](int x, int y) { return (screen[std::size_t(y * w + x)] & 0xFFFFFF) == 0xFF0000u; };
  auto count = [&] {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += red(x, y);
    return n;
  };
  HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
  RECT all{-50, -50, 50, 50};
  FillRect(dc, &all, b);
  EXPECT_EQ(count(), 100 - 25);
  EXPECT_FALSE(red(9, 5));
  EXPECT_FALSE(red(16, 2));
  EXPECT_TRUE(red(10, 0));
  RECT box{};
  GetClipBox(dc, &box);
  EXPECT_EQ(box, (RECT{0, 0, 10, 10}));  // logical, relative to the window

  // The window's own clip region is relative to its area too, and SaveDC keeps the area.
  std::fill(screen.begin(), screen.end(), 0u);
  SaveDC(dc);
  HRGN mine = CreateRectRgn(0, 0, 3, 3);
  // Logical columns 0 to 2 become surface columns 10 to 12, clear of the sibling at 15, so all
  // nine pixels are painted.
  SelectClipRgn(dc, mine);
  DeleteObject(mine);
  FillRect(dc, &all, b);
  EXPECT_EQ(count(), 9);
  EXPECT_TRUE(red(12, 2));
  RestoreDC(dc, -1);
  // The restore drops the window's own clip but the area stays, so logical (0, 9) lands at surface
  // (10, 9). DcClipContains below takes surface coordinates.
  SetPixel(dc, 0, 9, RGB(255, 0, 0));
  EXPECT_TRUE(red(10, 9));
  EXPECT_TRUE(plat::gdi::DcClipContains(dc, 10, 9));
  EXPECT_FALSE(plat::gdi::DcClipContains(dc, 16, 2));
  DeleteObject(b);
  DeleteDC(dc);
}

}  // namespace

namespace {

TEST(GdiInternal, InjectedCreationFailuresRunOutInOrder) {
  // The first count is for DCs and the second for bitmaps. They run down separately, so the bitmap
  // failure is still pending after both DC failures are used up.
  plat::gdi::FailNextCreations(2, 1);
  SetLastError(0);
  EXPECT_EQ(CreateCompatibleDC(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(CreateCompatibleDC(nullptr), nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(CreateCompatibleBitmap(dc, 4, 4), nullptr);
  HBITMAP bm = CreateCompatibleBitmap(dc, 4, 4);
  EXPECT_NE(bm, nullptr);
  DeleteObject(bm);
  DeleteDC(dc);
  // A new call replaces the pending counts instead of adding to them, so the zeros cancel the
  // fives. Counts left over would make creations in later tests fail.
  plat::gdi::FailNextCreations(5, 5);
  plat::gdi::FailNextCreations(0, 0);
  dc = CreateCompatibleDC(nullptr);
  EXPECT_NE(dc, nullptr);
  DeleteDC(dc);
}

}  // namespace
