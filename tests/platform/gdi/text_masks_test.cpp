// Text drawn again from its kept glyph coverage leaves exactly the pixels of a full draw: every
// byte of a scene of many fonts, texts, colours, clips and modes, with the coverage off, cold
// and warm.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gdi_fixture.h"

using nbtest::Canvas;
using nbtest::MakeFont;

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 260;

struct FontCase {
  LONG height;
  LONG weight;
  const wchar_t* face;
  BYTE quality;
  bool italic;
};

constexpr FontCase kFonts[] = {
    {-13, FW_NORMAL, L"Tahoma", ANTIALIASED_QUALITY, false},
    {-9, FW_NORMAL, L"Tahoma", CLEARTYPE_QUALITY, false},
    {-22, FW_BOLD, L"Tahoma", DEFAULT_QUALITY, false},
    {-17, FW_NORMAL, L"Times New Roman", DEFAULT_QUALITY, true},
    {-11, FW_NORMAL, L"Courier New", NONANTIALIASED_QUALITY, false},
    {30, FW_BOLD, L"Tahoma", CLEARTYPE_QUALITY, true},
};

const wchar_t* const kTexts[] = {
    L"21\u00b0C",
    L"Heavy rain showers",
    L"ffi AVAWAV Tj",
    L"W",
    L"M\u00fcnchen \u00e9t\u00e9",
    L"a\ue000b",
    L"Wind 18 km/h NW",
    L"",
    L"  lead ",
    L"&Menu text",
};

HFONT Font(const FontCase& f) {
  LOGFONTW lf{};
  lf.lfHeight = f.height;
  lf.lfWeight = f.weight;
  lf.lfQuality = f.quality;
  lf.lfItalic = f.italic ? 1 : 0;
  lf.lfCharSet = DEFAULT_CHARSET;
  wcsncpy(lf.lfFaceName, f.face, LF_FACESIZE - 1);
  return CreateFontIndirectW(&lf);
}

// A background of every colour and of pixels whose fourth byte is not opaque, as the sources of
// blends hold them.
void Paint(Canvas& c) {
  plat::gdi::Surface s;
  ASSERT_TRUE(plat::gdi::SurfaceOf(c.dc(), &s));
  std::uint32_t seed = 12345;
  for (int y = 0; y < s.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(s.pixels + std::ptrdiff_t(y) * s.stride);
    for (int x = 0; x < s.width; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const std::uint32_t band = (x / 40 + y / 30) % 3;
      row[x] = band == 0 ? seed : band == 1 ? 0xFF000000u | (x * 0x010203u) : (seed & 0x3F3F3F3Fu);
    }
  }
  plat::gdi::MarkDirty(c.dc());
}

std::vector<std::uint8_t> Bytes(const Canvas& c) {
  plat::gdi::Surface s;
  EXPECT_TRUE(plat::gdi::SurfaceOf(c.dc(), &s));
  std::vector<std::uint8_t> out;
  for (int y = 0; y < s.height; ++y) {
    const std::uint8_t* row = s.pixels + std::ptrdiff_t(y) * s.stride;
    out.insert(out.end(), row, row + s.width * 4);
  }
  return out;
}

// Every way the drawing code lays a line: DrawText boxes and formats, ExtTextOut alignments,
// opaque backgrounds, clip regions, a moved origin, and the lines that must take the full way
// (turned, underlined, per-character advances).
void DrawScene(HDC dc) {
  static const UINT kFormats[] = {DT_SINGLELINE | DT_CENTER | DT_VCENTER, DT_WORDBREAK, DT_END_ELLIPSIS,
                                  DT_NOCLIP | DT_RIGHT, DT_LEFT | DT_NOPREFIX};
  static const COLORREF kColours[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(200, 30, 90), RGB(20, 180, 250)};
  int n = 0;
  for (const FontCase& f : kFonts) {
    HFONT font = Font(f);
    HGDIOBJ old = SelectObject(dc, font);
    for (const wchar_t* text : kTexts) {
      const int x = (n * 37) % (kWidth + 40) - 30, y = (n * 23) % (kHeight + 20) - 15;
      SetTextColor(dc, kColours[n % 4]);
      SetBkColor(dc, kColours[(n + 1) % 4]);
      SetBkMode(dc, n % 5 == 0 ? OPAQUE : TRANSPARENT);
      RECT box{x, y, x + 40 + (n % 7) * 20, y + 14 + (n % 3) * 12};
      DrawTextW(dc, text, -1, &box, kFormats[n % 5]);
      ExtTextOutW(dc, y, x, n % 3 == 0 ? ETO_CLIPPED : 0, &box, text, static_cast<UINT>(wcslen(text)),
                  nullptr);
      ++n;
    }
    SelectObject(dc, old);
    DeleteObject(font);
  }
  SetBkMode(dc, TRANSPARENT);
  // Clip regions of more than one rectangle, a moved origin, then centred and baseline text.
  HRGN a = CreateRectRgn(10, 10, 120, 60), b = CreateRectRgn(90, 40, 250, 120);
  CombineRgn(a, a, b, RGN_OR);
  SelectClipRgn(dc, a);
  HFONT big = MakeFont(-28, FW_BOLD);
  HGDIOBJ old = SelectObject(dc, big);
  SetViewportOrgEx(dc, 7, 3, nullptr);
  for (int i = 0; i < 6; ++i) {
    SetTextColor(dc, kColours[i % 4]);
    RECT r{i * 20, i * 15, i * 20 + 200, i * 15 + 40};
    DrawTextW(dc, L"Clipped 47\u00b0", -1, &r, DT_SINGLELINE);
  }
  SetTextAlign(dc, TA_CENTER | TA_BASELINE);
  ExtTextOutW(dc, 150, 80, 0, nullptr, L"Centre", 6, nullptr);
  SetTextAlign(dc, TA_TOP | TA_LEFT);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  SelectClipRgn(dc, nullptr);
  DeleteObject(a);
  DeleteObject(b);
  SelectObject(dc, old);
  DeleteObject(big);
  // The full way: turned, underlined, advances given.
  HFONT turned = MakeFont(-16, FW_NORMAL, L"Tahoma", 450);
  old = SelectObject(dc, turned);
  ExtTextOutW(dc, 40, 200, 0, nullptr, L"Turned", 6, nullptr);
  SelectObject(dc, old);
  DeleteObject(turned);
  LOGFONTW lf{};
  lf.lfHeight = -15;
  lf.lfUnderline = 1;
  wcsncpy(lf.lfFaceName, L"Tahoma", LF_FACESIZE - 1);
  HFONT under = CreateFontIndirectW(&lf);
  old = SelectObject(dc, under);
  RECT r{150, 200, 350, 230};
  DrawTextW(dc, L"Underlined", -1, &r, DT_SINGLELINE);
  const INT dx[] = {12, 9, 15, 11};
  ExtTextOutW(dc, 200, 230, 0, nullptr, L"Step", 4, dx);
  SelectObject(dc, old);
  DeleteObject(under);
}

