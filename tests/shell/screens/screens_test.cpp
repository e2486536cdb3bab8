// The main window as a user sees it, at the screen the suite runs for (NIMBREL_TEST_DEVICE): the
// alert banner over the first view, the tab strip with every tab's picture and caption, the
// update indicator in each of its states, and the strip scrolled to its last tab. Each state is
// saved as a PNG under <build>/shell_screens/<profile>/ and checked at a few pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/nimbrel_options.h"
#include "core/registry_access.h"
#include "graphics/my_hdc.h"
#include "graphics/resource_library.h"
#include "graphics/update_status_icon.h"
#include "shell/alert_popup.h"
#include "shell/tab_strip.h"
#include "shell/update_indicator.h"
#include "tests/shell/shell_test_support.h"
#include "weatherdata/notification_event.h"

namespace shelltest {
namespace {

constexpr DWORD kTabStripWithCaptions = 0x80000000u | 0x40000000u;
constexpr std::uint32_t kGrey = 0xC0C0C0u;
constexpr std::uint32_t kWhite = 0xFFFFFFu;

class ScreensTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    const std::filesystem::path install = root_ / "program files" / "qorv" / "nimbrel";
    std::filesystem::copy_file(NB_LANGUAGE_LIBRARY_ENU, install / "NB_ENU.dll");
    std::filesystem::copy_file(NB_TEST_GRAPHICS_LIBRARY_QVGA, install / "NBResQVGA.dll");
    std::filesystem::copy_file(NB_TEST_GRAPHICS_LIBRARY_VGA, install / "NBResVGA.dll");
    UnloadGraphicsResource();
    MakeDeviceFile("program files/qorv/nimbrel/Skins/47002/47139.nbc");
    RegWriteString(kNotificationEventsKey, L"7",
                   L"20250101120000:20991231000000:1:0:-1:-1:-1:Storm warning|Gale force winds expected "
                   L"this evening, gusts up to 90 km/h");
    LoadConfiguration();  // the default skin is there now
    g_viewSettings.BXViewSettings |= kTabStripWithCaptions;
    profile_ = plat::win::ActiveProfile();
    folder_ = std::filesystem::path(NB_BINARY_DIR) / "shell_screens" / profile_.name;
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    ShellTest::TearDown();
    UnloadGraphicsResource();
  }

  void Shot(const char* name) { EXPECT_TRUE(plat::win::SaveScreenPng(folder_ / name)) << name; }
  static void Repaint() {
    InvalidateRect(g_hWnd, nullptr, FALSE);
    plat::win::PumpMessages();
  }
  static std::uint32_t ClientPixel(int x, int y) {
    POINT p{x, y};
    ClientToScreen(g_hWnd, &p);
    return plat::win::ScreenPixel(p.x, p.y);
  }
  // Pixels of the status icon's square (centred in g_statusIconRect) that are not the strip's grey.
  static int IndicatorPixels() {
    const RECT& r = g_statusIconRect;
    const int left = r.left + (r.right - r.left - g_statusIconSize.cx) / 2;
    const int top = r.top + (r.bottom - r.top - g_statusIconSize.cy) / 2;
    int coloured = 0;
    for (int y = top; y < top + g_statusIconSize.cy; ++y) {
      for (int x = left; x < left + g_statusIconSize.cx; ++x) coloured += ClientPixel(x, y) != kGrey ? 1 : 0;
    }
    return coloured;
  }
  // Pixels of each tab's icon box (after the 1-px separator) that are not its background.
  static int TabPicturePixels(int tabLeft) {
    const bool high = g_isHighDpi;
    const RECT box = high ? RECT{tabLeft + 4, 4, tabLeft + 30, 38} : RECT{tabLeft + 3, 3, tabLeft + 20, 23};
    int coloured = 0;
    for (int y = box.top; y < box.bottom; ++y) {
      for (int x = box.left; x < box.right; ++x) {
        const std::uint32_t p = ClientPixel(x, g_tabStripRect.top + y);
        coloured += p != kGrey && p != kWhite ? 1 : 0;
      }
    }
    return coloured;
  }

  plat::win::DeviceProfile profile_;
  std::filesystem::path folder_;
};

TEST_F(ScreensTest, TheMainWindowInEachStateAtThisScreen) {
  LoadNotificationEvents();
  LoadLocations();
  StartWindow();
  plat::win::PumpMessages();
  ASSERT_TRUE(ViewFrameShown());
  ASSERT_GE(g_viewCount, 7);  // the custom view and the six built-in ones

  // The banner over the first view, the indicator idle (up to date).
  ASSERT_NE(g_alertPopupBitmap, nullptr);
  Shot("1-alert.png");
  const POINT banner = AlertPopupOrigin(g_viewRect);
  EXPECT_EQ(ClientPixel(banner.x, banner.y), 0xFF0000u);
  EXPECT_EQ(ClientPixel(banner.x + ScaleX(3), banner.y + ScaleY(3)), 0xFCF6DDu);
  EXPECT_EQ(g_alertPopupBitmap->width, g_viewRect.right - ScaleX(10) - ScaleX(20));
  EXPECT_EQ(ClientPixel(g_titleRect.right - 2, g_titleRect.top + 2), kWhite);
  EXPECT_GT(IndicatorPixels(), 20);

  // Dismissed: the tabs and their pictures.
  SendMessageW(g_hWnd, WM_KEYDOWN, VK_DOWN, 0);
  plat::win::PumpMessages();
  ASSERT_EQ(g_alertPopupBitmap, nullptr);
  Shot("2-tabs.png");
  int left = g_tabStrip->inset - g_tabStrip->drawnOffset;
  for (int tab = 0; tab < g_tabStrip->count; ++tab) {
    if (left + g_tabStrip->widths[tab] > g_tabStripRect.right) break;
    EXPECT_GT(TabPicturePixels(left), 20) << "tab " << tab;
    left += g_tabStrip->widths[tab];
  }

  // The indicator's blink: lit (updating), dark, and idle again.
  g_updateIndicatorState = 1;
  Repaint();
  Shot("3-updating.png");
  EXPECT_GT(IndicatorPixels(), 20);
  g_updateIndicatorState = 2;
  Repaint();
  Shot("4-updating-dark.png");
  EXPECT_EQ(IndicatorPixels(), 0);
  g_updateIndicatorState = 0;
  Repaint();
  EXPECT_GT(IndicatorPixels(), 20);

  // The last tab: the strip scrolled to its end when the tabs do not fit. Either way the
  // right-most tab drawn is the selected (white) one, with the strip's grey beyond it.
  g_curView = g_viewCount - 1;
  Repaint();
  Shot("5-last-tab.png");
  EXPECT_EQ(g_lastPaintedView, g_viewCount - 1);
  const int y = g_tabStripRect.bottom - 3;
  int x = g_tabStripRect.right - 2;
  while (x > g_tabStripRect.left && ClientPixel(x, y) == kGrey) --x;
  const int tabEdge = x;
  while (x > g_tabStripRect.left && ClientPixel(x, y) != kWhite && tabEdge - x < ScaleX(4)) --x;
  EXPECT_EQ(ClientPixel(x, y), kWhite) << "the selected tab is the right-most one";
}

}  // namespace
}  // namespace shelltest
