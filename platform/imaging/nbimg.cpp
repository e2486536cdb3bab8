/*
 * Holds a picture as one vector of 0xAARRGGBB pixels and edits it in memory. The loading calls
 * empty the picture first, decode into a temporary and hand the result to Adopt, so a failed load
 * leaves no old pixels behind. Rotate, Resample and Crop build a new vector and swap it in
 * together with the new sides, which keeps the pixel count equal to width x height. A depth of 24
 * or 32 bits changes no storage: it only decides whether alpha is forced to 255 and what fills
 * uncovered corners. Drawing and MakeBitmap pass the finished pixels to the GDI layer.
 */
#include "platform/imaging/nbimg.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <new>
#include <string>

#include "platform/gdi/gdi_internal.h"
#include "platform/imaging/decode_internal.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/pixel_ops.h"
#include "platform/res/res.h"
#include "platform/sys/device_paths.h"

namespace {

using plat::imaging_detail::CheckDimensions;
using plat::imaging_detail::TryResize;

DWORD TypeOf(plat::ImageFormat format) {
  switch (format) {
    case plat::ImageFormat::Bmp:
      return NBIMG_FORMAT_BMP;
    case plat::ImageFormat::Gif:
      return NBIMG_FORMAT_GIF;
    case plat::ImageFormat::Jpeg:
      return NBIMG_FORMAT_JPG;
    case plat::ImageFormat::Png:
      return NBIMG_FORMAT_PNG;
    case plat::ImageFormat::Unknown:
      break;
  }
  return NBIMG_FORMAT_UNKNOWN;
}

// COLORREF keeps red in its lowest byte and the pixels keep blue there, so the channels change
// places: RGB(255, 0, 0) is 0x000000FF and becomes 0xFFFF0000 with alpha 255.
std::uint32_t ToArgb(COLORREF color, BYTE alpha) {
  return (std::uint32_t{alpha} << 24) | (std::uint32_t{GetRValue(color)} << 16) |
         (std::uint32_t{GetGValue(color)} << 8) | GetBValue(color);
}

// Compares all four bytes, alpha included, and the limit itself still matches: with tolerance 10,
// 0xFF and 0xF5 are near, 0xFF and 0xF4 are not.
bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

}  // namespace

CxImage::CxImage(DWORD imageType) : m_type(imageType) {}
CxImage::CxImage(const CxImage& other) = default;
CxImage& CxImage::operator=(const CxImage& other) = default;
CxImage::~CxImage() = default;

DWORD CxImage::DecodeImageFormatType(const wchar_t* name) {
  if (name == nullptr) return NBIMG_FORMAT_UNKNOWN;
  std::wstring ext(name);
  const auto dot = ext.find_last_of(L'.');
  // Without a dot the whole text is taken as the extension, which is how a bare "gif" works.
  // "photo.old.JPG" gives "jpg".
  if (dot != std::wstring::npos) ext = ext.substr(dot + 1);
  for (auto& c : ext) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  if (ext == L"jpg" || ext == L"jpeg" || ext == L"jpe" || ext == L"jfif") return NBIMG_FORMAT_JPG;
  if (ext == L"png") return NBIMG_FORMAT_PNG;
  if (ext == L"gif") return NBIMG_FORMAT_GIF;
  if (ext == L"bmp" || ext == L"dib") return NBIMG_FORMAT_BMP;
  return NBIMG_FORMAT_UNKNOWN;
}

bool CxImage::TakeDecoded(const BYTE* data, std::size_t size, DWORD) {
  // Comes before the checks, so null data empties the picture too.
  Destroy();
  plat::DecodedImage picture;
  int frames = 0;
  if (data == nullptr || plat::DecodeImage({data, size}, &picture, false, &frames) != plat::DecodeResult::Ok)
    return false;
  Adopt(picture, frames);
  return true;
}

// Takes the pixels out of `picture` by a move, so the caller must not use them afterwards. The
// recorded type comes from the decoder, not from the type the caller asked for.
void CxImage::Adopt(plat::DecodedImage& picture, int frames) {
  m_pixels = std::move(picture.argb);
  m_width = picture.width;
  m_height = picture.height;
  m_bpp = picture.hasAlpha ? 32 : 24;
  m_type = TypeOf(picture.format);
  m_frames = frames;
}

bool CxImage::Load(const wchar_t* fileName, DWORD imageType) {
  Destroy();
  std::filesystem::path host;
  if (fileName == nullptr || !plat::ResolveDevicePath(fileName, &host)) return false;
  plat::DecodedImage picture;
  int frames = 0;
  if (plat::DecodeImageFile(host, &picture, false, &frames) != plat::DecodeResult::Ok) return false;
  (void)imageType;  // the content decides; a misnamed file still loads
  Adopt(picture, frames);
  return true;
}

