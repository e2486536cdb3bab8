/*
 * Picks, draws and places the update status icon. DrawUpdateStatusIcon gets a file path and a
 * resource id from GetUpdateStatusIcon and tries the file first. It then restores a changed icon
 * size and calls UpdateStatusIconLayout, which derives the rectangles from that size. The three
 * globals are shared without a lock, so all calls belong on one thread.
 */
#include "graphics/update_status_icon.h"

#include <string>

#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "graphics/image_file_drawing.h"
#include "graphics/resource_ids.h"
#include "graphics/resource_library.h"
#include "platform/sys/wformat.h"

SIZE g_statusIconSize{16, 16};
RECT g_statusIconRect{0, 0, 16, 16};
RECT g_statusAreaRect{0, 0, 0, 0};

int DefaultStatusIconSize() { return g_isHighDpi ? 32 : 16; }

void GetUpdateStatusIcon(int state, int* outResourceId, wchar_t* outPath, int capacity) {
  const wchar_t* name = L"settings_updated";
  // Any state other than updating or outdated gets the up-to-date picture.
  int id = IDR_STATUS_UP_TO_DATE;
  if (state == kStatusUpdating) {
    name = L"settings_updating";
    id = IDR_STATUS_UPDATING;
  } else if (state == kStatusOutdated) {
    name = L"settings_outdated";
    id = IDR_STATUS_OUTDATED;
  }
  // Either output may be null; the id is written even when no path is wanted.
  if (outResourceId != nullptr) *outResourceId = id;
  if (outPath == nullptr || capacity <= 0) return;
  const std::wstring folder = plat::FormatString(L"%s\\default", g_paths.IconPath);
  plat::Format(outPath, static_cast<size_t>(capacity), L"%s\\%s%s", folder.c_str(), name,
               g_isHighDpi ? L"_vga.PNG" : L".PNG");
}

void DrawUpdateStatusIcon(HDC hdc, int state, const RECT& rect) {
  // The centre of the rectangle: left 10 and right 43 give 10 + 16 = 26.
  int x = rect.left + (rect.right - rect.left) / 2;
  int y = rect.top + (rect.bottom - rect.top) / 2;
  if (g_isHighDpi) {
    --x;
    --y;
  }
  if (state != kStatusOutdated) {
    wchar_t path[MAX_PATH] = L"";
    int id = 0;
    GetUpdateStatusIcon(state == kStatusUpdating ? kStatusUpdating : kStatusUpToDate, &id, path, MAX_PATH);
    // Each source is tried only when the one before it returned false.
    if (!DrawImageFileAt(hdc, x, y, path) && !DrawResourceBitmap(hdc, x, y, id, false, NB_BITMAP_KEY_RED))
      DrawResourceImage(hdc, x, y, id, false);
  }
  const int size = DefaultStatusIconSize();
  // Runs for the outdated state too, although nothing was drawn. Passing false keeps the icon's
  // left and top.
  if (g_statusIconSize.cx != size || g_statusIconSize.cy != size) {
    g_statusIconSize = SIZE{size, size};
    UpdateStatusIconLayout(false);
  }
}

void UpdateStatusIconLayout(bool reset) {
  const int size = DefaultStatusIconSize();
  // A zero width or height means no usable size, so both return to the default.
  if (g_statusIconSize.cx == 0 || g_statusIconSize.cy == 0) g_statusIconSize = SIZE{size, size};
  if (reset) {
    g_statusIconRect.left = 0;
    g_statusIconRect.top = 0;
  }
  // A negative height shrinks the rectangle to ScaleY(1) each way, whatever the width.
  if (g_statusIconSize.cy < 0) {
    g_statusIconRect.right = g_statusIconRect.left + ScaleY(1);
    g_statusIconRect.bottom = g_statusIconRect.top + ScaleY(1);
  } else {
    g_statusIconRect.right = g_statusIconRect.left + g_statusIconSize.cx;
    g_statusIconRect.bottom = g_statusIconRect.top + g_statusIconSize.cy;
  }
  // Equal top and bottom mark the area as not set up; once filled it is left alone. With size 16
  // and an unscaled ScaleY it becomes 20 wide and 21 high.
  if (g_statusAreaRect.top == g_statusAreaRect.bottom)
    g_statusAreaRect = RECT{0, 0, size + ScaleY(4), size + ScaleY(4) + ScaleY(1)};
}
