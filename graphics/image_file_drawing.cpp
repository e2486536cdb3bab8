/*
 * Loads an image file into a local image and blends it into a DC, keeping nothing between calls.
 * Placement works with centres: GetAlignedCentre turns a rectangle and flags into a centre point,
 * and the drawing functions subtract half the image's size to get the corner.
 */
#include "graphics/image_file_drawing.h"

#include <cwchar>

#include "graphics/alpha_image.h"
#include "platform/imaging/imaging.h"

namespace {

// Paths shorter than this name no image file (the shortest is "\a.bmp").
constexpr size_t kShortestPath = 5;

bool IsUsablePath(const wchar_t* path) { return path != nullptr && std::wcslen(path) >= kShortestPath; }

}  // namespace

bool DrawImageFileCentred(const wchar_t* path, HDC hdc, POINT centre) {
  if (!IsUsablePath(path)) return false;
  CAlphaImage image;
  if (image.LoadFromFile(path) != S_OK) return false;
  return image.DrawAlpha(hdc, centre.x - image.width / 2, centre.y - image.height / 2);
}

bool DrawImageFileAt(HDC hdc, int x, int y, const wchar_t* path) {
  if (!IsUsablePath(path)) return false;
  CAlphaImage image;
  if (image.LoadFromFile(path) != S_OK) return false;
  image.DrawAlpha(hdc, x - image.width / 2, y - image.height / 2);
  return true;
}

bool DrawImageFileAligned(const wchar_t* path, HDC hdc, RECT* rect, int alignment, int rotationSteps) {
  if (!IsUsablePath(path) || rect == nullptr) return false;
  CAlphaImage image;
  if (image.LoadFromFile(path) != S_OK) return false;
  // Filled in before the placement, which then works on a rectangle of the image's own size.
  if (rect->left == rect->right) rect->right = rect->left + image.width;
  if (rect->top == rect->bottom) rect->bottom = rect->top + image.height;
  POINT centre{};
  GetAlignedCentre(rect->left, rect->top, rect->right, rect->bottom, image.width, image.height, alignment,
                   &centre);
  // Turned after the placement, so the centre follows from the upright size; the corner is then
  // taken from the size the image has after the turn.
  if (rotationSteps > 0) image.Rotate(rotationSteps);
  return image.DrawAlpha(hdc, centre.x - image.width / 2, centre.y - image.height / 2);
}

void GetAlignedCentre(int left, int top, int right, int bottom, int width, int height, int alignment,
                      POINT* outCentre) {
  if (outCentre == nullptr) return;
  // In a rectangle from 0 to 100 a picture 20 high gets its centre at 90 with kAlignBottom, 50
  // when centred and 10 without flags. Bottom wins over centre when both are set, and a height
  // below 2 ignores the flags.
  if (bottom - top < 2)
    outCentre->y = top + height / 2;
  else if ((alignment & kAlignBottom) != 0)
    outCentre->y = bottom - height / 2;
  else if ((alignment & kAlignCentreVertically) != 0)
    outCentre->y = top + (bottom - top) / 2;
  else
    outCentre->y = top + height / 2;
  if (right - left > 1 && (alignment & kAlignRight) != 0)
    outCentre->x = right - width / 2;
  else if (right - left > 1 && (alignment & kAlignCentreHorizontally) != 0)
    outCentre->x = left + (right - left) / 2;
  else
    outCentre->x = left + width / 2;
}

// A failed load, or a null path, sets *outBitmap to null; a bitmap it held before is not deleted.
bool LoadDIBitmapFile(const wchar_t* path, HBITMAP* outBitmap) {
  if (outBitmap == nullptr) return false;
  *outBitmap = path != nullptr ? SHLoadDIBitmap(path) : nullptr;
  return *outBitmap != nullptr;
}