bool CxImage::LoadResource(HRSRC resource, DWORD imageType, HMODULE module) {
  Destroy();
  if (resource == nullptr) return false;
  const DWORD size = SizeofResource(module, resource);
  // The `::` is needed: inside the class the plain name means this method.
  HGLOBAL loaded = ::LoadResource(module, resource);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (data == nullptr || size == 0) return false;
  return TakeDecoded(static_cast<const BYTE*>(data), size, imageType);
}

bool CxImage::Decode(const BYTE* data, DWORD size, DWORD imageType) {
  return TakeDecoded(data, size, imageType);
}

bool CxImage::Create(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD imageType) {
  Destroy();
  if (CheckDimensions(width, height) != plat::DecodeResult::Ok) return false;
  if (!TryResize(m_pixels, static_cast<std::size_t>(width) * height)) return false;
  m_width = static_cast<int>(width);
  m_height = static_cast<int>(height);
  // Any depth other than 32 becomes 24, so a request for 16 bits gives an opaque 24-bit picture.
  m_bpp = bitsPerPixel == 32 ? 32 : 24;
  m_type = imageType;
  m_frames = 1;
  if (m_bpp == 24) std::fill(m_pixels.begin(), m_pixels.end(), 0xFF000000u);
  return true;
}

bool CxImage::Copy(const CxImage& source) {
  // Without this test a failed copy could end in Destroy on the very picture being copied.
  if (&source == this) return true;
  try {
    *this = source;
  } catch (const std::bad_alloc&) {
    // The assignment may stop halfway, with pixels and sides that disagree; emptying the picture
    // restores the match.
    Destroy();
    return false;
  }
  return true;
}

bool CxImage::Destroy() {
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity. The type
  // code is left as it was.
  std::vector<std::uint32_t>().swap(m_pixels);
  m_width = m_height = 0;
  m_bpp = 0;
  m_frames = 1;
  return true;
}

void CxImage::Clear(BYTE value) {
  // The multiplication repeats the byte in all four places: 0x80 gives 0x80808080, which a 24-bit
  // picture stores as 0xFF808080.
  const std::uint32_t v = value * 0x01010101u;
  std::fill(m_pixels.begin(), m_pixels.end(), m_bpp == 32 ? v : (v | 0xFF000000u));
}

// Takes 1, 2 or 3 clockwise quarter turns. The new vector is allocated before any member changes,
// so bad_alloc, which Rotate catches, leaves the picture whole.
void CxImage::RotateRightAngle(int quarterTurns) {
  const int w = m_width, h = m_height;
  std::vector<std::uint32_t> turned(m_pixels.size());
  const bool swap = quarterTurns != 2;
  const int nw = swap ? h : w, nh = swap ? w : h;
  for (int y = 0; y < nh; ++y)
    for (int x = 0; x < nw; ++x) {
      int sx = 0, sy = 0;
      // The loops run over the result and look up the source pixel. For a 3 x 2 picture turned
      // once, the result is 2 x 3 and its top-left pixel comes from x 0, y 1, the old bottom-left.
      if (quarterTurns == 1) {  // clockwise
        sx = y;
        sy = h - 1 - x;
      } else if (quarterTurns == 2) {
        sx = w - 1 - x;
        sy = h - 1 - y;
      } else {
        sx = w - 1 - y;
        sy = x;
      }
      turned[static_cast<std::size_t>(y) * nw + x] = m_pixels[static_cast<std::size_t>(sy) * w + sx];
    }
  m_pixels.swap(turned);
  m_width = nw;
  m_height = nh;
}

