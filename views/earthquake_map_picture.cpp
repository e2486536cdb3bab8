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
constexpr PictureNames kStockMaps[2] = {
    {L"worldmap_vga.jpg", L"worldmap.jpg", IDR_WORLD_MAP_DAY},
    {L"worldmap2_vga.jpg", L"worldmap2.jpg", IDR_WORLD_MAP_NIGHT},
};
constexpr int kNormalIconClass = 1;

bool LoadFile(const wchar_t* path, CxImage* picture, CSharedString* source) {
  if (path == nullptr || *path == L'\0') return false;
  if (!picture->Load(path, CxImage::DecodeImageFormatType(path))) return false;
  if (source != nullptr) *source = path;
  return true;
}

bool LoadFromIconSet(const wchar_t* fileName, CxImage* picture, CSharedString* source) {
  const CSharedString path = GetIconSetFilePath(g_iconOptions.SelectedIcons[kNormalIconClass], fileName);
  return LoadFile(path, picture, source);
}

bool LoadFromDefaultFolder(const wchar_t* fileName, CxImage* picture, CSharedString* source) {
  CSharedString path;
  path.Format(L"%s\\default\\%s", g_paths.IconPath, fileName);
  return LoadFile(path, picture, source);
}

bool LoadFromLibrary(int id, CxImage* picture, CSharedString* source) {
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
  if (!(ageMinutes < static_cast<float>(g_updateOptions.GetImageUpdateRate()))) return false;
  if (fileName != nullptr) *fileName = name;
  return true;
}

int LoadEarthquakeMapPicture(int choice, bool highResolution, CxImage* picture, CSharedString* source) {
  if (choice == kEarthquakeMapDownloaded) {
    CSharedString downloaded;
    if (FindFreshWorldMapFile(&downloaded) && LoadFile(downloaded, picture, source)) return choice;
  }
  const int stock = choice == 1 ? 1 : 0;
  const PictureNames& names = kStockMaps[stock];
  if (highResolution && LoadFromIconSet(names.vga, picture, source)) return stock;
  if (LoadFromIconSet(names.plain, picture, source)) return stock;
  if (highResolution && LoadFromDefaultFolder(names.vga, picture, source)) return stock;
  if (LoadFromDefaultFolder(names.plain, picture, source)) return stock;
  return LoadFromLibrary(names.resource, picture, source) ? stock : -1;
}
