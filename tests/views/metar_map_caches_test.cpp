// What the METAR map keeps from one build for the next (label pictures, the scaled sky picture,
// the last label layout): a rebuild from them draws the frame a fresh view draws, anything that
// changes what they show is drawn anew, and the low-memory path and an icon set change drop them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/nb_paths.h"
#include "platform/imaging/jpeg_writer.h"
#include "platform/sys/device_paths.h"
#include "tests/views/metar_fixture.h"
#include "views/metar_map_view.h"

namespace {

using metartest::MetarViewTest;
using metartest::SetStations;
using metartest::StationSpec;

constexpr RECT kQvgaView{0, 0, 240, 248};

// Every pixel of a DC's width x height, row by row.
std::vector<COLORREF> Pixels(HDC dc, int width, int height) {
  std::vector<COLORREF> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(GetPixel(dc, x, y));
  return pixels;
}

class MetarMapCachesTest : public MetarViewTest {
 protected:
  void SetUp() override {
    MetarViewTest::SetUp();
    g_viewSettings.BXViewSettings = 0x11D5000Au;  // labels with name, time, wind, pressure
    WriteSky(RGB(90, 160, 230), 240, 320);
    std::vector<StationSpec> specs;
    for (int i = 0; i < 8; ++i)
      specs.push_back({L"K00" + std::to_wstring(i), L"Station " + std::to_wstring(i), 49.5 + 0.15 * i,
                       0.2 + 0.2 * (i % 4), 5.0 + i, 4.0 + i, i * 2});
    SetStations(Location(), specs);
  }

  // The day sky picture of the default icon folder: a vertical gradient from colour.
  void WriteSky(COLORREF colour, int width, int height) {
    const std::filesystem::path folder =
        plat::DevicePathToHost(std::wstring(g_paths.IconPath) + L"\\default");
    std::filesystem::create_directories(folder);
    std::vector<BYTE> argb(static_cast<size_t>(width * height * 4));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        BYTE* p = &argb[static_cast<size_t>((y * width + x) * 4)];
        p[0] = static_cast<BYTE>(GetBValue(colour));
        p[1] = static_cast<BYTE>(GetGValue(colour) - y / 8);
        p[2] = static_cast<BYTE>(GetRValue(colour));
        p[3] = 255;
      }
    ASSERT_EQ(plat::WriteJpegFile(folder / "skyday.jpg", argb.data(), width, height, width * 4, 90), S_OK);
  }

  void Generate(CNBConsoleViewMetarMap& view, int item = 0) {
    view.GenerateCache(nullptr, nullptr, canvas_.dc(), kQvgaView, &item, false, Locations(), 1, nullptr);
  }
  std::vector<COLORREF> Frame(CNBConsoleViewMetarMap& view) {
    canvas_.Fill(RGB(255, 255, 255));
    view.Paint(nullptr, nullptr, canvas_.dc(), kQvgaView, view.selectedStation);
    return Pixels(canvas_.dc(), 240, 248);
  }
  // A view's frame when it rebuilds with nothing kept. (Not its first build: by day that one
  // makes the background a second time, from the scaled picture.)
  std::vector<COLORREF> FreshFrame(std::vector<double>* centreX = nullptr) {
    CNBConsoleViewMetarMap fresh;
    Generate(fresh);
    fresh.ReleaseCaches();
    Generate(fresh);
    if (centreX != nullptr)
      centreX->assign(fresh.labelCentreX.get(), fresh.labelCentreX.get() + fresh.stationCount);
    return Frame(fresh);
  }
  static std::vector<double> CentresX(const CNBConsoleViewMetarMap& view) {
    return std::vector<double>(view.labelCentreX.get(), view.labelCentreX.get() + view.stationCount);
  }

  gditest::Canvas canvas_{240, 248};
};

TEST_F(MetarMapCachesTest, ARebuildFromWhatWasKeptDrawsTheFreshFrame) {
  CNBConsoleViewMetarMap view;
  Generate(view);
  EXPECT_EQ(view.labelPictures.Count(), 8u);
  EXPECT_TRUE(view.skyPicture.Holds());
  EXPECT_TRUE(view.layoutMemo.Holds());
  EXPECT_NEAR(static_cast<int>(GetPixel(view.mapBitmap.hdc, 3, 3) & 0xFF), 90, 3)
      << "the sky picture is the background";

  view.Reset(kChangeEverything);
  Generate(view);
  EXPECT_EQ(view.labelPictures.Count(), 8u) << "no label was drawn again";
  const std::vector<COLORREF> rebuilt = Frame(view);
  EXPECT_TRUE(rebuilt == FreshFrame());

  // Another selection: the two labels change form, from kept pictures when they come back.
  Generate(view, 3);
  EXPECT_EQ(view.labelPictures.Count(), 10u);
  EXPECT_FALSE(Frame(view) == rebuilt);
  Generate(view, 0);
  EXPECT_EQ(view.labelPictures.Count(), 10u);
  EXPECT_TRUE(Frame(view) == rebuilt);
}

TEST_F(MetarMapCachesTest, NewReportsAreDrawnAndLaidOutAnew) {
  CNBConsoleViewMetarMap view;
  Generate(view);
  const std::vector<COLORREF> before = Frame(view);
  const std::vector<double> centresBefore = CentresX(view);

  // A longer temperature and a station elsewhere: other label texts, sizes and forces.
  Location()->stationRecords[2].temperature = CMeasurement(-12.5, kCelsius);
  Location()->stations[5].latitude += 0.4f;
  view.Reset(kChangeEverything);
  Generate(view);
  const std::vector<COLORREF> after = Frame(view);
  EXPECT_FALSE(after == before);
  std::vector<double> freshCentres;
  EXPECT_TRUE(FreshFrame(&freshCentres) == after);
  EXPECT_EQ(CentresX(view), freshCentres);
  EXPECT_NE(CentresX(view), centresBefore);
}

TEST_F(MetarMapCachesTest, ARewrittenSkyPictureIsLoadedAgain) {
  CNBConsoleViewMetarMap view;
  Generate(view);
  ASSERT_NEAR(static_cast<int>(GetPixel(view.mapBitmap.hdc, 3, 3) & 0xFF), 90, 3);
  WriteSky(RGB(200, 120, 40), 200, 300);
  view.Reset(kChangeEverything);
  Generate(view);
  EXPECT_NEAR(static_cast<int>(GetPixel(view.mapBitmap.hdc, 3, 3) & 0xFF), 200, 3) << "the new picture";
  EXPECT_TRUE(Frame(view) == FreshFrame());
}

TEST_F(MetarMapCachesTest, LowMemoryAndAnIconSetChangeDropWhatWasKept) {
  CNBConsoleViewMetarMap view;
  Generate(view);
  view.SetIconSet(0, view.GetIconSet(0));
  EXPECT_FALSE(view.skyPicture.Holds());
  view.Reset(kChangeEverything);
  Generate(view);
  EXPECT_TRUE(view.skyPicture.Holds());

  view.ReleaseCaches();
  EXPECT_FALSE(view.skyPicture.Holds());
  EXPECT_FALSE(view.layoutMemo.Holds());
  EXPECT_EQ(view.labelPictures.Count(), 0u);
  Generate(view);
  EXPECT_TRUE(Frame(view) == FreshFrame());
}

}  // namespace
