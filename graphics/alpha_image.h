// An image kept as four byte planes (red, green, blue, alpha; width x height bytes each, rows
// from the top), loaded from TGA data by our own reader or from other image files and "PNG"
// resources through the Imaging API, blended over a DC and turned in 6-degree steps.
//
// A value object owned by its user; not shared between threads. Loads that go through the
// Imaging API use g_imagingFactory (imaging_factory.h).
#pragma once

#include <memory>

#include "platform/gdi/gdi.h"
#include "platform/imaging/imaging.h"
#include "platform/types.h"

class CResourceData;
class TMyHdc;

// cos(n x 6 degrees) from a table for n = 0..59; any other n is computed.
double CosSixDegreeSteps(int n);

class CAlphaImage {
 public:
  // How the pixels came in.
  enum Kind { kEmpty = 0, kPngResource = 0, kTga = 2, kImagingFile = 3 };

  CAlphaImage() = default;
  ~CAlphaImage() { Clear(); }
  CAlphaImage(const CAlphaImage&) = delete;
  CAlphaImage& operator=(const CAlphaImage&) = delete;

  // ".tga" (any case) goes to our own reader, anything else to the Imaging API (kind 3).
  HRESULT LoadFromFile(const wchar_t* path);
  // A "PNG" resource first (through the Imaging API), else a "TARGA" resource.
  HRESULT LoadFromResource(HMODULE module, int resourceId);
  HRESULT ReadTgaFile(const wchar_t* path);
  HRESULT ReadTgaResource(const CResourceData& resource);
  // E_INVALIDARG without data, size or factory.
  HRESULT ReadPngResource(const void* data, DWORD size);
  HRESULT FromIImage(IImage* image);
  void Clear();

  // Blends the image with its alpha over (x, y) of the DC. False without an alpha plane or when
  // the destination cannot be captured.
  bool DrawAlpha(HDC hdc, int x, int y) const;
  // Turns the picture clockwise by steps x 6 degrees about (width / 2, width / 2), keeping its
  // size. False (image unchanged) when memory runs out.
  bool Rotate(int steps);
  BYTE SampleBilinear(int x0, int x1, double fx, int y0, int y1, double fy, const BYTE* plane) const;

  // Draws a whole image file through the Imaging API into (x, y, x + width, y + height); the
  // image is not kept.
  HRESULT DrawImageFile(const wchar_t* path, HDC hdc, int x, int y);
  // A new memory DC of the file image's size holding the image at (0, 0); null on failure.
  std::unique_ptr<TMyHdc> LoadImageFileToHdc(HDC reference, const wchar_t* path);

  bool IsEmpty() const { return !alpha; }

  std::unique_ptr<BYTE[]> red;
  std::unique_ptr<BYTE[]> green;
  std::unique_ptr<BYTE[]> blue;
  std::unique_ptr<BYTE[]> alpha;
  int height = 0;
  int width = 0;
  int kind = kEmpty;
  int frames = 1;

 private:
  // Planes for width x height pixels; false (image cleared) when the size is refused or memory
  // runs out.
  bool AllocatePlanes(int newWidth, int newHeight);
  HRESULT ReadTga(const BYTE* data, size_t size);
};
