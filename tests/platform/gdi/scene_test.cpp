// A whole screen drawn off-screen and saved as PNG, as the views and the headless screen do.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "gdi_fixture.h"

using nbtest::Canvas;
using nbtest::MakeFont;
using nbtest::Selected;

namespace {

void Fill(HDC dc, RECT r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

// Title bar, a temperature graph with gradient bars and lines, an icon with a colour key,
// text in several styles and a translucent overlay: the drawing calls the screens use.
void DrawScene(HDC dc, int w, int h) {
  Fill(dc, RECT{0, 0, w, h}, RGB(255, 255, 255));
  TRIVERTEX title[2] = {{0, 0, 0x2000, 0x4000, 0xA000, 0}, {w, 26, 0x8000, 0xB000, 0xFF00, 0}};
  GRADIENT_RECT gr{0, 1};
  GradientFill(dc, title, 2, &gr, 1, GRADIENT_FILL_RECT_V);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  {
    Selected f(dc, MakeFont(-14, FW_BOLD));
    RECT r{6, 0, w - 6, 26};
    DrawTextW(dc, L"Lakeside \u2013 Forecast", -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
  // Graph background: night and day shading, grid, ticks.
  RECT graph{8, 40, w - 8, 150};
  Fill(dc, graph, RGB(0x99, 0x99, 0x99));
  Fill(dc, RECT{60, 40, 160, 150}, RGB(0xCC, 0xCC, 0xFF));
  for (int y = graph.top + 1; y < graph.bottom - 12; y += 4)
    for (int x = graph.left; x < graph.right; x += 6) {
      POINT d[2] = {{x, y}, {x + 3, y}};
      Polyline(dc, d, 2);
    }
  for (int i = 0; i < 6; ++i) {
    RECT bar{20 + i * 36, 70 + (i % 3) * 10, 40 + i * 36, 140};
    TRIVERTEX v[2] = {{bar.left, bar.top, 0xFF00, 0x4000, 0x0000, 0},
                      {bar.right, bar.bottom, 0x2000, 0x6000, 0xFF00, 0}};
    GradientFill(dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_V);
  }
  {
    Selected pen(dc, CreatePen(PS_SOLID, 2, RGB(200, 0, 0)));
    POINT line[6] = {{20, 120}, {60, 90}, {100, 100}, {140, 70}, {180, 85}, {220, 60}};
    Polyline(dc, line, 6);
  }
  {
    Selected pen(dc, CreatePen(PS_DASH, 1, RGB(0, 0, 160)));
    POINT line[2] = {{graph.left, 110}, {graph.right, 110}};
    Polyline(dc, line, 2);
  }
  SetTextColor(dc, RGB(0, 0, 0));
  {
    Selected f(dc, MakeFont(-9));
    const wchar_t* days[] = {L"Mon", L"Tue", L"Wed"};
    for (int i = 0; i < 3; ++i) {
      RECT r{20 + i * 72, 136, 92 + i * 72, 150};
      DrawTextW(dc, days[i], -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  }
  // An icon kept on a red key and drawn with TransparentImage.
  Canvas icon(24, 24, RGB(255, 0, 0));
  {
    Selected pen(icon.dc(), CreatePen(PS_SOLID, 1, RGB(200, 140, 0)));
    Selected brush(icon.dc(), CreateSolidBrush(RGB(255, 210, 0)));
    Ellipse(icon.dc(), 2, 2, 22, 22);
  }
  TransparentImage(dc, 12, 160, 24, 24, icon.bitmap(), 0, 0, 24, 24, RGB(255, 0, 0));
  TransparentImage(dc, 44, 160, 48, 48, icon.dc(), 0, 0, 24, 24, RGB(255, 0, 0));
  {
    Selected f(dc, MakeFont(-28, FW_BOLD));
    RECT r{100, 160, w - 8, 200};
    DrawTextW(dc, L"23\u00b0C", -1, &r, DT_RIGHT | DT_SINGLELINE);
  }
  {
    Selected f(dc, MakeFont(-11));
    RECT r{8, 215, w - 8, 290};
    Selected pen(dc, CreatePen(PS_SOLID, 1, RGB(120, 120, 120)));
    HGDIOBJ nb = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, r.left - 2, r.top - 2, r.right + 2, r.bottom + 2);
    SelectObject(dc, nb);
    DrawTextW(dc,
              L"Sunny spells with a chance of an afternoon thunderstorm; wind north-west "
              L"15 km/h, humidity 64 %, pressure 1013 hPa and rising.",
              -1, &r, DT_WORDBREAK | DT_CENTER);
  }
  {
    Selected f(dc, MakeFont(-10, FW_NORMAL, L"Tahoma", 900));
    TextOutW(dc, w - 14, 140, L"Temp \u00b0C", 7);
  }
  // Translucent overlay by constant alpha.
  Canvas overlay(60, 20, RGB(0, 0, 128));
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 96, 0};
  AlphaBlend(dc, w - 70, 292, 60, 20, overlay.dc(), 0, 0, 60, 20, bf);
  Selected pen(dc, CreatePen(PS_SOLID, 1, RGB(0, 128, 0)));
  HGDIOBJ nb = SelectObject(dc, GetStockObject(NULL_BRUSH));
  RoundRect(dc, 8, 294, 100, 314, 10, 10);
  SelectObject(dc, nb);
}

TEST(GdiScene, ScreenSavedAsPng) {
  const int w = 240, h = 320;
  Canvas screen(w, h);
  DrawScene(screen.dc(), w, h);
  std::filesystem::path out = std::filesystem::path(NB_BINARY_DIR) / "gdi_scene.png";
  ASSERT_TRUE(plat::SaveBitmapPng(screen.dc(), out));
  std::ifstream in(out, std::ios::binary);
  char sig[8] = {};
  in.read(sig, 8);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  EXPECT_GT(std::filesystem::file_size(out), 2000u);
  // The icon's key never reaches the screen.
  EXPECT_EQ(screen.Count(RGB(255, 0, 0)), 0);
  // The bitmap handle saves the same picture; a bad handle or folder fails.
  EXPECT_TRUE(plat::SaveBitmapPng(screen.bitmap(), std::filesystem::path(NB_BINARY_DIR) / "gdi_scene2.png"));
  EXPECT_FALSE(plat::SaveBitmapPng(static_cast<HBITMAP>(nullptr), out));
  EXPECT_FALSE(plat::SaveBitmapPng(screen.dc(), "/nonexistent-folder/x.png"));
}

TEST(GdiScene, ThreadsDrawingAtOnceGetTheSamePictures) {
  // The data worker and the UI thread may both draw: each gets what it would get alone.
  Canvas reference(240, 320);
  DrawScene(reference.dc(), 240, 320);
  int mismatches[3] = {0, 0, 0};
  std::vector<std::thread> threads;
  for (int k = 0; k < 3; ++k) {
    threads.emplace_back([&, k] {
      for (int round = 0; round < 5; ++round) {
        Canvas mine(240, 320);
        DrawScene(mine.dc(), 240, 320);
        for (int y = 0; y < 320; y += 3)
          for (int x = 0; x < 240; x += 3) mismatches[k] += mine.At(x, y) != reference.At(x, y);
      }
    });
  }
  for (auto& t : threads) t.join();
  for (int m : mismatches) EXPECT_EQ(m, 0);
}

TEST(GdiScene, TwentyFourBitSurfaceDrawsLikeThirtyTwo) {
  Canvas a(240, 320), b(240, 320, RGB(255, 255, 255), 24), c(240, 320, RGB(255, 255, 255), -24);
  DrawScene(a.dc(), 240, 320);
  DrawScene(b.dc(), 240, 320);
  DrawScene(c.dc(), 240, 320);
  int diffB = 0, diffC = 0;
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 240; ++x) {
      diffB += a.At(x, y) != b.At(x, y);
      diffC += a.At(x, y) != c.At(x, y);
    }
  EXPECT_EQ(diffB, 0);
  EXPECT_EQ(diffC, 0);
}

}  // namespace
