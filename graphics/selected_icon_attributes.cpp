// Selection of an icon set, its library, its files and its periodic check. Drawing an icon is in
// selected_icon_display.cpp, the installation request through the updater in
// icon_install_request.cpp.
//
// A set goes from empty (construction, Reset) to selected: loaded, with a working library or in
// loose-files mode. A failed library test leaves it selected without either until a file draw
// switches it to loose files or CheckIconSet finds one. A class's set that stands in for a
// configured set that was missing is temporary; CheckIconSet tries every 15 s to go back.
#include "graphics/selected_icon_attributes.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "core/auto_lock.h"
#include "core/connection_state.h"
#include "core/debug_log.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/nimbrel_options_icons.h"
#include "core/registry_access.h"
#include "core/window_messages.h"
#include "graphics/alpha_image.h"
#include "graphics/icon_install_request.h"
#include "graphics/icon_numbers.h"
#include "graphics/icon_registry.h"
#include "graphics/icon_set_options.h"
#include "platform/res/res.h"
#include "platform/sys/files.h"
#include "platform/sys/scoped.h"
#include "platform/sys/system_time.h"
#include "platform/sys/wformat.h"

CSelectedIconAttributes g_iconSetSmall;
CSelectedIconAttributes g_iconSetNormal;
CSelectedIconAttributes g_iconSetLarge;
CSelectedIconAttributes g_iconSetLargest;

namespace {

constexpr DWORD kLibraryRetryPauseMs = 100;

// The options record reaches these sets from its Load on.
struct ConfiguratorAtStartUp {
  ConfiguratorAtStartUp() { InstallIconSetConfigurator(); }
} g_configuratorAtStartUp;

bool IsFile(const std::wstring& path) { return PathExists(path.c_str()); }

// Whether `interval` ms have passed since `since`, or the tick count has wrapped below it.
bool IntervalPassed(DWORD now, DWORD since, DWORD interval) { return now < since || now - since >= interval; }

}  // namespace

CSelectedIconAttributes::CSelectedIconAttributes() { InitializeCriticalSection(&lock); }

CSelectedIconAttributes::~CSelectedIconAttributes() {
  Reset();
  DeleteCriticalSection(&lock);
}

// revertTick is left alone, so the Select inside CheckIconSet does not restart the 15 s wait
// between attempts to go back.
void CSelectedIconAttributes::Reset() {
  CAutoLock guard(lock);
  folder = L"";
  type = kIconTypePng;
  size = 1;
  loaded = false;
  temporary = false;
  UnloadDll(true);
}

// A missing size gives 0, which Select takes as a reason to ask for an installation; a missing
// folder or type leaves outFolder or type as it was. Select resets the set first, so that type
// starts from its default.
bool CSelectedIconAttributes::ReadIconSetRegistry(const wchar_t* name, CSharedString* outFolder,
                                                  int* outSize) {
  bool any = false;
  wchar_t* text = nullptr;
  if (RegReadString(HKEY_CURRENT_USER, NB_ICONS_KEY, name, &text)) {
    if (outFolder != nullptr) *outFolder = text;
    delete[] text;
    any = true;
  }
  DWORD value = 0;
  int registeredSize = 0;
  if (RegReadDword(HKEY_CURRENT_USER, NB_ICON_SIZES_KEY, name, &value)) {
    // Limited while still unsigned, so a huge value cannot turn negative in the cast: 5000 becomes
    // 1024.
    registeredSize = static_cast<int>(std::min<DWORD>(value, kMaxIconSize));
    any = true;
  }
  if (outSize != nullptr) *outSize = registeredSize;
  if (RegReadDword(HKEY_CURRENT_USER, NB_ICON_TYPES_KEY, name, &value)) {
    type = static_cast<int>(std::min<DWORD>(value, 0xFFFF));
    any = true;
  }
  return any;
}

bool CSelectedIconAttributes::LoadDll(const wchar_t* path) {
  CAutoLock guard(lock);
  if (library != nullptr) FreeLibrary(library);
  library = path != nullptr && path[0] != L'\0' ? LoadLibraryW(path) : nullptr;
  return library != nullptr;
}

