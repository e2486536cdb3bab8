// The maps views on the demo device, as the stand-in updater fills it, at the main window's view
// rectangle of each screen profile: what they draw is the demo's radar and maps, with the banner
// and the strip where they belong. With NB_VIEW_SHOTS naming a folder, every picture is also
// saved there as a PNG to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "core/auto_lock.h"
#include "core/language.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/view_settings.h"
#include "core/window_messages.h"
#include "graphics/imaging_factory.h"
#include "graphics/my_hdc.h"
#include "graphics/resource_library.h"
#include "platform/gdi/gdi.h"
#include "platform/registry/registry.h"
#include "platform/sys/device_paths.h"
#include "platform/sys/device_root.h"
#include "platform/testing/test_os.h"
#include "platform/win/backend.h"
#include "tests/support/temp_folders.h"
#include "tests/views/maps_test_support.h"
#include "tools/nbreg/nbreg_cli.h"
#include "tools/nbupdater/updater.h"
#include "views/maps_animation.h"
#include "views/nb_console_view_list.h"
#include "views/nb_console_view_maps.h"
#include "views/nb_console_view_maps_com.h"
#include "weatherdata/location_list.h"

namespace {

// One screen shape to test at. The dpi selects the device folder and graphics library in Use, the
// tag ends up in failure traces and picture names, and the view rectangle is handed to the views
// unchanged.
struct Profile {
  const wchar_t* name;
  const char* tag;
  int width, height, dpi;
  RECT view;  // below the title bar, above the tab strip
};
// The tops double with the dpi but the bottoms do not (242 against 494), so one rectangle cannot
// be scaled from another.
const Profile kProfiles[] = {
    {L"qvga", "qvga", 240, 320, 96, {0, 20, 240, 242}},
    {L"vga", "vga", 480, 640, 192, {0, 40, 480, 494}},
    {L"qvga-landscape", "qvga-landscape", 320, 240, 96, {0, 16, 320, 162}},
    {L"vga-landscape", "vga-landscape", 640, 480, 192, {0, 32, 640, 334}},
};

// Points at a local of the overview test, one profile at a time, and must be null again before
// that local goes out of scope.
CNBConsoleViewMapsCom* g_overview = nullptr;

// The main window's part: the overview's list measures its rows through it.
LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Row measuring alone is passed on. WM_DRAWITEM gets the default handling here, because
  // ShowOverview calls OnDrawItem itself.
  if (message == WM_MEASUREITEM && DispatchListParentMessage(g_overview, hwnd, message, lParam, &result))
    return result;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// One demo device per resolution: the thumbnails the updater writes follow the screen.
class MapsDemo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    mapstest::StartSuiteScreen("maps_demo_rt", L"MapsDemoMain", &MainProc);
    // The bool doubles as the index: 0 holds the 96 dpi device, 1 the 192 dpi one.
    for (bool high : {false, true}) Roots()[high] = MakeDemoDevice(high);
  }
  static void TearDownTestSuite() {
    for (int i = 0; i < 2; ++i) nbtest::RemoveFolder(Roots()[i]);
    plat::test_os::UnsetEnv("NIMBREL_DEVICE");
  }

  static std::filesystem::path* Roots() {
    static std::filesystem::path roots[2];
    return roots;
  }

  // The three steps belong together: closing the registry store keeps what was open for the
  // previous device from being used with the new root.
  static void UseRoot(const std::filesystem::path& root) {
    plat::test_os::SetEnv("NIMBREL_ROOT", root.c_str());
    plat::SetDeviceRoot(root);
    plat::CloseRegistryStore();
  }

  // Builds a device in dependency order: registry import, updater runs, then the libraries in the
  // install folder. Failures are EXPECTs because a function that returns a value cannot use
  // gtest's ASSERT macros.
  static std::filesystem::path MakeDemoDevice(bool high) {
    const std::filesystem::path root = nbtest::MakeTempFolder(high ? "maps_demo_vga" : "maps_demo_qvga");
    UseRoot(root);
    std::ostringstream out, err;
    EXPECT_EQ(nbreg::RunNbreg({"import", NB_DEMO_DEVICE_REG}, out, err), 0) << err.str();
    // Must precede the updater runs, since the thumbnails they write follow this screen.
    plat::test_os::SetEnv("NIMBREL_DEVICE", high ? "vga" : "qvga");
    nbupdater::RunSettings settings;
    EXPECT_EQ(nbupdater::RunUpdater({L"/configuredefaultlocations"}, settings), nbupdater::kExitOk);
    EXPECT_EQ(nbupdater::RunUpdater({L"/manualdownloadmap", L"99", L"99"}, settings), nbupdater::kExitOk);
    // Loaded only now, so that InstallPath belongs to the root selected above; it is a device path
    // and has to be mapped to a host folder before anything is copied.
    g_paths.Load();
    const std::filesystem::path install = plat::DevicePathToHost(g_paths.InstallPath);
    std::filesystem::create_directories(install);
    std::filesystem::copy_file(NB_LANGUAGE_LIBRARY_ENU, install / "NB_ENU.dll",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(high ? NB_BUILT_GRAPHICS_VGA : NB_BUILT_GRAPHICS_QVGA,
                               install / (high ? "NBResVGA.dll" : "NBResQVGA.dll"),
                               std::filesystem::copy_options::overwrite_existing);
    return root;
  }

  // Brings the process-wide state to a known start for one profile. A test calls it several times,
  // so whatever an earlier profile may have changed is set again here, and each call is paired
  // with a TearDown.
  void Use(const Profile& p) {
    profile_ = &p;
    // 96 falls below the limit and 192 above it, so a portrait profile and its landscape twin
    // share one device root.
    const bool high = p.dpi >= 140;
    UseRoot(Roots()[high]);
    g_dpiX = g_dpiY = p.dpi;
    g_dpiBase = 96;
    g_isHighDpi = high;
    g_paths.Load();
    g_options.ThumbnailSize = high ? 40 : 24;
    g_options.DisplayFullTimeStampDate = false;
    g_viewSettings = CBXViewSettings();
    // Has to follow the reset to defaults, which would wipe the flag.
    g_viewSettings.BXViewSettings2 |= kViewSetting2NoFullScreenHint;
    ResetNimbrelMessagesForTest();
    RegisterNimbrelMessages();
    // Each root has its own copies of the libraries, and the graphics one differs by resolution,
    // so those loaded for the last profile are let go.
    UnloadGraphicsResource();
    FreeLanguageModule();
    ASSERT_TRUE(CreateImagingFactory());
    ResetMapsAnimation();
    ClearLocationData();
    LoadCityIDs();
    ASSERT_GT(g_NumCities, 1);
    window_ = CreateWindowExW(0, L"MapsDemoMain", L"Brevix", 0, 0, 0, p.width, p.height, nullptr, nullptr,
                              nullptr, nullptr);
    screen_.Create(nullptr, p.width, p.height, true, 0x808080);
  }

  // Called directly after each profile and once more by gtest, so every step has to bear
  // repetition. The view goes first, while its window and the locations still exist.
  void TearDown() override {
    view_.reset();
    if (window_ != nullptr) DestroyWindow(window_);
    plat::win::PumpMessages();
    ResetMapsAnimation();
    ClearLocationData();
    UnloadGraphicsResource();
    FreeLanguageModule();
    ResetScreenDpiForTest();
    plat::CloseRegistryStore();
  }

  RECT Rect() const {
    return view_ != nullptr && view_->fullScreen ? RECT{0, 0, profile_->width, profile_->height}
                                                 : profile_->view;
  }

  // Draws one location into the screen bitmap. GenerateCache may change the item, so callers keep
  // the returned value and pass it to their next call.
  int Show(int location, int item) {
    CAutoLock locations(g_csLocations);
    // Taken before the cache is built: if the item switches full screen during this call, Paint
    // still gets the old rectangle, and the next Show is the first to use the whole screen.
    const RECT rect = Rect();
    view_->GenerateCache(nullptr, window_, screen_.hdc, rect, &item, profile_->width > profile_->height,
                         &g_Cities[location], 1, nullptr);
    view_->Paint(nullptr, window_, screen_.hdc, rect, item);
    return item;
  }

  // The view's part of the screen bitmap, saved when NB_VIEW_SHOTS names a folder.
  void Shot(const std::string& what) {
    const char* folder = std::getenv("NB_VIEW_SHOTS");
    if (folder == nullptr || *folder == '\0') return;
    const RECT r = Rect();
    // NB_VIEW_SHOTS_ZOOM enlarges the pictures pixel by pixel, for a close look.
    const char* zoomText = std::getenv("NB_VIEW_SHOTS_ZOOM");
    // Text that is not a number gives 0 and is raised to 1, and 20 is cut to 8. With 3, the 240 by
    // 222 qvga view is saved as 720 by 666.
    const int zoom = zoomText != nullptr ? std::clamp(std::atoi(zoomText), 1, 8) : 1;
    TMyHdc part(screen_.hdc, (r.right - r.left) * zoom, (r.bottom - r.top) * zoom);
    // Repeats pixels instead of blending them, so an enlarged picture keeps its exact colours.
    SetStretchBltMode(part.hdc, COLORONCOLOR);
    StretchBlt(part.hdc, 0, 0, part.width, part.height, screen_.hdc, r.left, r.top, r.right - r.left,
               r.bottom - r.top, SRCCOPY);
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(plat::SaveBitmapPng(
        part.bitmap,
        std::filesystem::path(folder) / ("maps-" + std::string(profile_->tag) + "-" + what + ".png")));
  }

  // The overview's rows as its list paints them (the list's own painting goes to the screen of
  // the windowing layer, which is qvga here), into the screen bitmap at the view rectangle.
  void ShowOverview(CNBConsoleViewMapsCom& overview) {
    const RECT rect = profile_->view;
    {
      CAutoLock locations(g_csLocations);
      overview.GenerateCache(nullptr, window_, screen_.hdc, rect, nullptr, profile_->width > profile_->height,
                             g_Cities, g_NumCities, nullptr);
    }
    HWND list = overview.ListWindow();
    ASSERT_NE(list, nullptr);
    // Coloured counts whatever is not white, so the ground must be white before the rows are
    // drawn.
    HBRUSH white = CreateSolidBrush(0xFFFFFF);
    FillRect(screen_.hdc, &rect, white);
    DeleteObject(white);
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) {
      RECT item{};
      // LVM_GETITEMRECT reads the kind of rectangle wanted from the left member, so it is set
      // before the message is sent.
      item.left = LVIR_BOUNDS;
      SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
      // From the list's coordinates to the screen bitmap's: on qvga a row at top 0 lands at 20.
      item = RECT{item.left + rect.left, item.top + rect.top, item.right + rect.left, item.bottom + rect.top};
      // Rows run downwards, so the first one starting at or below the view's bottom ends the loop;
      // a row that merely crosses the bottom is still drawn whole.
      if (item.top >= rect.bottom) break;
      LVITEMW entry{};
      entry.mask = LVIF_PARAM;
      entry.iItem = row;
      SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&entry));
      // Stands in for the WM_DRAWITEM data of a list view, with the row's lParam as item data. Row
      // 0 is marked selected and focused, so one picture shows both looks.
      DRAWITEMSTRUCT draw{ODT_LISTVIEW,
                          0,
                          static_cast<UINT>(row),
                          ODA_DRAWENTIRE,
                          row == 0 ? ODS_SELECTED | ODS_FOCUS : 0u,
                          list,
                          screen_.hdc,
                          item,
                          static_cast<ULONG_PTR>(entry.lParam)};
      overview.OnDrawItem(0, window_, &draw);
    }
  }

  // Pixels of the view that are not white.
  int Coloured(const RECT& area) const {
    int n = 0;
    // Sampling every second pixel both ways counts about a quarter of the area, which limits
    // compared with the result must allow for. The mask also makes CLR_INVALID (0xFFFFFFFF) count
    // as white.
    for (int y = area.top; y < area.bottom; y += 2)
      for (int x = area.left; x < area.right; x += 2)
        n += (GetPixel(screen_.hdc, x, y) & 0xFFFFFF) != 0xFFFFFF;
    return n;
  }

  const Profile* profile_ = nullptr;
  std::unique_ptr<CNBConsoleViewMaps> view_ = std::make_unique<CNBConsoleViewMaps>();
  HWND window_ = nullptr;
  TMyHdc screen_;
};

