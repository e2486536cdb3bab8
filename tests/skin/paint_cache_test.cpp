// What painting keeps from one paint to the next (the glyph coverage of texts, the fonts of the
// objects) changes no pixel: the default skin painted cold and warm matches a paint that keeps
// nothing, and a change of style, resolution or skin paints what a fresh layout paints.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "graphics/my_hdc.h"
#include "graphics/touch_region_list.h"
#include "skin/skin_display.h"
#include "skin/skin_object.h"
#include "tests/skin/skin_data_fixture.h"

namespace nbtest {
namespace {

class SkinPaintCacheTest : public SkinDataTest {
 protected:
  void TearDown() override {
    plat::SetTextMasksForTesting(true);
    SkinDataTest::TearDown();
  }
  void WriteSkin(const std::string& name, const std::wstring& text) {
    std::ofstream(root_ / "skins" / name, std::ios::binary) << EncodeSkin(text, SkinEncoding::Utf8);
  }
  // Every pixel of "\skins\<name>" painted by the layout for the location.
  static std::vector<COLORREF> Paint(CSkinLayout* layout, const std::string& name, CWeatherForecast* location,
                                     int width, int height) {
    TMyHdc canvas(nullptr, width, height, true, 0xFFFFFF);
    CTouchRegionList regions;
    layout->SetSkinFile(plat::Utf8ToWide("\\skins\\" + name).c_str(), false);
    RECT rect{0, 0, width, height};
    RECT clip = rect;
    DisplayCustomView(layout, canvas.hdc, rect, &clip, false, false, true, nullptr, location, nullptr,
                      nullptr, &regions, false, false, false);
    std::vector<COLORREF> pixels;
    pixels.reserve(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixels.push_back(GetPixel(canvas.hdc, x, y));
    return pixels;
  }
  static int Differing(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
  }
  static int Inked(const std::vector<COLORREF>& a) {
    int n = 0;
    for (COLORREF c : a) n += c != 0xFFFFFF;
    return n;
  }
};

TEST_F(SkinPaintCacheTest, TheDefaultSkinPaintsTheSamePixelsColdWarmAndWithNothingKept) {
  // The skin with its pages, which sit beside it.
  const std::filesystem::path folder =
      std::filesystem::path(NB_TEST_FIXTURES) / ".." / ".." / "resources" / "skins" / "47002";
  ASSERT_TRUE(std::filesystem::exists(folder / "47139.nbc"));
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    std::filesystem::copy_file(entry.path(), root_ / "skins" / entry.path().filename());
  auto location = Testville().Build();
  struct Screen {
    int dpi, width, height;
  };
  for (const Screen& s : {Screen{96, 240, 320}, Screen{192, 480, 640}}) {
    SCOPED_TRACE(s.dpi);
    SetScreen(s.dpi);
    plat::SetTextMasksForTesting(false);
    CSkinLayout full(nullptr, 0, nullptr);
    const std::vector<COLORREF> nothingKept = Paint(&full, "47139.nbc", location.get(), s.width, s.height);
    plat::SetTextMasksForTesting(true);
    CSkinLayout kept(nullptr, 0, nullptr);
    const std::vector<COLORREF> cold = Paint(&kept, "47139.nbc", location.get(), s.width, s.height);
    // The second paint renders the coverage of the texts the first drew, the third blends it.
    const std::vector<COLORREF> second = Paint(&kept, "47139.nbc", location.get(), s.width, s.height);
    const std::vector<COLORREF> warm = Paint(&kept, "47139.nbc", location.get(), s.width, s.height);
    EXPECT_GT(Inked(nothingKept), 1000);
    EXPECT_EQ(Differing(nothingKept, cold), 0);
    EXPECT_EQ(Differing(nothingKept, second), 0);
    EXPECT_EQ(Differing(nothingKept, warm), 0);
  }
}

// Each object keeps its font: a changed style, a changed resolution and a newly loaded skin must
// each paint as a layout that never painted before.
TEST_F(SkinPaintCacheTest, KeptFontsFollowTheStyleTheResolutionAndTheSkin) {
  WriteSkin("a.nbc", L";TEXT\n#CITY# 21\n4,4,230,60\nTahoma,20,NORMAL,0-0-0\n");
  WriteSkin("b.nbc", L";TEXT\n#CITY# 21\n4,4,230,60\nTahoma,28,BOLD,200-0-0\n");
  auto location = Testville().Build();
  CSkinLayout layout(nullptr, 0, nullptr);
  const std::vector<COLORREF> first = Paint(&layout, "a.nbc", location.get(), 240, 80);
  ASSERT_GT(Inked(first), 100);
  ASSERT_FALSE(layout.m_objects.empty());
  CSkinObject* text = layout.m_objects[0].get();
  const HFONT keptFont = text->m_keptFont.Font();
  ASSERT_NE(keptFont, nullptr);
  EXPECT_EQ(Differing(Paint(&layout, "a.nbc", location.get(), 240, 80), first), 0);
  EXPECT_EQ(text->m_keptFont.Font(), keptFont);  // the same font again

  // Another style on the same object.
  text->m_style.weight = 700;
  text->m_style.italic = true;
  const std::vector<COLORREF> restyled = Paint(&layout, "a.nbc", location.get(), 240, 80);
  EXPECT_NE(Differing(restyled, first), 0);
  {
    CSkinLayout fresh(nullptr, 0, nullptr);
    Paint(&fresh, "a.nbc", location.get(), 240, 80);
    fresh.m_objects[0]->m_style = text->m_style;
    EXPECT_EQ(Differing(Paint(&fresh, "a.nbc", location.get(), 240, 80), restyled), 0);
  }
  text->m_style.weight = 400;
  text->m_style.italic = false;

  // Another resolution: the same style makes a bigger font.
  SetScreen(192);
  const std::vector<COLORREF> denser = Paint(&layout, "a.nbc", location.get(), 240, 80);
  {
    CSkinLayout fresh(nullptr, 0, nullptr);
    EXPECT_EQ(Differing(Paint(&fresh, "a.nbc", location.get(), 240, 80), denser), 0);
  }
  EXPECT_NE(Differing(denser, first), 0);
  SetScreen(96);

  // Another skin on the same layout.
  const std::vector<COLORREF> other = Paint(&layout, "b.nbc", location.get(), 240, 80);
  CSkinLayout fresh(nullptr, 0, nullptr);
  EXPECT_EQ(Differing(Paint(&fresh, "b.nbc", location.get(), 240, 80), other), 0);
  EXPECT_NE(Differing(other, first), 0);
}

}  // namespace
}  // namespace nbtest