// Clearing librarySearched and looseFiles is what lets FindLoadAndTestResourceFile try again,
// since either one makes it return false when no library is loaded. The pictures go too, as they
// were decoded from the library or files being given up.
void CSelectedIconAttributes::UnloadDll(bool forgetPath) {
  CAutoLock guard(lock);
  if (library != nullptr) FreeLibrary(library);
  pictures.Clear();
  if (forgetPath) libraryPath = L"";
  library = nullptr;
  librarySearched = false;
  looseFiles = false;
  librarySearchTick = 0;
}

// Tries the test icon as a bitmap, then as an alpha image. Whichever loads sets type and size, so
// a test icon 48 wide makes size 48, whatever the registry said. When neither loads, or loading
// throws, the library is dropped and its path kept for another try.
bool CSelectedIconAttributes::TestResourceFile() {
  CAutoLock guard(lock);
  if (library == nullptr) return false;
  try {
    HBITMAP bitmap = LoadBitmapW(library, MAKEINTRESOURCEW(kIconResourceBase + kTestIconNumber));
    if (bitmap != nullptr) {
      BITMAP info{};
      GetObjectW(bitmap, sizeof info, &info);
      DeleteObject(bitmap);
      type = kIconTypeBmp;
      size = info.bmWidth;
      Log(L"TestResourceFile - loaded %s", libraryPath.GetBuffer());
      return true;
    }
    CAlphaImage image;
    if (image.LoadFromResource(library, kIconResourceBase + kTestIconNumber) == S_OK) {
      type = image.kind;
      size = image.width;
      Log(L"FindLoadAndTestResourceFile - loaded %s", libraryPath.GetBuffer());
      return true;
    }
  } catch (...) {
    Log(L"EXCEPTION in TestResourceFile");
  }
  UnloadDll(false);
  return false;
}

