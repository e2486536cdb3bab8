// The demo icon sets as the device gets them: every reachable icon draws from every set, by day
// and by night, and a sheet of them all is written for a person to look at
// (<build>/pictures/icon-set-<name>.png).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "core/date_time.h"
#include "graphics/icon_numbers.h"
#include "graphics/image_file_drawing.h"
#include "graphics/selected_icon_attributes.h"
#include "graphics/wind_compass.h"
#include "tests/graphics/icon_fixture.h"
#include "weatherdata/measurement.h"
#include "weatherdata/moon_phase.h"

namespace {

namespace fs = std::filesystem;
using gditest::Canvas;

constexpr COLORREF kSheet = RGB(244, 246, 248);
constexpr COLORREF kNightSheet = RGB(46, 58, 84);

struct DemoSet {
  const char* name;
  int size;
  int type;  // as the updater registers it
  bool library;
};
constexpr DemoSet kDemoSets[] = {
    {"Tiny", 16, 2, false}, {"Default", 32, 3, false}, {"VGA", 64, 3, true}, {"Huge", 96, 3, false}};

// The icon numbers some condition code reaches by day or by night.
std::set<int> Reachable(bool day) {
  std::set<int> icons;
  for (int code = -1; code <= 48; ++code) icons.insert(GetIconNumber(code, day));
  return icons;
}

class DemoIconSets : public gfxtest::IconSetTest {
 protected:
  void SetUp() override {
    IconSetTest::SetUp();
    if (!fs::exists(fs::path(NB_BUILT_ICON_SETS) / "Default" / "1.PNG"))
      GTEST_SKIP() << "the demo icon sets are not built (no oxygen icon theme)";
    const fs::path icons = plat::DevicePathToHost(g_paths.IconPath);
    fs::create_directories(icons);
    fs::copy(NB_BUILT_ICON_SETS, icons, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    for (const DemoSet& set : kDemoSets)
      Register(set.name,
               std::wstring(g_paths.IconPath) + L"\\" + std::wstring(set.name, set.name + strlen(set.name)),
               set.size, set.type);
  }
};

TEST_F(DemoIconSets, EveryReachableIconDrawsFromEverySetByDayAndNight) {
  const std::set<int> day = Reachable(true), night = Reachable(false);
  for (const DemoSet& set : kDemoSets) {
    SCOPED_TRACE(set.name);
    const int cell = set.size + 6;
    const int width = 8 + static_cast<int>(std::max<size_t>(std::max(day.size(), night.size()), 24)) * cell;
    Canvas sheet(width, 3 * cell + 16, kSheet);
    const int top = 8;
    CSelectedIconAttributes icons;
    ASSERT_TRUE(icons.Select(std::wstring(set.name, set.name + strlen(set.name)).c_str()));
    EXPECT_EQ(icons.HasLibrary(), set.library);
    EXPECT_EQ(icons.IsLooseFiles(), !set.library);
    EXPECT_EQ(icons.GetSize(), set.size);
    // Day row on the light sheet, night row on a dark band.
    RECT band{0, top + cell, width, top + 2 * cell};
    HBRUSH dark = CreateSolidBrush(kNightSheet);
    FillRect(sheet.dc(), &band, dark);
    DeleteObject(dark);
    for (int row = 0; row < 2; ++row) {
      const bool isDay = row == 0;
      int x = 8;
      for (int icon : isDay ? day : night) {
        // Any code that reaches this icon: the icon number itself, unless it is an alias.
        int code = icon;
        for (int c = -1; c <= 48; ++c)
          if (GetIconNumber(c, isDay) == icon) {
            code = c;
            break;
          }
        Canvas probe(cell, cell, RGB(1, 2, 3));
        EXPECT_TRUE(
            icons.DisplayIcon(probe.dc(), cell / 2, cell / 2, code, isDay, true, nullptr, false, -1, nullptr))
            << "icon " << icon << (isDay ? " by day" : " by night");
        EXPECT_GT(cell * cell - probe.Count(RGB(1, 2, 3)), set.size * set.size / 8)
            << "icon " << icon << (isDay ? " by day" : " by night") << " is (nearly) empty";
        icons.DisplayIcon(sheet.dc(), x + cell / 2, top + row * cell + cell / 2, code, isDay, true, nullptr,
                          false, -1, nullptr);
        x += cell;
      }
    }
    // Moon phases, then icons with wind arrows of the three strengths in four directions.
    int x = 8;
    const int moonRow = top + 2 * cell + cell / 2;
    for (int phase = 0; phase < 12; ++phase) {
      SYSTEMTIME date = nbtest::MakeSystemTime(2024, 1, 11);  // new moon
      for (int days = 0; days < 30; ++days) {
        if (GetMoonIconIndex(date) == phase) break;
        AddToSystemTime(&date, 0, 0, 1, 0, 0);
      }
      EXPECT_TRUE(
          icons.DisplayIcon(sheet.dc(), x + cell / 2, moonRow, -1, true, false, &date, false, -1, nullptr))
          << "moon " << phase;
      x += cell;
    }
    const double speeds[] = {5.0, 20.0, 40.0};
    for (int i = 0; i < 12; ++i) {
      const CMeasurement speed(speeds[i % 3], 0);
      icons.DisplayIcon(sheet.dc(), x + cell / 2, moonRow, 30, true, true, nullptr, true, (i * 5) % 16,
                        &speed);
      x += cell;
    }
    const fs::path out =
        fs::path(NB_BINARY_DIR) / "pictures" / (std::string("icon-set-") + set.name + ".png");
    fs::create_directories(out.parent_path());
    EXPECT_TRUE(plat::SaveBitmapPng(sheet.bitmap(), out));
  }
}

// The default folder's own pictures as their drawers put them: tabs keyed on green over the tab
// strip's grey and the selected tab's white, status icons, skies and world maps, at both
// resolutions (<build>/pictures/default-folder.png).
TEST_F(DemoIconSets, DefaultFolderSheet) {
  Canvas sheet(1100, 700, kSheet);
  const std::wstring folder = std::wstring(g_paths.IconPath) + L"\\default\\";
  const wchar_t* tabs[] = {L"Forecast_tab",    L"Forecasts_tab", L"mapscom_tab", L"maps_tab",
                           L"earthquakes_tab", L"METAR_tab",     L"Summary_tab"};
  int y = 10;
  for (const wchar_t* suffix : {L".BMP", L"_vga.BMP"}) {
    int x = 10;
    for (const COLORREF strip : {RGB(192, 192, 192), RGB(255, 255, 255)}) {
      RECT band{x - 4, y - 4, x + 7 * 40, y + 40};
      HBRUSH brush = CreateSolidBrush(strip);
      FillRect(sheet.dc(), &band, brush);
      DeleteObject(brush);
      for (const wchar_t* tab : tabs) {
        HBITMAP bitmap = nullptr;
        ASSERT_TRUE(LoadDIBitmapFile((folder + tab + suffix).c_str(), &bitmap)) << tab;
        BITMAP info{};
        GetObjectW(bitmap, sizeof info, &info);
        TransparentImage(sheet.dc(), x, y, info.bmWidth, info.bmHeight, bitmap, 0, 0, info.bmWidth,
                         info.bmHeight, RGB(0, 255, 0));
        DeleteObject(bitmap);
        x += 40;
      }
      x += 20;
    }
    y += 50;
  }
  int x = 20;
  for (const wchar_t* status : {L"settings_updated", L"settings_updating", L"settings_outdated"}) {
    EXPECT_TRUE(DrawImageFileAt(sheet.dc(), x, y + 10, (folder + status + L".PNG").c_str()));
    EXPECT_TRUE(DrawImageFileAt(sheet.dc(), x + 30, y + 10, (folder + status + L"_vga.PNG").c_str()));
    x += 80;
  }
  y += 40;
  RECT box{10, y, 10, y};
  EXPECT_TRUE(DrawImageFileAligned((folder + L"skyday.jpg").c_str(), sheet.dc(), &box, 0, 0));
  box = RECT{260, y, 260, y};
  EXPECT_TRUE(DrawImageFileAligned((folder + L"skynight.jpg").c_str(), sheet.dc(), &box, 0, 0));
  box = RECT{510, y, 510, y};
  EXPECT_TRUE(DrawImageFileAligned((folder + L"worldmap.jpg").c_str(), sheet.dc(), &box, 0, 0));
  box = RECT{510, y + 290, 510, y + 290};
  EXPECT_TRUE(DrawImageFileAligned((folder + L"worldmap2.jpg").c_str(), sheet.dc(), &box, 0, 0));
  const fs::path out = fs::path(NB_BINARY_DIR) / "pictures" / "default-folder.png";
  fs::create_directories(out.parent_path());
  EXPECT_TRUE(plat::SaveBitmapPng(sheet.bitmap(), out));
}

}  // namespace
