// CSelectedIconAttributes::DisplayIcon: one weather or moon icon from the set's library (image
// with alpha, else bitmap with red transparent), else from its files, with the wind arrow over
// it. Both forms share the steps; they differ in where the icon goes and in how a failing
// library is retried.
#include <cwchar>
#include <string>

#include "core/auto_lock.h"
#include "core/debug_log.h"
#include "core/window_messages.h"
#include "graphics/alpha_image.h"
#include "graphics/icon_numbers.h"
#include "graphics/image_file_drawing.h"
#include "graphics/resource_ids.h"
#include "graphics/selected_icon_attributes.h"
#include "graphics/wind_compass.h"
#include "platform/res/res.h"
#include "platform/sys/system_time.h"
#include "weatherdata/measurement.h"
#include "weatherdata/moon_phase.h"

namespace {

constexpr DWORD kLibraryRetryPauseMs = 100;
// Code 39 without its own file: icon 32 with icon 11 over it.
constexpr int kFallbackCode = 39;
constexpr int kFallbackBase = 32;
constexpr int kFallbackOverlay = 11;

// Where an icon of a given size goes: centred on a point, or placed in a box.
struct Placement {
  bool inBox = false;
  RECT box{};
  int alignment = 0;
  POINT point{};

  // Width and height matter only in a box, where the alignment decides the centre; a point is the
  // centre whatever the size.
  POINT Centre(int width, int height) const {
    if (!inBox) return point;
    POINT centre{};
    GetAlignedCentre(box.left, box.top, box.right, box.bottom, width, height, alignment, &centre);
    return centre;
  }
};

SYSTEMTIME MoonDateOrToday(const SYSTEMTIME* moonDate) {
  if (moonDate != nullptr) return *moonDate;
  SYSTEMTIME now{};
  // Today is taken in UTC, which is what GetSystemTime gives.
  GetSystemTime(&now);
  return now;
}

// Paths shorter than this name no image file.
constexpr size_t kShortestPath = 5;

// One try at the library's image of `id`; throws what the drawing throws.
bool DrawLibraryImage(CSelectedIconAttributes& set, HDC hdc, int id, const Placement& place, POINT* centre) {
  HMODULE library = set.library;
  // The # keeps library ids, such as #1001, apart from the file paths that key the same cache.
  const CIconPicture* picture = set.pictures.Get(
      L"#" + std::to_wstring(id),
      [library, id](CAlphaImage* image) { return image->LoadFromResource(library, id) == S_OK; });
  if (picture == nullptr) return false;
  *centre = place.Centre(picture->Width(), picture->Height());
  picture->DrawCentred(hdc, *centre);
  return true;
}

// An icon file centred on the point, decoded once.
bool DrawIconFile(CSelectedIconAttributes& set, const wchar_t* path, HDC hdc, POINT centre) {
  if (path == nullptr || std::wcslen(path) < kShortestPath) return false;
  const std::wstring file = path;
  const CIconPicture* picture = set.pictures.Get(
      file, [&file](CAlphaImage* image) { return image->LoadFromFile(file.c_str()) == S_OK; });
  return picture != nullptr && picture->DrawCentred(hdc, centre);
}

// Loaded again at each draw, unlike the images, which go through the cache. The centre is handed
// back so that the wind arrow can be put over the spot used.
bool DrawLibraryBitmap(HMODULE library, HDC hdc, int id, const Placement& place, POINT* centre) {
  HBITMAP bitmap = LoadBitmapW(library, MAKEINTRESOURCEW(id));
  if (bitmap == nullptr) return false;
  BITMAP info{};
  bool drawn = false;
  if (GetObjectW(bitmap, sizeof info, &info) != 0) {
    *centre = place.Centre(info.bmWidth, info.bmHeight);
    // From centre to top-left corner: a bitmap 64 wide centred on x = 100 starts at 100 - 32 = 68.
    TransparentImage(hdc, centre->x - info.bmWidth / 2, centre->y - info.bmHeight / 2, info.bmWidth,
                     info.bmHeight, bitmap, 0, 0, info.bmWidth, info.bmHeight, NB_BITMAP_KEY_RED);
    drawn = true;
  }
  DeleteObject(bitmap);
  return drawn;
}

// Tries the library's image, then its bitmap, then the files, and stops at the first that draws.
// The set's lock is held throughout, so another thread cannot unload the library or clear the
// cached pictures between the steps.
bool DrawIcon(CSelectedIconAttributes& set, HDC hdc, const Placement& place, int code, bool day,
              bool isWeather, const SYSTEMTIME* moonDate, bool drawWind, int windDirection,
              const CMeasurement* windSpeed) {
  CAutoLock guard(set.lock);
  bool drawn = false;
  POINT centre = place.Centre(set.size, set.size);
  const SYSTEMTIME moon = MoonDateOrToday(moonDate);
  if (!set.looseFiles && set.library != nullptr) {
    // Weather icon 5 is resource 1005, moon phase 3 is resource 1103.
    const int id =
        isWeather ? kIconResourceBase + GetIconNumber(code, day) : kMoonResourceBase + GetMoonIconIndex(moon);
    // Only an exception leads to a second try: a plain failure breaks out and goes on to the
    // bitmap. The loop also ends when the reload leaves no library.
    for (int attempt = 0; attempt < 2 && !drawn && set.library != nullptr; ++attempt) {
      try {
        drawn = DrawLibraryImage(set, hdc, id, place, &centre);
        break;
      } catch (...) {
        Log(L"Exception in CSelectedIconAttributes::DisplayIcon while processing image");
        if (!place.inBox) Signal_Unload_DLL_Resources();
        // Drops the handle, the path and the search flag, so that the call below searches the
        // folder afresh; with the handle still set it would return at once, keeping the library
        // that failed.
        set.UnloadDll(true);
        if (!place.inBox) Sleep(kLibraryRetryPauseMs);
        set.FindLoadAndTestResourceFile();
      }
    }
    if (!drawn && set.library != nullptr) drawn = DrawLibraryBitmap(set.library, hdc, id, place, &centre);
  }
  if (!drawn) {
    try {
      // Worked out again for the set's size, since the library attempt may have moved the centre
      // and a reload may have changed the size.
      centre = place.Centre(set.size, set.size);
      wchar_t path[kIconPathChars] = L"";
      if (isWeather) {
        BuildIconFileName(set.GetFolder(), set.type, code, day, path, kIconPathChars);
      } else {
        GetMoonIconPath(set.GetFolder(), set.type, moon, path, kIconPathChars);
      }
      drawn = DrawIconFile(set, path, hdc, centre);
      if (!drawn && isWeather && code == kFallbackCode) {
        BuildIconFileName(set.GetFolder(), set.type, kFallbackBase, day, path, kIconPathChars);
        if (DrawIconFile(set, path, hdc, centre)) {
          // The base icon decides the result: the overlay may be missing and the draw still
          // counts.
          BuildIconFileName(set.GetFolder(), set.type, kFallbackOverlay, day, path, kIconPathChars);
          DrawIconFile(set, path, hdc, centre);
          drawn = true;
        }
      }
      // Success sends later draws straight to the files. Failure clears the flag, and with no
      // library loaded CheckIconSet can then search again.
      set.looseFiles = drawn;
    } catch (...) {
      Log(L"Exception in CSelectedIconAttributes::DisplayIcon while processing file image");
    }
  }
  // The arrow goes over the centre of the icon just drawn; no icon, a direction of -1 or a null
  // speed means no arrow. If drawing it throws, the icon still counts as drawn.
  if (drawWind && drawn && windDirection != -1 && windSpeed != nullptr) {
    try {
      DrawWindCompass(hdc, &set, centre, false, *windSpeed, windDirection);
    } catch (...) {
      Log(L"Exception in CSelectedIconAttributes::DisplayIcon while processing wind image");
    }
  }
  return drawn;
}

}  // namespace

bool CSelectedIconAttributes::DisplayIcon(HDC hdc, int x, int y, int code, bool day, bool isWeather,
                                          const SYSTEMTIME* moonDate, bool drawWind, int windDirection,
                                          const CMeasurement* windSpeed) {
  Placement place;
  place.point = POINT{x, y};
  return DrawIcon(*this, hdc, place, code, day, isWeather, moonDate, drawWind, windDirection, windSpeed);
}

// Here the size of the library's picture decides its place in the box, and a failing library is
// reloaded without the signal and the pause of the point form.
bool CSelectedIconAttributes::DisplayIcon(HDC hdc, int left, int top, int right, int bottom, int alignment,
                                          int code, bool day, bool isWeather, const SYSTEMTIME* moonDate,
                                          bool drawWind, int windDirection, const CMeasurement* windSpeed) {
  Placement place;
  place.inBox = true;
  place.box = RECT{left, top, right, bottom};
  place.alignment = alignment;
  return DrawIcon(*this, hdc, place, code, day, isWeather, moonDate, drawWind, windDirection, windSpeed);
}
