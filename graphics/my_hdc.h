// A memory DC with its own compatible bitmap. When the platform runs short of memory it asks
// the shell to free some and tries again (a DC three times, a bitmap twice), logging the last
// failure. Owned by whoever creates it; used on one thread.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/types.h"

class TMyHdc {
 public:
  TMyHdc() = default;
  TMyHdc(HDC reference, int width, int height, bool fill = false, COLORREF colour = 0xFFFFFF);
  ~TMyHdc() { Release(); }
  TMyHdc(const TMyHdc&) = delete;
  TMyHdc& operator=(const TMyHdc&) = delete;

  // Release, then a DC and a bitmap of width x height; with fill, the bitmap is filled with the
  // colour. False when either cannot be made.
  bool Create(HDC reference, int width, int height, bool fill = false, COLORREF colour = 0xFFFFFF);
  bool InitialiseDC(HDC reference);
  bool InitialiseBitmap(HDC reference, int width, int height);
  // Restores and deletes what this object made and zeroes it; the result of DeleteDC (FALSE
  // when there was no DC).
  BOOL Release();

  bool IsValid() const { return hdc != nullptr && bitmap != nullptr; }

  HDC hdc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previousBitmap = nullptr;
  HGDIOBJ initialFont = nullptr;
  int width = 0;
  int height = 0;

 private:
  void UndoBitmap();
};