bool CSelectedIconAttributes::FindLoadAndTestResourceFile() {
  if (looseFiles) return false;
  if (library != nullptr) return true;
  if (librarySearched) return false;
  CAutoLock guard(lock);
  // A path kept by UnloadDll(false) is used again without a search. Otherwise only the first match
  // of the pattern counts: if that is a directory, no library is found.
  if (libraryPath.IsEmpty() && !folder.IsEmpty()) {
    const int length = folder.GetLength();
    const bool separator = length > 1 && folder.GetBuffer()[length - 1] != L'\\';
    const std::wstring pattern =
        plat::FormatString(L"%s%s*.dll", folder.GetBuffer(), separator ? L"\\" : L"");
    WIN32_FIND_DATAW found{};
    plat::ScopedFindHandle search(FindFirstFileW(pattern.c_str(), &found));
    if (search && std::wcscmp(found.cFileName, L".") != 0 && std::wcscmp(found.cFileName, L"..") != 0 &&
        (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      libraryPath.Format(L"%s\\%s", folder.GetBuffer(), found.cFileName);
  }
  librarySearched = true;
  if (libraryPath.IsEmpty()) return false;
  if (LoadDll(libraryPath) && TestResourceFile()) return true;
  Signal_Unload_DLL_Resources();
  UnloadDll(false);
  // Gives the programs just asked a moment to free their resources before the second and last try.
  Sleep(kLibraryRetryPauseMs);
  if (LoadDll(libraryPath) && TestResourceFile()) return true;
  UnloadDll(false);
  return false;
}

// Resets the set first, so a failed selection leaves it unloaded rather than on its old icons. A
// registered set then needs a working library or a loose test icon, unless installMode skips both
// checks. The temporary flag is decided last, from the name.
bool CSelectedIconAttributes::Select(const wchar_t* name, bool installMode) {
  if (name == nullptr || name[0] == L'\0') return false;
  CAutoLock guard(lock);
  Reset();
  CSharedString registeredFolder;
  const bool registered = ReadIconSetRegistry(name, &registeredFolder, &size);
  if (registered) {
    folder = registeredFolder;
    loaded = true;
    if (!installMode) {
      librarySearched = false;
      if (!FindLoadAndTestResourceFile()) {
        const std::wstring testIcon = plat::FormatString(L"%s\\1", folder.GetBuffer());
        if (IsFile(testIcon + IconFileExtension(type))) {
          looseFiles = true;
        } else {
          bool found = false;
          // The registered type has no test icon in the folder, so the loose file types are probed
          // in turn. A hit is written to the registry, and the next Select finds the file at its
          // first look.
          for (const int probe : {kIconTypePng, kIconTypeTga, kIconTypeBmp}) {
            if (!IsFile(testIcon + IconFileExtension(probe))) continue;
            type = probe;
            looseFiles = true;
            RegWriteDword(NB_ICON_TYPES_KEY, name, static_cast<DWORD>(probe));
            found = true;
            break;
          }
          if (!found) {
            loaded = false;
            return false;
          }
        }
      }
    }
  }
  // Two cases ask the updater: a registered set whose size is still 0 after the search above, and
  // an unregistered one in installMode. An unregistered set without installMode passes by and
  // gives false.
  if ((loaded && size == 0) || (!registered && installMode)) {
    if (folder.IsEmpty()) folder = g_paths.IconPath;
    RequestIconInstallation(folder);
    Sleep(IconInstallPauseMs());
    // The values are read afresh, since an installation may have changed them during the pause; if
    // the name is still not registered, the set stays empty.
    Reset();
    if (ReadIconSetRegistry(name, &registeredFolder, &size)) {
      folder = registeredFolder;
      FindLoadAndTestResourceFile();
      loaded = true;
    }
  }
  if (loaded) {
    const int sizeClass = GetIconSetClass(this);
    temporary =
        sizeClass >= 0 && std::wcsstr(g_iconOptions.SelectedIcons[sizeClass].GetBuffer(), name) == nullptr;
  }
  return loaded;
}

// True does not prove that icons are there: with neither library nor files, it is also returned
// without a search until 15 s have passed since the last one.
bool CSelectedIconAttributes::CheckIconSet() {
  CAutoLock guard(lock);
  const int sizeClass = GetIconSetClass(this);
  const wchar_t* configured = sizeClass >= 0 ? g_iconOptions.SelectedIcons[sizeClass].GetBuffer() : L"";
  if (temporary && IntervalPassed(GetTickCount(), revertTick, kIconSetCheckIntervalMs)) {
    revertTick = GetTickCount();
    CSelectedIconAttributes scratch;
    if (scratch.Select(configured)) {
      Log(L"Icons were temporary - reverting back to original as they appear to now be available");
      if (Select(configured)) return true;
    }
  }
  if (!looseFiles && library == nullptr &&
      IntervalPassed(GetTickCount(), librarySearchTick, kIconSetCheckIntervalMs)) {
    UnloadDll(true);
    // Set after UnloadDll, which zeroes it; in the other order the 15 s wait would be lost.
    librarySearchTick = GetTickCount();
    if (FindLoadAndTestResourceFile()) return true;
    wchar_t path[kIconPathChars] = L"";
    if (FindIconFile(L"1", g_isHighDpi, path) > 0) {
      looseFiles = true;
      return true;
    }
    if (sizeClass < 0 || !g_iconOptions.AutoConfigure(sizeClass)) return false;
    Log(L"Could not find configured icons - however found some temporary icons");
  }
  return true;
}

int CSelectedIconAttributes::FindIconFile(const wchar_t* name, bool highResolution, wchar_t* outPath) {
  if (outPath == nullptr) return 0;
  outPath[0] = L'\0';
  if (name == nullptr) return 0;
  const wchar_t* ext = IconFileExtension(type);
  const wchar_t* vga = highResolution ? L"_vga" : L"";
  const std::wstring defaultFolder = plat::FormatString(L"%s\\default", g_paths.IconPath);
  struct Candidate {
    const wchar_t* folder;
    const wchar_t* suffix;
    int size;
    bool highResolutionOnly;
  };
  // With high resolution, size 64 and name 1, the order is 1_vga in the set's folder (64), 1 there
  // (32), 1_vga in the default folder (64), 1 there (32), each with the type's extension and then
  // .BMP. Without high resolution the two marked rows are skipped, as they would look for the same
  // files again.
  const Candidate candidates[] = {
      {folder.GetBuffer(), vga, size, false},
      {folder.GetBuffer(), L"", size / 2, true},
      {defaultFolder.c_str(), vga, highResolution ? 64 : 32, false},
      {defaultFolder.c_str(), L"", 32, true},
  };
  for (const Candidate& c : candidates) {
    if ((c.highResolutionOnly && !highResolution) || c.folder[0] == L'\0') continue;
    for (const wchar_t* extension : {ext, L".BMP"}) {
      plat::Format(outPath, kIconPathChars, L"%s\\%s%s%s", c.folder, name, c.suffix, extension);
      if (PathExists(outPath)) return c.size;
    }
  }
  outPath[0] = L'\0';
  return 0;
}
