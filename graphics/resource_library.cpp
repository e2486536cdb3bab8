/*
 * Keeps one shared handle to the graphics library and draws or measures its pictures. Each draw
 * takes g_ResourceImageLock, then asks GetGraphicsResource for the handle, which loads and tests
 * the library if none is held; the nested lock works because it is re-entrant. Holding the lock
 * until the drawing ends keeps UnloadGraphicsResource on another thread from freeing the module in
 * mid-use. After an unload the next draw loads the library again, and the generation count tells
 * callers that an earlier miss is worth another look.
 */
#include "graphics/resource_library.h"

#include <atomic>
#include <string>

#include "core/auto_lock.h"
#include "core/debug_log.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/window_messages.h"
#include "graphics/alpha_image.h"
#include "graphics/resource_ids.h"
#include "platform/res/res.h"
#include "platform/sys/system_time.h"
#include "platform/sys/wformat.h"

HMODULE g_hGraphicsResource = nullptr;
CRITICAL_SECTION g_ResourceImageLock;

namespace {

constexpr int kLoadTries = 3;
constexpr DWORD kRetryPauseMs = 100;
std::atomic<unsigned> g_resourceGeneration{0};

// Frees the library at exit; defined after the lock so that the lock outlives it.
struct ResourceDllAtExit {
  ~ResourceDllAtExit() { FreeResourceDll(); }
} g_freeResourceDllAtExit;

bool LoadFrom(const wchar_t* folder) {
  const std::wstring path =
      plat::FormatString(g_isHighDpi ? L"%s\\" NB_GRAPHICS_LIBRARY_VGA : L"%s\\" NB_GRAPHICS_LIBRARY_QVGA,
                         folder ? folder : L"");
  // Overwrites the handle without freeing an earlier one, so this may run only while none is held,
  // as GetGraphicsResource makes sure.
  g_hGraphicsResource = LoadLibraryW(path.c_str());
  return g_hGraphicsResource != nullptr;
}

// The library works when its test bitmap loads, measures and draws.
bool TestGraphicsResource() {
  HBITMAP test = LoadBitmapW(g_hGraphicsResource, MAKEINTRESOURCEW(IDB_TEST));
  if (test == nullptr) return false;
  BITMAP info{};
  bool passed = false;
  if (GetObjectW(test, sizeof info, &info) != 0) {
    HDC dc = CreateCompatibleDC(nullptr);
    // Without a DC the drawing cannot be tried, which says nothing about the library, so having
    // loaded and measured the bitmap is enough.
    if (dc == nullptr) {
      passed = true;
    } else {
      passed = TransparentImage(dc, 0, 0, info.bmWidth, info.bmHeight, test, 0, 0, info.bmWidth,
                                info.bmHeight, NB_BITMAP_KEY_RED) != FALSE;
      DeleteDC(dc);
    }
  }
  DeleteObject(test);
  return passed;
}

void FreeLoaded() {
  if (g_hGraphicsResource != nullptr) FreeLibrary(g_hGraphicsResource);
  g_hGraphicsResource = nullptr;
}

// Top-left corner of a picture placed at (x, y) as its corner or its centre.
POINT Placement(int x, int y, int width, int height, bool topLeft) {
  // Halves round down: a picture 33 wide centred on x = 100 starts at 100 - 16 = 84.
  return topLeft ? POINT{x, y} : POINT{x - width / 2, y - height / 2};
}

}  // namespace

bool LoadGraphicsResourceFile() {
  if (LoadFrom(g_paths.InstallMainMemoryPath) || LoadFrom(g_paths.InstallPath)) return true;
  Log(L"Get Graphics Resource - failed to load suitable resource file");
  return false;
}

HMODULE GetGraphicsResource() {
  CAutoLock lock(g_ResourceImageLock);
  if (g_hGraphicsResource != nullptr) return g_hGraphicsResource;
  for (int attempt = 0; attempt < kLoadTries; ++attempt) {
    // A library that cannot be loaded is tried again at once; the unload request and the pause
    // below follow only one that loaded but failed its test.
    if (!LoadGraphicsResourceFile()) continue;
    if (TestGraphicsResource()) break;
    FreeLoaded();
    Signal_Unload_DLL_Resources();
    Sleep(kRetryPauseMs);
  }
  if (g_hGraphicsResource == nullptr)
    Log(L"Get Graphics Resource - unable to gain access to graphics resource");
  return g_hGraphicsResource;
}

void UnloadGraphicsResource() {
  CAutoLock lock(g_ResourceImageLock);
  FreeLoaded();
  // Only this function counts an unload; the FreeLoaded between two tries in GetGraphicsResource
  // leaves the count alone.
  g_resourceGeneration.fetch_add(1);
}

unsigned GraphicsResourceGeneration() { return g_resourceGeneration.load(); }

void FreeResourceDll() { UnloadGraphicsResource(); }

bool DrawResourceBitmap(HDC hdc, int x, int y, int id, bool topLeft, COLORREF transparent) {
  CAutoLock lock(g_ResourceImageLock);
  HMODULE module = GetGraphicsResource();
  if (module == nullptr) return false;
  HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(id));
  if (bitmap == nullptr) return false;
  BITMAP info{};
  if (GetObjectW(bitmap, sizeof info, &info) != 0) {
    const POINT at = Placement(x, y, info.bmWidth, info.bmHeight, topLeft);
    TransparentImage(hdc, at.x, at.y, info.bmWidth, info.bmHeight, bitmap, 0, 0, info.bmWidth, info.bmHeight,
                     transparent);
  }
  DeleteObject(bitmap);
  return true;
}

bool DrawResourceImage(HDC hdc, int x, int y, int id, bool topLeft, int rotationSteps) {
  CAutoLock lock(g_ResourceImageLock);
  HMODULE module = GetGraphicsResource();
  if (module == nullptr) return false;
  CAlphaImage image;
  if (image.LoadFromResource(module, id) != S_OK) return false;
  if (rotationSteps > 0) image.Rotate(rotationSteps);
  // The size is read after the turn, so centring uses whatever size Rotate leaves.
  const POINT at = Placement(x, y, image.width, image.height, topLeft);
  image.DrawAlpha(hdc, at.x, at.y);
  return true;
}

// The outputs are written only on success, and either pointer may be null.
bool GetResourceImageSize(int id, int* width, int* height) {
  if (id < 1) return false;
  CAutoLock lock(g_ResourceImageLock);
  HMODULE module = GetGraphicsResource();
  if (module == nullptr) return false;
  CAlphaImage image;
  if (image.LoadFromResource(module, id) == S_OK) {
    if (width) *width = image.width;
    if (height) *height = image.height;
    return true;
  }
  HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(id));
  if (bitmap == nullptr) return false;
  BITMAP info{};
  const bool measured = GetObjectW(bitmap, sizeof info, &info) != 0;
  DeleteObject(bitmap);
  if (!measured) return false;
  if (width) *width = info.bmWidth;
  if (height) *height = info.bmHeight;
  return true;
}
