// Image files drawn at a point or aligned in a rectangle (optionally turned), a bitmap file
// loaded as a bitmap, and the placement rule the skin objects and the icon sets share.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/types.h"

// Alignment flags of GetAlignedCentre; without flags the picture sits at the top-left corner.
enum ImageAlignment : int {
  kAlignCentreHorizontally = 1,
  kAlignRight = 2,
  kAlignCentreVertically = 4,
  kAlignBottom = 8,
};

// Loads the file (CAlphaImage::LoadFromFile) and blends it centred on the point; the blend's
// result, false for a path of fewer than 5 characters or a file that does not load.
bool DrawImageFileCentred(const wchar_t* path, HDC hdc, POINT centre);
// The same centred at (x, y); true when the file loaded, whatever the blend gave.
bool DrawImageFileAt(HDC hdc, int x, int y, const wchar_t* path);
// Loads the file, turns it by rotationSteps x 6 degrees when above 0 and blends it centred on
// GetAlignedCentre of the rectangle. An empty width or height of the rectangle takes the image's
// (written back). The blend's result; false for a short path or a file that does not load.
bool DrawImageFileAligned(const wchar_t* path, HDC hdc, RECT* rect, int alignment, int rotationSteps);
// The centre of a width x height picture placed in the rectangle by the alignment flags.
void GetAlignedCentre(int left, int top, int right, int bottom, int width, int height, int alignment,
                      POINT* outCentre);
// A .bmp file as a bitmap (SHLoadDIBitmap); true when one was loaded. The caller deletes it.
bool LoadDIBitmapFile(const wchar_t* path, HBITMAP* outBitmap);
