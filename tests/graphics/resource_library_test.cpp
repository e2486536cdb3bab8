/*
 * Checks how the graphics resource library is found, tested, kept and freed, and how bitmaps and
 * images are drawn or measured from it. The tests write small libraries into the install folder or
 * the main memory folder and then call the free functions, which share one global library handle.
 * A hidden window counts the unload messages that freeing a library posts. Because the handle is
 * global, it is unloaded both before and after a test.
 */
#include "graphics/resource_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/alpha_image.h"
#include "graphics/resource_ids.h"
#include "platform/ipc/ipc.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/support/reg_text.h"

namespace {

using gditest::Canvas;
using gfxtest::Bgra;
using gfxtest::Bmp;
using gfxtest::Item;
using gfxtest::Tga;

constexpr wchar_t kMainMemory[] = L"\\mainmem";
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGrey = RGB(50, 50, 50);

// Raised by the window procedure and zeroed by Broadcasts(), so it holds a meaningful value only
// inside that call.
int g_unloadBroadcasts = 0;

LRESULT CALLBACK CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // An unregistered message has the number 0, which is also WM_NULL, so the first test keeps stray
  // null messages from being counted.
  if (message != 0 && message == m_NB_Msg_UnloadDLLResources) ++g_unloadBroadcasts;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class ResourceLibraryTest : public gfxtest::GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    nbtest::ApplyRegBody(
        "[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel]\n\"InstallMainMemoryPath\"=\"\\\\mainmem\"\n");
    // The registry value above has to be in place first, since loading the paths is what picks up
    // the main memory folder.
    g_paths.Load();
    // Done before the listener exists, so freeing a library left by an earlier test cannot add to
    // this test's count.
    UnloadGraphicsResource();
    RegisterNimbrelMessages();
    WNDCLASSW wc{};
    wc.lpfnWndProc = &CountingProc;
    wc.lpszClassName = L"NbGraphicsListener";
    RegisterClassW(&wc);
    listener_ = CreateWindowExW(0, L"NbGraphicsListener", L"listener", 0, 0, 0, 1, 1, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(listener_, nullptr);
    TakeLog();
  }
  void TearDown() override {
    UnloadGraphicsResource();
    if (listener_) DestroyWindow(listener_);
    GraphicsTest::TearDown();
  }
  // Returns the number of unload messages posted since the previous call. They wait in the
  // listener's queue until the loop dispatches them to CountingProc, so zeroing the counter first
  // loses none.
  int Broadcasts() {
    g_unloadBroadcasts = 0;
    MSG msg{};
    while (PeekMessageW(&msg, listener_, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    return g_unloadBroadcasts;
  }
  static std::wstring Path(const wchar_t* folder, const wchar_t* name) {
    return std::wstring(folder) + L"\\" + name;
  }
  // A working library: the test bitmap, a 5 x 3 bitmap 20 with one keyed pixel, a 3 x 3 image
  // 21 with a marked corner, and both forms of 22.
  static std::vector<plat::ResourceItem> GoodItems() {
    std::vector<COLORREF> bitmap(15, kBlue);
    bitmap[0] = kRed;
    std::vector<Bgra> image(9, Bgra{0, 255, 0, 255});
    image[2] = Bgra{0, 0, 255, 255};  // red, top right
    // IDB_TEST is the entry that makes a library acceptable; without it the file is loaded and
    // freed again. Id 22 exists as a 7 x 4 image and a 9 x 9 bitmap, so the reported size tells
    // which form was chosen.
    return {Item(nullptr, IDB_TEST, Bmp(2, 2, std::vector<COLORREF>(4, kBlue))),
            Item(nullptr, 20, Bmp(5, 3, bitmap)),
            Item("TARGA", 21, Tga(3, 3, 32, 0x10, image)),
            Item("TARGA", 22, Tga(7, 4, 32, 0x10, std::vector<Bgra>(28, Bgra{1, 1, 1, 255}))),
            Item(nullptr, 22, Bmp(9, 9, std::vector<COLORREF>(81, kBlue))),
            Item(nullptr, 23, Bmp(6, 2, std::vector<COLORREF>(12, kBlue)))};
  }
  HWND listener_ = nullptr;
};

TEST_F(ResourceLibraryTest, NeitherFileGivesNullAfterThreeTriesAndTriesAgainLater) {
  // The second round must log the full three tries again, which shows that a failure is not
  // remembered.
  for (int call = 0; call < 2; ++call) {
    EXPECT_EQ(GetGraphicsResource(), nullptr);
    const std::vector<std::string> log = TakeLog();
    EXPECT_EQ(Count(log, "Get Graphics Resource - failed to load suitable resource file"), 3);
    EXPECT_EQ(Count(log, "Get Graphics Resource - unable to gain access to graphics resource"), 1);
    EXPECT_EQ(Broadcasts(), 0);
  }
}

TEST_F(ResourceLibraryTest, LibraryWithoutTheTestBitmapIsFreedAfterEachTry) {
  WriteLibrary(Path(g_paths.InstallPath, L"NBResQVGA.dll"),
               {Item("TARGA", 21, Tga(1, 1, 32, 0, {{1, 2, 3, 4}}))});
  EXPECT_EQ(GetGraphicsResource(), nullptr);
  EXPECT_EQ(g_hGraphicsResource, nullptr);
  const std::vector<std::string> log = TakeLog();
  // The file itself loads, so no load failure is logged. The missing test bitmap is noticed
  // afterwards, and the three tries give three frees and three broadcasts.
  EXPECT_EQ(Count(log, "Get Graphics Resource - failed to load suitable resource file"), 0);
  EXPECT_EQ(Count(log, "Signal_Unload_DLL_Resources"), 3);
  EXPECT_EQ(Count(log, "Get Graphics Resource - unable to gain access to graphics resource"), 1);
  EXPECT_EQ(Broadcasts(), 3);
}

TEST_F(ResourceLibraryTest, MainMemoryFolderFirstThenInstallFolder) {
  WriteLibrary(Path(g_paths.InstallPath, L"NBResQVGA.dll"), GoodItems());
  HMODULE fromInstall = GetGraphicsResource();
  ASSERT_NE(fromInstall, nullptr);
  EXPECT_EQ(GetGraphicsResource(), fromInstall);  // kept
  // While a handle is kept no folder is searched, so the main memory copy written below would go
  // unnoticed without this unload.
  UnloadGraphicsResource();
  EXPECT_EQ(g_hGraphicsResource, nullptr);

  std::vector<plat::ResourceItem> items = GoodItems();
  // Id 99 is in the main memory copy alone. Both folders hold a library by then, so finding its
  // size proves which one was loaded.
  items.push_back(Item(nullptr, 99, Bmp(1, 1, {kBlue})));
  WriteLibrary(Path(kMainMemory, L"NBResQVGA.dll"), items);
  ASSERT_NE(GetGraphicsResource(), nullptr);
  int w = 0, h = 0;
  EXPECT_TRUE(GetResourceImageSize(99, &w, &h));
  EXPECT_EQ(Count(TakeLog(), "Get Graphics Resource - unable to gain access to graphics resource"), 0);
}

TEST_F(ResourceLibraryTest, DamagedLibraryFailsItsLoadAndTheNextFolderIsTried) {
  WriteDeviceFile(Path(kMainMemory, L"NBResQVGA.dll"), std::vector<std::uint8_t>(200, 0x4D));
  EXPECT_EQ(GetGraphicsResource(), nullptr);
  // Three lines for three tries: a try that finds a damaged file in one folder and nothing in the
  // other is logged once, not once per folder.
  EXPECT_EQ(Count(TakeLog(), "Get Graphics Resource - failed to load suitable resource file"), 3);
  WriteLibrary(Path(g_paths.InstallPath, L"NBResQVGA.dll"), GoodItems());
  EXPECT_NE(GetGraphicsResource(), nullptr);
}

TEST_F(ResourceLibraryTest, HighResolutionScreensUseTheVgaLibrary) {
  WriteLibrary(Path(g_paths.InstallPath, L"NBResQVGA.dll"), GoodItems());
  gfxtest::SetDpi(192);
  // The QVGA library is present and good, yet at this resolution it does not serve as a fallback.
  EXPECT_EQ(GetGraphicsResource(), nullptr);
  WriteLibrary(Path(g_paths.InstallPath, L"NBResVGA.dll"), GoodItems());
  EXPECT_NE(GetGraphicsResource(), nullptr);
}

TEST_F(ResourceLibraryTest, BitmapsDrawWithTheirKeyAtTheCornerOrCentred) {
  WriteLibrary(Path(g_paths.InstallPath, L"NBResQVGA.dll"), GoodItems());
  Canvas canvas(20, 20, kGrey);
  ASSERT_TRUE(DrawResourceBitmap(canvas.dc(), 10, 10, 20, false, kRed));
  // 5 x 3 centred on (10, 10): halves rounded toward zero give the corner (8, 9).
  EXPECT_EQ(canvas.At(8, 9), kGrey);  // the keyed pixel
  EXPECT_EQ(canvas.At(9, 9), kBlue);
  // From the corner (8, 9) the bitmap covers x 8 to 12 and y 9 to 11, so this is its last pixel
  // and the next two checks lie just outside.
  EXPECT_EQ(canvas.At(12, 11), kBlue);
  EXPECT_EQ(canvas.At(13, 11), kGrey);
  EXPECT_EQ(canvas.At(8, 12), kGrey);
  canvas.Fill(kGrey);
  ASSERT_TRUE(DrawResourceBitmap(canvas.dc(), 1, 2, 20, true, kRed));
  EXPECT_EQ(canvas.At(1, 2), kGrey);
  EXPECT_EQ(canvas.At(2, 2), kBlue);
  // With the corner at (1, 2), the last pixel is (1 + 4, 2 + 2).
  EXPECT_EQ(canvas.At(5, 4), kBlue);
  EXPECT_FALSE(DrawResourceBitmap(canvas.dc(), 1, 2, 77, true, kRed));
}

TEST_F(ResourceLibraryTest, ImagesTurnOnlyForPositiveSteps) {
  WriteLibrary(Path(g_paths.InstallPath, L"NBResQVGA.dll"), GoodItems());
  struct Case {
    int steps;
    COLORREF topRight, bottomRight;
  };
  // Unturned, the red corner and the last row stay; a quarter turn brings the green top-left
  // corner to the top right and clears the bottom row.
  for (const Case& c :
       {Case{0, kRed, RGB(0, 255, 0)}, Case{-3, kRed, RGB(0, 255, 0)}, Case{15, RGB(0, 255, 0), kGrey}}) {
    SCOPED_TRACE(c.steps);
    Canvas canvas(10, 10, kGrey);
    // The corner form puts the 3 x 3 image on pixels 1 to 3 both ways, so (3, 1) and (3, 3) are
    // its right-hand corners.
    ASSERT_TRUE(DrawResourceImage(canvas.dc(), 1, 1, 21, true, c.steps));
    EXPECT_EQ(canvas.At(3, 1), c.topRight);
    EXPECT_EQ(canvas.At(3, 3), c.bottomRight);
  }
  Canvas canvas(10, 10, kGrey);
  ASSERT_TRUE(DrawResourceImage(canvas.dc(), 5, 5, 21, false));
  EXPECT_EQ(canvas.At(6, 4), kRed);  // 3 x 3 centred on (5, 5): corner (4, 4)
  EXPECT_EQ(canvas.At(3, 4), kGrey);
  EXPECT_FALSE(DrawResourceImage(canvas.dc(), 5, 5, 20, false));  // a bitmap is not an image
}

TEST_F(ResourceLibraryTest, SizesPreferTheImage) {
  WriteLibrary(Path(g_paths.InstallPath, L"NBResQVGA.dll"), GoodItems());
  struct Case {
    int id;
    bool found;
    int width, height;
  };
  for (const Case& c : {Case{22, true, 7, 4}, Case{23, true, 6, 2}, Case{21, true, 3, 3},
                        Case{0, false, -1, -1}, Case{-4, false, -1, -1}, Case{77, false, -1, -1}}) {
    SCOPED_TRACE(c.id);
    // The -1 start values show that a failed lookup leaves the caller's variables untouched.
    int w = -1, h = -1;
    EXPECT_EQ(GetResourceImageSize(c.id, &w, &h), c.found);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
  }
}

TEST_F(ResourceLibraryTest, WithoutALibraryEveryDrawFails) {
  Canvas canvas(4, 4);
  EXPECT_FALSE(DrawResourceBitmap(canvas.dc(), 0, 0, 20, true, kRed));
  EXPECT_FALSE(DrawResourceImage(canvas.dc(), 0, 0, 21, true));
  int w = 0, h = 0;
  EXPECT_FALSE(GetResourceImageSize(21, &w, &h));
}

}  // namespace
