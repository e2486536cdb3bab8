/*
 * Picks and loads the world map picture through a chain of fallbacks. Loading tries to decode each
 * source in turn and reports which map it ended with, while FirstEarthquakeMapSource walks the
 * same order but only checks that files exist, so a caller can compare source and time without
 * decoding. The two orders must stay in step, or that comparison would name another picture than
 * the one loaded.
 */
#include "views/earthquake_map_picture.h"

#include "core/auto_lock.h"
#include "core/connection_state.h"
#include "core/date_time.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options_icons.h"
#include "core/update_options.h"
#include "graphics/icon_registry.h"
#include "graphics/resource_ids.h"
#include "graphics/resource_library.h"
#include "platform/imaging/nbimg.h"
#include "platform/res/res.h"
#include "platform/sys/system_time.h"
#include "weatherdata/nb_map_image.h"

namespace {

struct PictureNames {
  const wchar_t* vga;
  const wchar_t* plain;
  int resource;
};
// Indexed by stock map number, 0 or 1.
constexpr PictureNames kStockMaps[2] = {
    {L"worldmap_vga.jpg", L"worldmap.jpg", IDR_WORLD_MAP_DAY},
    {L"worldmap2_vga.jpg", L"worldmap2.jpg", IDR_WORLD_MAP_NIGHT},
};
constexpr int kNormalIconClass = 1;

// Sets source only after a successful load, so a failed attempt leaves the caller's name as it
// was.
bool LoadFile(const wchar_t* path, CxImage* picture, CSharedString* source) {
  if (path == nullptr || *path == L'\0') return false;
  if (!picture->Load(path, CxImage::DecodeImageFormatType(path))) return false;
  if (source != nullptr) *source = path;
  return true;
}

CSharedString IconSetPath(const wchar_t* fileName) {
  return GetIconSetFilePath(g_iconOptions.SelectedIcons[kNormalIconClass], fileName);
}

CSharedString DefaultFolderPath(const wchar_t* fileName) {
  CSharedString path;
  path.Format(L"%s\\default\\%s", g_paths.IconPath, fileName);
  return path;
}

// The file is there: its write time.
bool Exists(const CSharedString& path, SYSTEMTIME* written) {
  return !path.IsEmpty() && GetFileLastWriteTime(path, written);
}

bool LoadFromLibrary(int id, CxImage* picture, CSharedString* source) {
  // Held until return, so it covers both fetching the library handle and decoding from it.
  CAutoLock guard(g_ResourceImageLock);
  HMODULE library = GetGraphicsResource();
  if (library == nullptr) return false;
  HRSRC resource = FindResourceW(library, MAKEINTRESOURCEW(id), L"JPEG");
  if (!picture->LoadResource(resource, NBIMG_FORMAT_JPG, library)) return false;
  if (source != nullptr) source->Format(L"#%d", id);
  return true;
}

}  // namespace

bool FindFreshWorldMapFile(CSharedString* fileName) {
  CSharedString name;
  if (!FindWorldMapImageFile(&name, nullptr, nullptr)) return false;
  SYSTEMTIME written{};
  if (!GetFileLastWriteTime(name, &written)) return false;
  SYSTEMTIME now{};
  GetSystemTime(&now);
  const float ageMinutes = MinutesBetween(&now, &written);
  // Written as a negated comparison so that an age that is not a number counts as stale. At a rate
  // of 60 minutes, 59.9 is fresh and 60 is not.
  if (!(ageMinutes < static_cast<float>(g_updateOptions.GetImageUpdateRate()))) return false;
  if (fileName != nullptr) *fileName = name;
  return true;
}

int LoadEarthquakeMapPicture(int choice, bool highResolution, CxImage* picture, CSharedString* source) {
  if (choice == kEarthquakeMapDownloaded) {
    CSharedString downloaded;
    // A fresh file that fails to decode falls through to the stock maps as well.
    if (FindFreshWorldMapFile(&downloaded) && LoadFile(downloaded, picture, source)) return choice;
  }
  // Anything but 1 uses stock map 0, including choice 2 after its download failed. Later returns
  // give this number, not choice, because the calibration must fit the picture.
  const int stock = choice == 1 ? 1 : 0;
  const PictureNames& names = kStockMaps[stock];
  if (highResolution && LoadFile(IconSetPath(names.vga), picture, source)) return stock;
  if (LoadFile(IconSetPath(names.plain), picture, source)) return stock;
  if (highResolution && LoadFile(DefaultFolderPath(names.vga), picture, source)) return stock;
  if (LoadFile(DefaultFolderPath(names.plain), picture, source)) return stock;
  return LoadFromLibrary(names.resource, picture, source) ? stock : -1;
}

CSharedString FirstEarthquakeMapSource(int choice, bool highResolution, SYSTEMTIME* written) {
  *written = SYSTEMTIME{};
  CSharedString path;
  if (choice == kEarthquakeMapDownloaded && FindFreshWorldMapFile(&path) && Exists(path, written))
    return path;
  const PictureNames& names = kStockMaps[choice == 1 ? 1 : 0];
  // An empty path stands for a high-resolution file that isn't wanted; Exists rejects it, which
  // keeps the order of the list fixed.
  const CSharedString candidates[] = {
      highResolution ? IconSetPath(names.vga) : CSharedString(), IconSetPath(names.plain),
      highResolution ? DefaultFolderPath(names.vga) : CSharedString(), DefaultFolderPath(names.plain)};
  for (const CSharedString& candidate : candidates) {
    if (Exists(candidate, written)) return candidate;
  }
  *written = SYSTEMTIME{};
  // The same "#" form that LoadFromLibrary reports, for example "#200" for map 0.
  path.Format(L"#%d", names.resource);
  return path;
}