bool CxImage::Rotate(double degrees) {
  if (!IsValid() || !std::isfinite(degrees)) return false;
  double turn = std::fmod(degrees, 360.0);
  // fmod keeps the sign, so -90 becomes 270 here and takes three clockwise quarter turns.
  if (turn < 0) turn += 360.0;
  const double quarters = turn / 90.0;
  const double nearest = std::round(quarters);
  if (std::fabs(quarters - nearest) < 1e-9) {
    // An angle just under 360 rounds to 4 quarters; the remainder makes that 0, no turn at all.
    const int q = static_cast<int>(nearest) % 4;
    if (q == 0) return true;
    try {
      RotateRightAngle(q);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
  const double angle = turn * M_PI / 180.0;
  const double c = std::cos(angle), s = std::sin(angle);
  const double w = m_width, h = m_height;
  // The sides of the box around the turned picture: 100 x 50 at 30 degrees needs 111.6 x 93.3, so
  // 112 x 94. The small subtraction keeps rounding noise above a whole number from adding an empty
  // row or column.
  const auto nw = static_cast<long long>(std::ceil(std::fabs(w * c) + std::fabs(h * s) - 1e-6));
  const auto nh = static_cast<long long>(std::ceil(std::fabs(w * s) + std::fabs(h * c) - 1e-6));
  if (CheckDimensions(nw, nh) != plat::DecodeResult::Ok) return false;
  std::vector<std::uint32_t> turned;
  if (!TryResize(turned, static_cast<std::size_t>(nw * nh))) return false;
  const std::uint32_t background = m_bpp == 32 ? 0u : 0xFF000000u;
  // Reads outside the source give the background, so the four-pixel blend below needs no edge
  // cases of its own.
  auto at = [&](int x, int y) -> std::uint32_t {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return background;
    return m_pixels[static_cast<std::size_t>(y) * m_width + x];
  };
  for (long long j = 0; j < nh; ++j)
    for (long long i = 0; i < nw; ++i) {
      // Destination pixel centre back into the source, turned the other way.
      const double dx = i + 0.5 - nw / 2.0, dy = j + 0.5 - nh / 2.0;
      // Pixel centres lie at half positions: 0.5 is added before turning about the centre and
      // taken off again to get a source index. The middle of the result thus lands on w / 2 - 0.5.
      const double sx = dx * c + dy * s + w / 2.0 - 0.5;
      const double sy = -dx * s + dy * c + h / 2.0 - 0.5;
      // Positions less than one pixel outside still touch an edge pixel and are blended with the
      // background; those farther out take it directly. This also bounds the values before the
      // casts to int.
      if (sx <= -1.0 || sy <= -1.0 || sx >= w || sy >= h) {
        turned[static_cast<std::size_t>(j * nw + i)] = background;
        continue;
      }
      const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
      const double fx = sx - x0, fy = sy - y0;
      const std::uint32_t p[4] = {at(x0, y0), at(x0 + 1, y0), at(x0, y0 + 1), at(x0 + 1, y0 + 1)};
      const double wt[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
      double a = 0, r = 0, g = 0, b = 0;
      for (int k = 0; k < 4; ++k) {
        // Colours are weighted by alpha as well as by distance, so transparent neighbours do not
        // darken an edge. Half opaque red and half transparent black gives alpha 128 with red
        // still 255, because ch divides by the summed alpha.
        const double pa = (p[k] >> 24) * wt[k];
        a += pa;
        r += ((p[k] >> 16) & 0xFF) * pa;
        g += ((p[k] >> 8) & 0xFF) * pa;
        b += (p[k] & 0xFF) * pa;
      }
      std::uint32_t out = 0;
      // With no alpha at all there is nothing to divide by, and the pixel stays 0.
      if (a > 0) {
        auto ch = [&](double v) {
          return static_cast<std::uint32_t>(std::clamp(std::lround(v / a), 0L, 255L));
        };
        out = (static_cast<std::uint32_t>(std::clamp(std::lround(a), 0L, 255L)) << 24) | (ch(r) << 16) |
              (ch(g) << 8) | ch(b);
      }
      turned[static_cast<std::size_t>(j * nw + i)] = out;
    }
  m_pixels.swap(turned);
  m_width = static_cast<int>(nw);
  m_height = static_cast<int>(nh);
  return true;
}

bool CxImage::Resample(long width, long height) {
  if (!IsValid() || CheckDimensions(width, height) != plat::DecodeResult::Ok) return false;
  std::vector<std::uint32_t> scaled;
  if (!plat::imaging_detail::ResamplePixels(m_pixels.data(), m_width, m_height, static_cast<int>(width),
                                            static_cast<int>(height), &scaled))
    return false;
  // Sets alpha back to 255 after scaling, so a 24-bit picture stays opaque whatever the resampler
  // returned.
  if (m_bpp == 24)
    for (auto& p : scaled) p |= 0xFF000000u;
  m_pixels.swap(scaled);
  m_width = static_cast<int>(width);
  m_height = static_cast<int>(height);
  return true;
}

bool CxImage::Crop(long left, long top, long right, long bottom, CxImage* out) {
  if (!IsValid()) return false;
  // On a picture 100 wide, left -10 and right 30 become 0 and 30, a cut 30 wide. A rectangle
  // wholly outside collapses to no width or height and is refused below.
  left = std::clamp<long>(left, 0, m_width);
  right = std::clamp<long>(right, 0, m_width);
  top = std::clamp<long>(top, 0, m_height);
  bottom = std::clamp<long>(bottom, 0, m_height);
  if (left >= right || top >= bottom) return false;
  const int w = static_cast<int>(right - left), h = static_cast<int>(bottom - top);
  std::vector<std::uint32_t> cut;
  if (!TryResize(cut, static_cast<std::size_t>(w) * h)) return false;
  for (int y = 0; y < h; ++y)
    std::copy_n(m_pixels.data() + static_cast<std::size_t>(top + y) * m_width + left, w,
                cut.data() + static_cast<std::size_t>(y) * w);
  // The cut is already complete in its own vector, so passing this picture as `out` works like
  // passing null.
  CxImage* target = out ? out : this;
  if (target != this) {
    target->m_bpp = m_bpp;
    target->m_type = m_type;
    target->m_frames = 1;
  }
  target->m_pixels.swap(cut);
  target->m_width = w;
  target->m_height = h;
  return true;
}

bool CxImage::Crop(const RECT& rect, CxImage* out) {
  return Crop(rect.left, rect.top, rect.right, rect.bottom, out);
}

bool CxImage::FloodFill(long x, long y, COLORREF color, BYTE tolerance) {
  if (!IsValid() || x < 0 || y < 0 || x >= m_width || y >= m_height) return false;
  const std::size_t start = static_cast<std::size_t>(y) * m_width + x;
  // Taken before anything is painted. Every pixel is compared with this start colour and not with
  // its neighbour, so a slow gradient cannot carry the fill beyond the tolerance.
  const std::uint32_t target = m_pixels[start];
  const std::uint32_t fill = ToArgb(color, 255);
  std::vector<std::uint8_t> seen;
  std::vector<std::size_t> stack;
  try {
    seen.assign(m_pixels.size(), 0);
    stack.push_back(start);
    // A pixel is marked when pushed, not when painted, so it enters the stack only once, and the
    // fill ends even when the new colour is itself within tolerance.
    seen[start] = 1;
    while (!stack.empty()) {
      const std::size_t i = stack.back();
      stack.pop_back();
      m_pixels[i] = fill;
      // Turns the index back into a position: in a picture 10 wide, 23 is x 3, y 2. The neighbours
      // are then tested by position, so the fill cannot wrap from one row's end to the next row's
      // start.
      const long px = static_cast<long>(i % m_width), py = static_cast<long>(i / m_width);
      const long nx[4] = {px - 1, px + 1, px, px};
      const long ny[4] = {py, py, py - 1, py + 1};
      for (int k = 0; k < 4; ++k) {
        if (nx[k] < 0 || ny[k] < 0 || nx[k] >= m_width || ny[k] >= m_height) continue;
        const std::size_t n = static_cast<std::size_t>(ny[k]) * m_width + nx[k];
        if (seen[n] || !Near(m_pixels[n], target, tolerance)) continue;
        seen[n] = 1;
        stack.push_back(n);
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

long CxImage::Blt(HDC hdc, long x, long y) {
  if (!IsValid()) return 0;
  // The target has the picture's own size, so source and target rectangles match and nothing is
  // scaled.
  const RECT dst{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + m_width),
                 static_cast<LONG>(y + m_height)};
  return plat::DrawArgbToDc(hdc, dst, m_pixels.data(), m_width, m_height, RECT{0, 0, m_width, m_height}) ? 1
                                                                                                         : 0;
}

long CxImage::Draw(HDC hdc, const RECT& rect) {
  if (!IsValid()) return 0;
  return plat::DrawArgbToDc(hdc, rect, m_pixels.data(), m_width, m_height, RECT{0, 0, m_width, m_height}) ? 1
                                                                                                          : 0;
}

COLORREF CxImage::GetPixelColor(long x, long y) const {
  // Outside gives 0, which is also the value for black, so the result alone does not tell the two
  // apart.
  if (!IsValid() || x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
  const std::uint32_t p = m_pixels[static_cast<std::size_t>(y) * m_width + x];
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

BYTE CxImage::GetPixelAlpha(long x, long y) const {
  if (!IsValid() || x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
  return static_cast<BYTE>(m_pixels[static_cast<std::size_t>(y) * m_width + x] >> 24);
}

void CxImage::SetPixelColor(long x, long y, COLORREF color, BYTE alpha) {
  if (!IsValid() || x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  // A 24-bit picture ignores the given alpha and stores 255, which keeps it opaque.
  m_pixels[static_cast<std::size_t>(y) * m_width + x] = ToArgb(color, m_bpp == 32 ? alpha : 255);
}

HBITMAP CxImage::MakeBitmap() const {
  if (!IsValid()) return nullptr;
  return plat::gdi::CreateBitmapFromPixels(m_width, m_height, m_pixels.data());
}
