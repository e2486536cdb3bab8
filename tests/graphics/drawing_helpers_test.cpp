/*
 * Checks the small drawing helpers: placing pictures in rectangles, choosing and turning wind
 * arrows, drawing the compass and the update status icon, and centring text. The drawing tests
 * paint on a canvas filled with one paper colour, then judge the result by the box of changed
 * pixels or by counting a colour. Test pictures are written to the device's folders first, and the
 * graphics library is copied in only where a test wants the fallback. DPI, the wind-vector option,
 * the loaded library and the status icon's size and rectangles are global, so their values carry
 * from one call to the next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/units_options.h"
#include "graphics/image_file_drawing.h"
#include "graphics/resource_ids.h"
#include "graphics/resource_library.h"
#include "graphics/text_top_centred.h"
#include "graphics/update_status_icon.h"
#include "graphics/wind_compass.h"
#include "tests/graphics/icon_fixture.h"
#include "weatherdata/measurement.h"

namespace {

namespace fs = std::filesystem;
using gditest::Canvas;

// An unusual near-black that the pictures written here never use, so a pixel of another colour
// must have been drawn.
constexpr COLORREF kPaper = RGB(1, 2, 3);
constexpr COLORREF kMark = RGB(200, 40, 90);

class DrawingHelpers : public gfxtest::IconSetTest {
 protected:
  // The wind-vector option and the loaded library outlive a single test; left set, they would
  // change which arrow or bitmap the next test draws.
  void TearDown() override {
    g_unitsOptions.WindVector = false;
    UnloadGraphicsResource();
    IconSetTest::TearDown();
  }
  // Puts both resolutions in place, so the helpers find a library at either DPI. The folder must
  // exist before copy_file runs, and the unload at the end makes the next draw start from the new
  // files.
  void InstallGraphicsLibrary() {
    const fs::path install = plat::DevicePathToHost(g_paths.InstallPath);
    fs::create_directories(install);
    fs::copy_file(NB_BUILT_GRAPHICS_QVGA, install / "NBResQVGA.dll", fs::copy_options::overwrite_existing);
    fs::copy_file(NB_BUILT_GRAPHICS_VGA, install / "NBResVGA.dll", fs::copy_options::overwrite_existing);
    UnloadGraphicsResource();
  }
  static bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
};

TEST_F(DrawingHelpers, AlignedCentreTable) {
  struct Case {
    RECT rect;
    int alignment;
    POINT centre;
  } cases[] = {
      {{10, 20, 50, 60}, 0, {15, 24}},
      {{10, 20, 50, 60}, 1 | 4, {30, 40}},
      {{10, 20, 50, 60}, 2, {45, 24}},
      {{10, 20, 50, 60}, 8, {15, 56}},
      {{10, 20, 50, 60}, 2 | 8, {45, 56}},
      {{10, 20, 11, 60}, 1 | 4, {15, 40}},  // one pixel wide: the left edge
      {{10, 20, 50, 21}, 1 | 8, {30, 24}},  // one pixel high: the top edge
  };
  for (const Case& c : cases) {
    POINT centre{};
    // The picture is 10 x 8, so its centre stays 5 and 4 pixels inside the edge it is aligned to:
    // right gives 50 - 5 = 45, bottom 60 - 4 = 56. Flag 1 centres across and 4 centres down;
    // without flags the picture goes to the top left.
    GetAlignedCentre(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, 10, 8, c.alignment, &centre);
    EXPECT_EQ(centre.x, c.centre.x) << c.alignment;
    EXPECT_EQ(centre.y, c.centre.y) << c.alignment;
  }
}

TEST_F(DrawingHelpers, AnEmptyRectangleTakesTheImageSize) {
  WritePicture(L"\\img\\pic.PNG", 20, kMark);  // 20 x 20
  // 20 x 16 needs 320 pixels. Unequal sides would show up a swap of width and height.
  gfxtest::GraphicsTest::WriteDeviceFile(L"\\img\\wide.bmp",
                                         gfxtest::Bmp(20, 16, std::vector<COLORREF>(320, kMark)));
  Canvas canvas(64, 64, kPaper);
  RECT rect{10, 10, 10, 10};
  ASSERT_TRUE(CreateImagingFactory());
  EXPECT_TRUE(DrawImageFileAligned(L"\\img\\wide.bmp", canvas.dc(), &rect, 0, 0));
  // The rectangle is also an output: an empty one keeps its corner and grows to 10 + 20 = 30 and
  // 10 + 16 = 26.
  EXPECT_TRUE(SameRect(rect, RECT{10, 10, 30, 26}));
  EXPECT_TRUE(SameRect(canvas.InkBox(kPaper), RECT{10, 10, 30, 26}));
  // A given rectangle stays; the picture goes where the flags put it.
  RECT box{0, 0, 64, 64};
  canvas.Fill(kPaper);
  EXPECT_TRUE(DrawImageFileAligned(L"\\img\\pic.PNG", canvas.dc(), &box, 2 | 8, 0));
  EXPECT_TRUE(SameRect(box, RECT{0, 0, 64, 64}));
  // Flags 2 and 8 push the 20 px picture to the right and bottom edges, so it starts at 64 - 20 =
  // 44.
  EXPECT_TRUE(SameRect(canvas.InkBox(kPaper), RECT{44, 44, 64, 64}));
  // Short paths and missing files draw nothing.
  EXPECT_FALSE(DrawImageFileAligned(L"\\a.b", canvas.dc(), &box, 0, 0));
  EXPECT_FALSE(DrawImageFileAligned(L"\\img\\none.png", canvas.dc(), &box, 0, 0));
  EXPECT_FALSE(DrawImageFileCentred(L"\\a.b", canvas.dc(), POINT{5, 5}));
  EXPECT_FALSE(DrawImageFileAt(canvas.dc(), 5, 5, L"\\img\\none.png"));
  canvas.Fill(kPaper);
  EXPECT_TRUE(DrawImageFileAt(canvas.dc(), 32, 32, L"\\img\\pic.PNG"));
  // The point is the picture's centre, not its corner: 32 - 10 = 22 to 32 + 10 = 42.
  EXPECT_TRUE(SameRect(canvas.InkBox(kPaper), RECT{22, 22, 42, 42}));
  HBITMAP bitmap = nullptr;
  EXPECT_TRUE(LoadDIBitmapFile(L"\\img\\wide.bmp", &bitmap));
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 20);
  // On success the caller owns the bitmap and has to delete it.
  DeleteObject(bitmap);
  EXPECT_FALSE(LoadDIBitmapFile(L"\\img\\none.bmp", &bitmap));
}

TEST_F(DrawingHelpers, WindArrowStepsAndStrengths) {
  // A full turn is 60 steps shared by 16 directions: direction 4 gives 15, and 15 gives 56.25, cut
  // to 56. The wind-vector form adds half a turn and wraps, so 56 + 30 becomes 26.
  EXPECT_EQ(WindArrowSteps(4, false), 15);
  EXPECT_EQ(WindArrowSteps(15, false), 56);
  EXPECT_EQ(WindArrowSteps(15, true), 26);
  EXPECT_EQ(WindArrowSteps(0, true), 30);
  struct Case {
    double mph;
    int arrow;
  } cases[] = {{0.1, 1}, {12.69, 1}, {12.7, 2}, {20, 2}, {32.7, 2}, {32.71, 3}, {80, 3}};
  // Both limits belong to the middle arrow: 12.7 and 32.7 mph still give 2, while 12.69 gives 1
  // and 32.71 gives 3.
  for (const Case& c : cases) EXPECT_EQ(WindArrowForSpeed(c.mph), c.arrow) << c.mph;
  EXPECT_EQ(WindCompassRadius(), 15);
  gfxtest::SetDpi(192);
  EXPECT_EQ(WindCompassRadius(), 30);
}

TEST_F(DrawingHelpers, CompassArrowComesFromTheSetAndSitsOnTheCentre) {
  WriteLooseSet(SetFolder(L"Arrows"), 16, L".PNG", {1});
  // Each strength has its own colour, so counting a colour tells which file was drawn.
  WritePicture(SetFolder(L"Arrows") + L"\\wind_arrow_1.PNG", 7, RGB(10, 200, 10));
  WritePicture(SetFolder(L"Arrows") + L"\\wind_arrow_3.PNG", 7, RGB(200, 10, 10));
  Register("Arrows", SetFolder(L"Arrows"), 16, 3);
  CSelectedIconAttributes set;
  ASSERT_TRUE(set.Select(L"Arrows"));
  Canvas canvas(64, 64, kPaper);
  EXPECT_EQ(DrawWindCompass(canvas.dc(), &set, POINT{20, 20}, false, CMeasurement(5.0, 0), 0), 15);
  EXPECT_TRUE(SameRect(canvas.InkBox(kPaper), RECT{17, 17, 23, 23}));  // turned 0: last row and column clear
  EXPECT_GT(canvas.Count(RGB(10, 200, 10)), 20);
  canvas.Fill(kPaper);
  // 40 mph is above 32.7, so the third arrow is wanted.
  DrawWindCompass(canvas.dc(), &set, POINT{20, 20}, false, CMeasurement(40.0, 0), 0);
  EXPECT_GT(canvas.Count(RGB(200, 10, 10)), 20);
  // Calm, variable and unknown winds draw no arrow; the radius comes back all the same.
  for (const auto& [mph, direction] : {std::pair{0.0, 3}, std::pair{5.0, 16}, std::pair{5.0, 17}}) {
    canvas.Fill(kPaper);
    EXPECT_EQ(DrawWindCompass(canvas.dc(), &set, POINT{20, 20}, false, CMeasurement(mph, 0), direction), 15);
    EXPECT_EQ(canvas.Count(kPaper), 64 * 64) << mph << " " << direction;
  }
  // The wind-vector form turns the arrow round and moves it the radius upwind (here: up).
  g_unitsOptions.WindVector = true;
  canvas.Fill(kPaper);
  DrawWindCompass(canvas.dc(), &set, POINT{30, 40}, false, CMeasurement(5.0, 0), 0);
  const RECT ink = canvas.InkBox(kPaper);
  // The middle of the ink stands for the arrow's position: from y = 40, moved up by the radius of
  // 15, it should lie within 2 px of 25.
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 40 - 15, 2.0);
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 30 - 2, 2.0);
}

TEST_F(DrawingHelpers, CompassRoseAndArrowsFallBackToTheGraphicsLibrary) {
  InstallGraphicsLibrary();
  Canvas canvas(64, 64, kPaper);
  // With no icon set given, the pictures have to come from the library. A radius of 15 either side
  // of a centre pixel makes the 31 px width checked below.
  EXPECT_EQ(DrawWindCompass(canvas.dc(), nullptr, POINT{32, 32}, true, CMeasurement(20.0, 0), 4), 15);
  const RECT ink = canvas.InkBox(kPaper);
  EXPECT_GE(ink.right - ink.left, 28);  // the 31 px rose
  EXPECT_LE(ink.right - ink.left, 32);
}

TEST_F(DrawingHelpers, StatusIconNamesAndResources) {
  struct Case {
    int state;
    bool highDpi;
    int id;
    const wchar_t* path;
  } cases[] = {
      {0, false, IDR_STATUS_UP_TO_DATE,
       L"\\program files\\qorv\\nimbrel\\bmp\\default\\settings_updated.PNG"},
      {1, false, IDR_STATUS_UPDATING, L"\\program files\\qorv\\nimbrel\\bmp\\default\\settings_updating.PNG"},
      {2, true, IDR_STATUS_OUTDATED,
       L"\\program files\\qorv\\nimbrel\\bmp\\default\\settings_outdated_vga.PNG"},
      {7, true, IDR_STATUS_UP_TO_DATE,
       L"\\program files\\qorv\\nimbrel\\bmp\\default\\settings_updated_vga.PNG"},
  };
  for (const Case& c : cases) {
    // The DPI has to be set before the call, because it decides the _vga suffix; the resource id
    // does not depend on it. An unknown state such as 7 is treated as up to date.
    gfxtest::SetDpi(c.highDpi ? 192 : 96);
    int id = 0;
    wchar_t path[MAX_PATH];
    GetUpdateStatusIcon(c.state, &id, path, MAX_PATH);
    EXPECT_EQ(id, c.id);
    EXPECT_STREQ(path, c.path);
  }
}

TEST_F(DrawingHelpers, StatusIconDrawsTheFileElseTheLibraryAndNothingWhileDark) {
  const std::wstring folder = std::wstring(g_paths.IconPath) + L"\\default";
  WritePicture(folder + L"\\settings_updating.PNG", 16, kMark);
  Canvas canvas(40, 40, kPaper);
  const RECT rect{0, 0, 40, 40};
  DrawUpdateStatusIcon(canvas.dc(), 1, rect);
  // A 16 px picture centred in 40 px starts at (40 - 16) / 2 = 12.
  EXPECT_TRUE(SameRect(canvas.InkBox(kPaper), RECT{12, 12, 28, 28}));
  canvas.Fill(kPaper);
  DrawUpdateStatusIcon(canvas.dc(), 2, rect);
  // Only the updating picture was written and no library is installed, so this state leaves the
  // paper untouched.
  EXPECT_EQ(canvas.Count(kPaper), 40 * 40);
  // No file: the library's bitmap, keyed on red.
  canvas.Fill(kPaper);
  DrawUpdateStatusIcon(canvas.dc(), 0, rect);
  EXPECT_EQ(canvas.Count(kPaper), 40 * 40);  // no library either
  InstallGraphicsLibrary();
  DrawUpdateStatusIcon(canvas.dc(), 0, rect);
  const RECT ink = canvas.InkBox(kPaper);
  EXPECT_GE(ink.left, 12);
  EXPECT_LE(ink.right, 28);
  // Red is the bitmap's transparent key; a red pixel here would mean the background was copied
  // along with the icon.
  EXPECT_EQ(canvas.Count(RGB(255, 0, 0)), 0);
}

TEST_F(DrawingHelpers, StatusIconLayout) {
  g_statusIconSize = SIZE{0, 0};
  g_statusIconRect = RECT{5, 6, 0, 0};
  g_statusAreaRect = RECT{0, 0, 0, 0};
  UpdateStatusIconLayout(false);
  // A size of zero is replaced by the default 16 px, and with false the icon keeps its corner: 5 +
  // 16 = 21, 6 + 16 = 22. The area adds margins of 4 and 5, giving 20 x 21.
  EXPECT_TRUE(SameRect(g_statusIconRect, RECT{5, 6, 21, 22}));
  EXPECT_TRUE(SameRect(g_statusAreaRect, RECT{0, 0, 20, 21}));
  UpdateStatusIconLayout(true);
  // With true the icon moves to the origin instead.
  EXPECT_TRUE(SameRect(g_statusIconRect, RECT{0, 0, 16, 16}));
  // A skin that made the icon smaller: drawing puts the default size back and lays it out again.
  g_statusIconSize = SIZE{8, 16};
  g_statusIconRect = RECT{3, 3, 11, 19};
  Canvas canvas(20, 20, kPaper);
  DrawUpdateStatusIcon(canvas.dc(), 0, RECT{0, 0, 20, 20});
  EXPECT_EQ(g_statusIconSize.cx, 16);
  EXPECT_TRUE(SameRect(g_statusIconRect, RECT{3, 3, 19, 19}));
  gfxtest::SetDpi(192);
  g_statusIconSize = SIZE{0, 0};
  g_statusAreaRect = RECT{0, 0, 0, 0};
  UpdateStatusIconLayout(true);
  EXPECT_TRUE(SameRect(g_statusIconRect, RECT{0, 0, 32, 32}));
  // Icon and margins double with the DPI: 32 + 8 = 40 wide and 32 + 10 = 42 high.
  EXPECT_TRUE(SameRect(g_statusAreaRect, RECT{0, 0, 40, 42}));
  // These globals outlive the test, so the 96 dpi layout is put back. The DPI comes before the
  // layout call, which reads it.
  g_statusIconSize = SIZE{16, 16};
  gfxtest::SetDpi(96);
  UpdateStatusIconLayout(true);
}

TEST_F(DrawingHelpers, TopCentredTextStaysInItsFirstLine) {
  Canvas canvas(200, 60, RGB(255, 255, 255));
  SetBkMode(canvas.dc(), TRANSPARENT);
  EXPECT_TRUE(DrawTextTopCentred(canvas.dc(), L"Mostly cloudy", RECT{0, 10, 200, 60}));
  const RECT ink = canvas.InkBox(RGB(255, 255, 255));
  EXPECT_GE(ink.top, 10);
  // The rectangle runs from 10 to 60; text centred down it would sit around 35, so ink ending
  // above 40 shows that it hangs from the top.
  EXPECT_LT(ink.bottom, 40);
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 3);
}

}  // namespace
