// The default icon folder's own pictures, as built: the stock world maps fit the calibrations of
// their earthquake maps, the skies carry nothing a station could be misplaced against, tab and
// status pictures have the sizes and keys their drawers expect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/view_settings.h"
#include "platform/imaging/imaging.h"
#include "tests/graphics/world_map_check.h"

namespace {

namespace fs = std::filesystem;

fs::path DefaultFolder() { return fs::path(NB_BUILT_ICON_SETS) / "Default"; }

bool Decode(const std::string& name, plat::DecodedImage* image) {
  return plat::DecodeImageFile(DefaultFolder() / name, image) == plat::DecodeResult::Ok;
}

class DefaultFolderPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(DefaultFolder() / "1.PNG")) GTEST_SKIP() << "the demo icon sets are not built";
  }
};

TEST_F(DefaultFolderPictures, WorldMapsFitTheCalibrationsOfMapsZeroAndOne) {
  const CBXViewSettings defaults;
  struct Map {
    const char* file;
    int calibration;
    int width;
  } maps[] = {{"worldmap.jpg", 0, 512},
              {"worldmap_vga.jpg", 0, 1024},
              {"worldmap2.jpg", 1, 512},
              {"worldmap2_vga.jpg", 1, 1024}};
  for (const Map& m : maps) {
    SCOPED_TRACE(m.file);
    plat::DecodedImage image;
    ASSERT_TRUE(Decode(m.file, &image));
    EXPECT_EQ(image.width, m.width);
    gfxtest::ExpectPlacesOnTheirCoasts(image, defaults.calibration[m.calibration]);
  }
}

TEST_F(DefaultFolderPictures, SkiesAreFeatureFreeAndStretchAnyWay) {
  // The METAR map stretches its sky to the map and lays a calibration of its own over it: the
  // picture must hold no land, horizon or edge that a station could seem to stand on.
  struct Sky {
    const char* file;
    int width, height;
    bool day;
  } skies[] = {{"skyday.jpg", 240, 300, true},
               {"skyday_vga.jpg", 480, 600, true},
               {"skynight.jpg", 240, 300, false},
               {"skynight_vga.jpg", 480, 600, false}};
  for (const Sky& s : skies) {
    SCOPED_TRACE(s.file);
    plat::DecodedImage image;
    ASSERT_TRUE(Decode(s.file, &image));
    EXPECT_EQ(image.width, s.width);
    EXPECT_EQ(image.height, s.height);
    long brightness = 0;
    int strongestStep = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const std::uint32_t c = image.argb[static_cast<size_t>(y * image.width + x)];
        const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        brightness += r + g + b;
        EXPECT_GE(b + 8, std::max(r, g)) << "not sky at " << x << "," << y;
        if (x > 0) {
          const std::uint32_t left = image.argb[static_cast<size_t>(y * image.width + x - 1)];
          strongestStep = std::max(strongestStep, std::abs(static_cast<int>(left & 0xFF) - b));
        }
      }
    }
    const long mean = brightness / (3L * image.width * image.height);
    if (s.day) {
      EXPECT_GT(mean, 170);
      EXPECT_LE(strongestStep, 8) << "the day sky has an edge";
    } else {
      EXPECT_LT(mean, 90);
      EXPECT_LE(strongestStep, 150);  // faint stars only
    }
  }
}

TEST_F(DefaultFolderPictures, TabAndStatusPicturesHaveTheirSizesAndKeys) {
  for (const char* tab : {"Forecast_tab", "Forecasts_tab", "mapscom_tab", "maps_tab", "earthquakes_tab",
                          "METAR_tab", "Summary_tab"}) {
    for (const bool vga : {false, true}) {
      SCOPED_TRACE(std::string(tab) + (vga ? "_vga" : ""));
      plat::DecodedImage image;
      ASSERT_TRUE(Decode(std::string(tab) + (vga ? "_vga.BMP" : ".BMP"), &image));
      EXPECT_EQ(image.width, vga ? 26 : 17);
      EXPECT_EQ(image.height, vga ? 34 : 20);
      // The tab strip draws them keyed on green: the corners are the key, the middle is not.
      EXPECT_EQ(image.argb[0] & 0xFFFFFF, 0x00FF00u);
      EXPECT_EQ(image.argb.back() & 0xFFFFFF, 0x00FF00u);
      const long shown = std::count_if(image.argb.begin(), image.argb.end(),
                                       [](std::uint32_t c) { return (c & 0xFFFFFF) != 0x00FF00u; });
      EXPECT_GT(shown, image.width * image.height / 4);
    }
  }
  for (const char* status : {"settings_updated", "settings_updating", "settings_outdated"}) {
    plat::DecodedImage image, vga;
    ASSERT_TRUE(Decode(std::string(status) + ".PNG", &image));
    ASSERT_TRUE(Decode(std::string(status) + "_vga.PNG", &vga));
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(vga.width, 32);
  }
}

TEST_F(DefaultFolderPictures, TurnedPicturesHaveAMiddlePixel) {
  // Rotation turns about pixel (width / 2, width / 2): odd, square sizes keep the arrow on its
  // compass.
  for (const char* set : {"Tiny", "Default", "VGA", "Huge"}) {
    for (const char* name : {"wind_arrow_1", "wind_arrow_2", "wind_arrow_3", "compass"}) {
      SCOPED_TRACE(std::string(set) + " " + name);
      const std::string ext = std::string(set) == "Tiny" ? ".TGA" : ".PNG";
      const fs::path path = fs::path(NB_BUILT_ICON_SETS) / set / (std::string(name) + ext);
      ASSERT_TRUE(fs::exists(path));
      ASSERT_TRUE(fs::exists(fs::path(NB_BUILT_ICON_SETS) / set / (std::string(name) + "_vga" + ext)));
      if (ext == ".TGA") continue;  // the decoders read no TGA; the icon tests draw them
      plat::DecodedImage image;
      ASSERT_EQ(plat::DecodeImageFile(path, &image), plat::DecodeResult::Ok);
      EXPECT_EQ(image.width, image.height);
      EXPECT_EQ(image.width % 2, 1);
    }
  }
}

}  // namespace
