// One installed icon set in use: its folder, file type and icon size, taken from the registry
// (Icons, Icons\Sizes, Icons\TGA), drawn from an icon library (a data-only container found in
// the folder) or from loose image files, and kept alive by a periodic check that reverts a
// stand-by set to the configured one.
//
// Four global instances, one per size class; GetIconSet (icon_set_options.h) hands them out.
// The UI thread draws and checks; the data worker re-selects the sets when the options change.
// Every operation that loads, tests, unloads or draws from the library holds the set's own
// re-entrant lock (DisplayIcon for the whole draw). The lock is taken before
// g_ResourceImageLock, never while holding it.
#pragma once

#include "core/shared_string.h"
#include "graphics/icon_picture_cache.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/critical_section.h"
#include "platform/types.h"

class CMeasurement;

// Set types: the file type of loose icons (and of a library's test icon).
enum IconSetType { kIconTypePngResource = 0, kIconTypeBmp = 1, kIconTypeTga = 2, kIconTypePng = 3 };

// Library resource ids: weather icon n is kIconResourceBase + n, moon phase i kMoonResourceBase + i.
constexpr int kIconResourceBase = 1000;
constexpr int kMoonResourceBase = 1100;
// The test icon: weather icon 1.
constexpr int kTestIconNumber = 1;
// Longest path FindIconFile writes, terminator included.
constexpr int kIconPathChars = 1024;
// Milliseconds between two library searches, and between two attempts to revert a stand-by set.
constexpr DWORD kIconSetCheckIntervalMs = 15000;

class CSelectedIconAttributes {
 public:
  CSelectedIconAttributes();
  ~CSelectedIconAttributes();
  CSelectedIconAttributes(const CSelectedIconAttributes&) = delete;
  CSelectedIconAttributes& operator=(const CSelectedIconAttributes&) = delete;

  // Selects the named set from the registry; installMode (the built-in fallback sets) skips the
  // library and file search and asks the updater to install a set that is not registered.
  // Returns loaded.
  bool Select(const wchar_t* name, bool installMode = false);
  // Back to empty: no folder, type 3, size 1, no flags, library unloaded and forgotten.
  void Reset();
  // The set's three registry values; a type value goes into this set's type. True when any of
  // the three exists.
  bool ReadIconSetRegistry(const wchar_t* name, CSharedString* outFolder, int* outSize);
  bool LoadDll(const wchar_t* path);
  // forgetPath also empties the library path.
  void UnloadDll(bool forgetPath);
  // With a library loaded: its test icon decides the type and size. False unloads it (keeping
  // the path).
  bool TestResourceFile();
  // Whether the set has a working library: searched for in the folder once per reset, loaded and
  // tested, with one retry after asking every program to free its graphics resources.
  bool FindLoadAndTestResourceFile();
  // The periodic health check of the main window's paint.
  bool CheckIconSet();
  // The first existing file of `name` in the set's folder, then in the default folder, with the
  // "_vga" form first on a high-resolution screen; writes its path (kIconPathChars) and returns
  // the icon size it stands for, 0 when there is none.
  int FindIconFile(const wchar_t* name, bool highResolution, wchar_t* outPath);

  // Draws the weather icon of `code` (day or night) or, with isWeather false, the moon icon of
  // moonDate (null: today), centred on (x, y); with drawWind, a direction 0..15 and a speed, the
  // wind arrow over it. True when an icon was drawn. Pictures are decoded once and kept in
  // `pictures` until the set is reset or its library unloaded.
  bool DisplayIcon(HDC hdc, int x, int y, int code, bool day, bool isWeather, const SYSTEMTIME* moonDate,
                   bool drawWind, int windDirection, const CMeasurement* windSpeed);
  // The same placed in the rectangle by GetAlignedCentre with the alignment flags
  // (image_file_drawing.h); a file icon counts as a square of the set's size.
  bool DisplayIcon(HDC hdc, int left, int top, int right, int bottom, int alignment, int code, bool day,
                   bool isWeather, const SYSTEMTIME* moonDate, bool drawWind, int windDirection,
                   const CMeasurement* windSpeed);

  bool IsLoaded() const { return loaded; }
  bool IsTemporary() const { return temporary; }
  bool IsLooseFiles() const { return looseFiles; }
  bool HasLibrary() const { return library != nullptr; }
  int GetSize() const { return size; }
  int GetType() const { return type; }
  // The set's folder (empty when none); valid until the set changes.
  const wchar_t* GetFolder() const { return folder.GetBuffer(); }

  CSharedString folder;
  int type = kIconTypePng;
  int size = 1;
  bool loaded = false;
  DWORD librarySearchTick = 0;
  CSharedString libraryPath;
  HMODULE library = nullptr;
  bool looseFiles = false;
  bool temporary = false;
  DWORD revertTick = 0;
  mutable CRITICAL_SECTION lock;
  bool librarySearched = false;
  // Decoded icons and arrows of the library or files in use; cleared with them.
  CIconPictureCache pictures;
};

extern CSelectedIconAttributes g_iconSetSmall;    // class 0; also the graph icons
extern CSelectedIconAttributes g_iconSetNormal;   // class 1, the default class
extern CSelectedIconAttributes g_iconSetLarge;    // class 2
extern CSelectedIconAttributes g_iconSetLargest;  // class 3

// Minutes between two installation requests, and the pause after one before the registry is
// read again.
constexpr int kIconInstallIntervalMinutes = 1;
constexpr DWORD kIconInstallPauseMs = 1000;
// The built-in size range of a set's icons; a registered size outside it counts as its limit.
constexpr int kMaxIconSize = 1024;

// For tests: forgets the time of the last installation request, so the next one is not throttled.
void ResetIconInstallThrottleForTest();
// For tests: the pause after an installation request (kIconInstallPauseMs by default).
void SetIconInstallPauseForTest(DWORD milliseconds);
