/*
 * Holds a memory DC with a bitmap selected into it for drawing off screen. Create drops what was
 * held, makes the DC, then the bitmap, and fills it on request. When GDI refuses either object,
 * the shell is asked to free memory and the call is repeated before the failure is logged. The
 * objects the DC started with are remembered, because they must be selected back before the bitmap
 * is deleted.
 */
#include "graphics/my_hdc.h"

#include <cstdint>
#include <exception>

#include "core/debug_log.h"
#include "platform/sys/system_time.h"
#include "platform/win/shell.h"

namespace {

// What the shell is asked to free before a DC is tried again.
constexpr DWORD kDcMemoryRequest = 80000;

}  // namespace

TMyHdc::TMyHdc(HDC reference, int newWidth, int newHeight, bool fill, COLORREF colour) {
  Create(reference, newWidth, newHeight, fill, colour);
}

bool TMyHdc::Create(HDC reference, int newWidth, int newHeight, bool fill, COLORREF colour) {
  try {
    Release();
    // The order matters: InitialiseBitmap selects into the DC and fails without one.
    if (!InitialiseDC(reference) || !InitialiseBitmap(reference, newWidth, newHeight)) return false;
    if (fill) {
      HBRUSH brush = CreateSolidBrush(colour);
      const RECT all{0, 0, newWidth, newHeight};
      FillRect(hdc, &all, brush);
      DeleteObject(brush);
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TMyHdc::InitialiseDC(HDC reference) {
  try {
    if (hdc != nullptr) DeleteDC(hdc);
    hdc = CreateCompatibleDC(reference);
    if (hdc == nullptr) {
      SHCloseApps(kDcMemoryRequest);
      // The first retry just gives up the time slice; the second, below, waits 20 ms to give
      // applications time to close.
      Sleep(0);
      hdc = CreateCompatibleDC(reference);
    }
    if (hdc == nullptr) {
      SHCloseApps(kDcMemoryRequest);
      Sleep(20);
      hdc = CreateCompatibleDC(reference);
    }
    if (hdc == nullptr) {
      Log(L"TMyHdc - failed to initialise DC - error %d", static_cast<int>(GetLastError()));
      return false;
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// GDI does not delete a bitmap that is still selected into a DC, so the previous one goes back
// first. Restoring the font likewise frees one a caller left selected, so that its owner can
// delete it.
void TMyHdc::UndoBitmap() {
  if (hdc != nullptr) {
    if (initialFont != nullptr && GetCurrentObject(hdc, OBJ_FONT) != initialFont)
      SelectObject(hdc, initialFont);
    if (previousBitmap != nullptr) SelectObject(hdc, previousBitmap);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  bitmap = nullptr;
  previousBitmap = nullptr;
  initialFont = nullptr;
}

bool TMyHdc::InitialiseBitmap(HDC reference, int newWidth, int newHeight) {
  try {
    UndoBitmap();
    if (hdc == nullptr) return false;
    // Made from the reference and not from hdc: a new memory DC holds a monochrome bitmap, and one
    // compatible with it would be monochrome too.
    bitmap = CreateCompatibleBitmap(reference, newWidth, newHeight);
    if (bitmap == nullptr) {
      // Asks for 8 bytes a pixel, computed in 64 bits so that large sizes do not overflow: 800 x
      // 600 gives 3,840,000. A result that is not positive or does not fit a DWORD becomes the
      // largest request.
      const std::int64_t bytes = static_cast<std::int64_t>(newWidth) * newHeight * 8;
      SHCloseApps(bytes > 0 && bytes < 0xFFFFFFFFll ? static_cast<DWORD>(bytes) : 0xFFFFFFFFu);
      Sleep(20);
      bitmap = CreateCompatibleBitmap(reference, newWidth, newHeight);
    }
    if (bitmap == nullptr) {
      Log(L"TMyHdc - failed to initialise bitmap - error %d", static_cast<int>(GetLastError()));
      return false;
    }
    width = newWidth;
    height = newHeight;
    previousBitmap = SelectObject(hdc, bitmap);
    initialFont = GetCurrentObject(hdc, OBJ_FONT);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Returns what DeleteDC gave, so FALSE when no DC was held, as on a second call in a row.
BOOL TMyHdc::Release() {
  BOOL deleted = FALSE;
  if (hdc != nullptr) {
    UndoBitmap();
    deleted = DeleteDC(hdc);
  } else if (bitmap != nullptr) {
    DeleteObject(bitmap);
  }
  hdc = nullptr;
  bitmap = nullptr;
  previousBitmap = nullptr;
  initialFont = nullptr;
  width = height = 0;
  return deleted;
}