TEST_F(MapsDemo, TheRadarOfALocationAtThreeZoomsPannedAnimatedAndInFullScreen) {
  for (const Profile& p : kProfiles) {
    SCOPED_TRACE(p.tag);
    Use(p);
    const RECT view = p.view;
    int item = Show(0, 0);
    ASSERT_EQ(view_->SelectedMap(), 0);
    ASSERT_TRUE(view_->Banner(false).IsValid()) << "the demo radar animates";
    ASSERT_TRUE(view_->Strip().IsValid()) << "the demo location has more than one map";
    // The 4 accounts for the sampling and the 8 asks for an eighth of the samples: on qvga 240 *
    // 222 / 4 / 8 = 1665 of 13320.
    EXPECT_GT(Coloured(view), (view.right - view.left) * (view.bottom - view.top) / 4 / 8);
    Shot("radar");
    for (int i = 0; i < 3; ++i) view_->NavigateUp(&item, 0);
    item = Show(0, item);
    Shot("radar-zoom3");
    // Nine steps on top of the three above make the twelve in the picture's name.
    for (int i = 0; i < 9; ++i) view_->NavigateUp(&item, 0);
    item = Show(0, item);
    Shot("radar-zoom12");
    bool handled = false;
    // On qvga the drag starts at (120, 74) and ends at (60, 98), so the map is pulled both
    // sideways and down.
    const int cx = (view.right - view.left) / 2, cy = (view.bottom - view.top) / 3;
    view_->OnStylusDown(window_, POINT{cx, cy}, &item, &handled);
    view_->OnStylusMove(window_, POINT{cx - cx / 2, cy + cy / 3}, &item);
    view_->OnStylusUp(window_, POINT{cx - cx / 2, cy + cy / 3}, &item);
    item = Show(0, item);
    Shot("radar-zoom12-panned");
    // As many steps down as were taken up, so the frame pictures are not taken at the panned
    // close-up.
    for (int i = 0; i < 12; ++i) view_->NavigateDown(&item, 0);
    view_->OnTabMenuCommand(item, window_, IDS_MENU_OLDEST, 0);
    item = Show(0, item);
    Shot("radar-oldest-frame");
    view_->OnTabMenuCommand(item, window_, IDS_MENU_NEWEST, 0);
    view_->OnTabMenuCommand(item, window_, IDS_MENU_PLAY, 0);
    item = Show(0, item);
    Shot("radar-newest-frame-playing");
    // Playing ends before the next map is selected.
    view_->OnTabMenuCommand(item, window_, IDS_MENU_STOP, 0);
    view_->NavigateRight(&item, 0);
    item = Show(0, item);
    EXPECT_EQ(view_->SelectedMap(), 1);
    Shot("region-map");
    item = Show(0, kMapsItemToggleFullScreen);
    ASSERT_TRUE(view_->fullScreen);
    item = Show(0, item);
    Shot("region-map-full-screen");
    view_->NavigateLeft(&item, 0);
    item = Show(0, 0);
    Shot("radar-full-screen");
    TearDown();
    // TearDown left view_ null and Show dereferences it, so the next profile needs a new one,
    // which also starts without this one's zoom or full-screen state.
    view_ = std::make_unique<CNBConsoleViewMaps>();
  }
}

TEST_F(MapsDemo, TheOverviewHasARowForEveryLocationWithItsThumbnails) {
  for (const Profile& p : kProfiles) {
    SCOPED_TRACE(p.tag);
    Use(p);
    CNBConsoleViewMapsCom overview;
    // Set before ShowOverview, because the list asks for its row heights through MainProc.
    g_overview = &overview;
    g_mapsComListView = &overview;
    {
      CAutoLock locations(g_csLocations);
      // The rows are built from the locations' data, so it is loaded before the cache is
      // generated.
      for (int i = 0; i < g_NumCities; ++i) g_Cities[i]->LoadWeatherData(false);
    }
    ShowOverview(overview);
    EXPECT_EQ(SendMessageW(overview.ListWindow(), LVM_GETITEMCOUNT, 0, 0), g_NumCities);
    EXPECT_EQ(overview.PaintedRowCount() > 0, true);
    EXPECT_GT(Coloured(p.view), 200);
    Shot("overview");
    g_overview = nullptr;
    g_mapsComListView = nullptr;
    // Destroys the parent window while the overview is still alive; the overview itself goes at
    // the end of this pass.
    TearDown();
  }
}

}  // namespace
