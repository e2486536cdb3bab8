/*
 * Owns one DIB section whose pixels GDI and direct byte access share. Create drops the old bitmap
 * before building a new one, CaptureFrom calls it and copies part of a DC in, and BltTo copies the
 * pixels out. A failed Create leaves no bitmap and zero sizes, so BltTo then returns FALSE.
 */
#include "graphics/dib24.h"

#include <cstdint>

#include "platform/win/winuser.h"

CDib24::~CDib24() {
  if (bitmap != nullptr) DeleteObject(bitmap);
}

bool CDib24::Create(int newWidth, int newHeight) {
  if (bitmap != nullptr) DeleteObject(bitmap);
  bitmap = nullptr;
  bits = nullptr;
  width = height = rowLength = 0;
  if (newWidth < 1 || newHeight < 1) return false;
  // Width 5 gives rows of 8 pixels, 24 bytes. That is a multiple of 4 bytes, so GDI adds no
  // padding and Pixel can step by rowLength x 3.
  const int row = (newWidth + 3) & ~3;
  if (static_cast<std::int64_t>(row) * newHeight * 3 > 0x7FFFFFFF) return false;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = row;
  // The negative height makes row 0 the top one.
  info.bmiHeader.biHeight = -newHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biSizeImage = static_cast<DWORD>(row) * static_cast<DWORD>(newHeight) * 3;
  HDC screen = GetDC(nullptr);
  void* pixels = nullptr;
  bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (bitmap == nullptr || pixels == nullptr) {
    if (bitmap != nullptr) DeleteObject(bitmap);
    bitmap = nullptr;
    return false;
  }
  bits = static_cast<BYTE*>(pixels);
  rowLength = row;
  width = newWidth;
  height = newHeight;
  return true;
}

bool CDib24::CaptureFrom(HDC hdc, const RECT& rect) {
  if (!Create(rect.right - rect.left, rect.bottom - rect.top)) return false;
  HDC work = CreateCompatibleDC(hdc);
  if (work == nullptr) return false;
  HGDIOBJ previous = SelectObject(work, bitmap);
  BitBlt(work, 0, 0, width, height, hdc, rect.left, rect.top, SRCCOPY);
  // A bitmap can be selected into only one DC at a time, so it is taken out before the DC goes.
  SelectObject(work, previous);
  DeleteDC(work);
  return true;
}

BOOL CDib24::BltTo(HDC hdc, int x, int y) const {
  if (bitmap == nullptr) return FALSE;
  HDC work = CreateCompatibleDC(hdc);
  if (work == nullptr) return FALSE;
  HGDIOBJ previous = SelectObject(work, bitmap);
  const BOOL done = BitBlt(hdc, x, y, width, height, work, 0, 0, SRCCOPY);
  SelectObject(work, previous);
  DeleteDC(work);
  return done;
}
