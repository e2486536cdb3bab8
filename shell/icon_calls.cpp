/*
 * Supplies the shell's painting with the normal icon set's folder, the status icon and bitmap
 * files, with sizes and file names picked by g_isHighDpi. The status icon comes from the icon
 * folder when its PNG loads there and from built-in resources otherwise. No image is kept here
 * between calls.
 */
#include "shell/icon_calls.h"

#include <cwchar>

#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/nimbrel_options_icons.h"
#include "graphics/alpha_image.h"
#include "graphics/resource_ids.h"
#include "graphics/resource_library.h"
#include "platform/imaging/imaging.h"
#include "platform/sys/wformat.h"

namespace {

constexpr int kNormalSizeClass = 1;
constexpr int kStatusIconPx = 16;
constexpr int kStatusIconPxHighDpi = 32;

}  // namespace

void CheckIconSets() {}

CSharedString NormalIconSetFolder() {
  const CSharedString& name = g_iconOptions.SelectedIcons[kNormalSizeClass];
  if (name.IsEmpty()) return CSharedString();
  return GetIconSetFolder(name);
}

SIZE StatusIconSize() {
  const int size = g_isHighDpi ? kStatusIconPxHighDpi : kStatusIconPx;
  return SIZE{size, size};
}

void DrawStatusIcon(HDC dc, int state, const RECT& rect) {
  if (state == 2) return;
  const int nudge = g_isHighDpi ? 1 : 0;
  // Integer halves: edges 10 and 31 give 10 + 21 / 2 = 20, or 19 on high DPI after the nudge.
  const POINT centre{rect.left + (rect.right - rect.left) / 2 - nudge,
                     rect.top + (rect.bottom - rect.top) / 2 - nudge};
  const wchar_t* name = state == 1 ? L"settings_updating" : L"settings_updated";
  const int id = state == 1 ? IDR_STATUS_UPDATING : IDR_STATUS_UP_TO_DATE;
  const std::wstring file =
      plat::FormatString(L"%s\\default\\%s%s.PNG", g_paths.IconPath, name, g_isHighDpi ? L"_vga" : L"");
  // Each source is tried only when the one before it reports failure, so the icon is not blended
  // twice.
  if (DrawImageFileCentred(file.c_str(), dc, centre)) return;
  if (DrawResourceBitmap(dc, centre.x, centre.y, id, false, NB_BITMAP_KEY_RED)) return;
  DrawResourceImage(dc, centre.x, centre.y, id, false);
}

bool DrawImageFileCentred(const wchar_t* path, HDC dc, POINT centre) {
  // Five characters is the shortest name with a three-letter extension, such as a.PNG.
  if (path == nullptr || std::wcslen(path) < 5) return false;
  CAlphaImage image;
  if (FAILED(image.LoadFromFile(path))) return false;
  return image.DrawAlpha(dc, centre.x - image.width / 2, centre.y - image.height / 2);
}

HBITMAP LoadBitmapFile(const wchar_t* path) { return path != nullptr ? SHLoadDIBitmap(path) : nullptr; }