std::vector<std::uint8_t> SceneBytes(bool masks, int bpp = 32) {
  plat::SetTextMasksForTesting(masks);
  Canvas c(kWidth, kHeight, RGB(255, 255, 255), bpp);
  Paint(c);
  DrawScene(c.dc());
  return Bytes(c);
}

size_t FirstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size()) return 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return i;
  return a.size();
}

class GdiTextMasks : public ::testing::Test {
 protected:
  void TearDown() override { plat::SetTextMasksForTesting(true); }
};

TEST_F(GdiTextMasks, KeptCoverageDrawsTheSamePixelsColdAndWarm) {
  const std::vector<std::uint8_t> full = SceneBytes(false);
  const std::vector<std::uint8_t> cold = SceneBytes(true);
  // The second scene renders the masks of what the first drew, the third draws from them.
  std::vector<std::uint8_t> warm;
  for (int i = 0; i < 2; ++i) {
    Canvas warmCanvas(kWidth, kHeight);
    Paint(warmCanvas);
    DrawScene(warmCanvas.dc());
    warm = Bytes(warmCanvas);
    EXPECT_EQ(FirstDifference(full, warm), full.size()) << i;
  }
  ASSERT_EQ(full.size(), size_t(kWidth) * kHeight * 4);
  const size_t coldAt = FirstDifference(full, cold), warmAt = FirstDifference(full, warm);
  EXPECT_EQ(coldAt, full.size()) << "first difference at pixel " << coldAt / 4 % kWidth << ","
                                 << coldAt / 4 / kWidth;
  EXPECT_EQ(warmAt, full.size()) << "first difference at pixel " << warmAt / 4 % kWidth << ","
                                 << warmAt / 4 / kWidth;
}

TEST_F(GdiTextMasks, OtherBitmapFormatsDrawTheFullWay) {
  for (int bpp : {24, -32}) {
    SCOPED_TRACE(bpp);
    plat::SetTextMasksForTesting(false);
    Canvas full(kWidth, kHeight, RGB(240, 250, 230), bpp);
    DrawScene(full.dc());
    plat::SetTextMasksForTesting(true);
    Canvas kept(kWidth, kHeight, RGB(240, 250, 230), bpp);
    DrawScene(kept.dc());
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) differing += full.At(x, y) != kept.At(x, y);
    EXPECT_EQ(differing, 0);
  }
}

// The coverage is kept by text, font and size: another text, or the same in another size, at the
// same place draws itself, not what was kept for the first.
TEST_F(GdiTextMasks, AnotherTextOrSizeIsNeverDrawnFromWhatWasKept) {
  struct Draw {
    const wchar_t* text;
    LONG height;
  };
  const Draw draws[] = {{L"21\u00b0", -20}, {L"22\u00b0", -20}, {L"21\u00b0", -21}, {L"21\u00b0", -20}};
  auto paint = [](const Draw& d) {
    Canvas c(120, 40);
    HFONT f = MakeFont(d.height);
    HGDIOBJ old = SelectObject(c.dc(), f);
    RECT r{2, 2, 118, 38};
    DrawTextW(c.dc(), d.text, -1, &r, DT_SINGLELINE);
    SelectObject(c.dc(), old);
    DeleteObject(f);
    return Bytes(c);
  };
  std::vector<std::vector<std::uint8_t>> full, kept;
  plat::SetTextMasksForTesting(false);
  for (const Draw& d : draws) full.push_back(paint(d));
  plat::SetTextMasksForTesting(true);
  for (const Draw& d : draws) paint(d);  // seen once: the next draws are kept ones
  for (const Draw& d : draws) kept.push_back(paint(d));
  for (std::size_t i = 0; i < full.size(); ++i)
    EXPECT_EQ(FirstDifference(full[i], kept[i]), full[i].size()) << i;
  EXPECT_NE(FirstDifference(full[0], full[1]), full[0].size());
  EXPECT_NE(FirstDifference(full[0], full[2]), full[0].size());
}

}  // namespace
