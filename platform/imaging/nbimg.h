// The image library `nbimg`: a picture object that the map code loads, turns, cuts, scales and
// blits. Pixels are kept as 0xAARRGGBB (straight alpha), rows from the top; a picture created
// at 24 bits is opaque.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/types.h"

// Image type codes (what DecodeImageFormatType gives and Load takes).
#define NBIMG_FORMAT_UNKNOWN 0u
#define NBIMG_FORMAT_BMP 1u
#define NBIMG_FORMAT_GIF 2u
#define NBIMG_FORMAT_JPG 3u
#define NBIMG_FORMAT_PNG 4u

namespace plat {
struct DecodedImage;
}

class CxImage {
 public:
  // An empty picture; imageType is only recorded.
  explicit CxImage(DWORD imageType = NBIMG_FORMAT_UNKNOWN);
  CxImage(const CxImage& other);
  CxImage& operator=(const CxImage& other);
  ~CxImage();

  // Type code of a file name's extension ("x.jpg", "X.JPEG", ".png", "gif", "bmp"); unknown 0.
  static DWORD DecodeImageFormatType(const wchar_t* fileNameOrExtension);

  // Decodes a device-path file. The format is recognised from the content (imageType is a hint
  // only, so a misnamed file still loads). False leaves the picture empty.
  bool Load(const wchar_t* fileName, DWORD imageType = NBIMG_FORMAT_UNKNOWN);
  // Decodes a resource found with FindResourceW in a resource library.
  bool LoadResource(HRSRC resource, DWORD imageType = NBIMG_FORMAT_UNKNOWN, HMODULE module = nullptr);
  // Decodes bytes in memory.
  bool Decode(const BYTE* data, DWORD size, DWORD imageType = NBIMG_FORMAT_UNKNOWN);

  // A new picture of width x height at 24 (opaque black) or 32 bits (transparent black).
  bool Create(DWORD width, DWORD height, DWORD bitsPerPixel = 24, DWORD imageType = NBIMG_FORMAT_UNKNOWN);
  // This picture becomes a copy of `source` (an empty source empties it).
  bool Copy(const CxImage& source);
  // Frees the pixels; the object stays usable.
  bool Destroy();
  // Every pixel's bytes set to `value` (0: black; transparent in a 32-bit picture).
  void Clear(BYTE value = 0);

  // Turned by `degrees` about its centre, clockwise on screen for positive angles. Multiples of
  // 90 are exact and swap the sides for 90 and 270; other angles enlarge the picture to hold all
  // of it, the new corners transparent (32 bits) or black (24 bits).
  bool Rotate(double degrees);
  // Scaled to exactly width x height (bilinear when enlarging, area average when reducing).
  bool Resample(long width, long height);
  // Cut to the pixel rectangle (right and bottom exclusive), clamped to the picture; false when
  // nothing of the picture remains. With `out`, the cut goes there and this picture is kept.
  bool Crop(long left, long top, long right, long bottom, CxImage* out = nullptr);
  bool Crop(const RECT& rect, CxImage* out = nullptr);
  // Fills the 4-connected region around (x, y) whose colour lies within `tolerance` (each channel)
  // of the colour at (x, y); the filled pixels become `color` (COLORREF) with full alpha.
  bool FloodFill(long x, long y, COLORREF color, BYTE tolerance = 0);

  // Drawn unscaled with its top-left corner at (x, y) (logical coordinates), blended with its
  // alpha when it has one. Returns nonzero when something was drawn.
  long Blt(HDC hdc, long x = 0, long y = 0);
  // Drawn scaled into the rectangle.
  long Draw(HDC hdc, const RECT& rect);

  bool IsValid() const { return !m_pixels.empty(); }
  DWORD GetWidth() const { return static_cast<DWORD>(m_width); }
  DWORD GetHeight() const { return static_cast<DWORD>(m_height); }
  DWORD GetBpp() const { return m_bpp; }
  DWORD GetType() const { return m_type; }
  // Frames in the source file (GIF animations); 1 after Create.
  long GetNumFrames() const { return m_frames; }
  bool HasAlpha() const { return m_bpp == 32; }

  // (x, y) from the top-left; outside: 0.
  COLORREF GetPixelColor(long x, long y) const;
  BYTE GetPixelAlpha(long x, long y) const;
  void SetPixelColor(long x, long y, COLORREF color, BYTE alpha = 255);
  // width x height pixels 0xAARRGGBB; null when empty.
  const std::uint32_t* GetBits() const { return m_pixels.empty() ? nullptr : m_pixels.data(); }
  // A new 32-bit bitmap of the picture (null when empty); the caller deletes it.
  HBITMAP MakeBitmap() const;

 private:
  bool TakeDecoded(const BYTE* data, std::size_t size, DWORD imageType);
  void Adopt(plat::DecodedImage& picture, int frames);
  void RotateRightAngle(int quarterTurns);

  std::vector<std::uint32_t> m_pixels;
  int m_width = 0;
  int m_height = 0;
  DWORD m_bpp = 0;
  DWORD m_type = NBIMG_FORMAT_UNKNOWN;
  long m_frames = 1;
};
