/*
 * Loads pictures into four separate byte planes (red, green, blue, alpha), turns them in
 * six-degree steps and blends them into a DC. TGA data goes through the nbtga reader, other
 * formats through the imaging factory, whose bitmap FromIImage splits into planes; both routes get
 * their memory from AllocatePlanes, which enforces the decode limits. Loads other than TGA need
 * g_imagingFactory to exist, and LoadFromResource tries to create it when it is missing. DrawAlpha
 * and Rotate work on the loaded planes and take a null alpha plane to mean no picture. The last
 * two methods bypass the planes: they empty the object and let the imaging layer draw straight
 * into a DC.
 */
#include "graphics/alpha_image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <new>
#include <vector>

#include "graphics/imaging_factory.h"
#include "graphics/my_hdc.h"
#include "graphics/resource_data.h"
#include "graphics/tga_reader.h"
#include "platform/sys/files.h"
#include "platform/sys/wcrt.h"

namespace {

// cos(n x 6 degrees), n = 0..29; exact where the value is (0.5 at 60, 0 at 90 degrees), so that
// the quarter turns are exact.
constexpr double kCosSixDegrees[30] = {
    1.0,
    0.9945218953682733,
    0.9781476007338057,
    0.9510565162951535,
    0.9135454576426009,
    0.8660254037844387,
    0.8090169943749475,
    0.7431448254773942,
    0.6691306063588582,
    0.5877852522924731,
    0.5,
    0.4067366430758002,
    0.30901699437494745,
    0.20791169081775945,
    0.10452846326765346,
    0.0,
    -0.10452846326765355,
    -0.20791169081775934,
    -0.30901699437494734,
    -0.40673664307580026,
    -0.5,
    -0.587785252292473,
    -0.6691306063588582,
    -0.743144825477394,
    -0.8090169943749473,
    -0.8660254037844387,
    -0.9135454576426008,
    -0.9510565162951535,
    -0.9781476007338057,
    -0.9945218953682733,
};

bool EndsWithTga(const wchar_t* path) {
  const size_t n = std::wcslen(path);
  // The length test must come first: with fewer than four characters, path + n - 4 would point
  // before the string.
  return n >= 4 && plat::EqualsNoCase(std::wstring_view(path + n - 4, 4), L".tga");
}

// The whole file, at most the imaging layer's file limit; false when it cannot be opened.
bool ReadWholeFile(const wchar_t* path, std::vector<BYTE>* out) {
  FILE* file = _wfopen(path, L"rb");
  if (file == nullptr) return false;
  const size_t limit = plat::GetDecodeLimits().maxFileBytes;
  BYTE chunk[65536];
  size_t got = 0;
  // A file over the limit is cut, not refused: with a limit of 100000 bytes, the first chunk gives
  // 65536 and the second is clipped to 34464. A read error ends the loop just as the end of the
  // file does, and an empty file leaves the vector empty with a true result.
  while (out->size() < limit && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
    out->insert(out->end(), chunk, chunk + std::min(got, limit - out->size()));
  std::fclose(file);
  return true;
}

// Gives null instead of throwing when memory runs out, so that AllocatePlanes and Rotate can
// report failure. The bytes are not initialised.
BYTE* NewPlane(size_t bytes) { return new (std::nothrow) BYTE[bytes == 0 ? 1 : bytes]; }

}  // namespace

double CosSixDegreeSteps(int n) {
  if (n >= 0 && n < 30) return kCosSixDegrees[n];
  // Half a turn further on the cosine changes sign, so 30 entries serve all 60 steps: n = 40 (240
  // degrees) gives -kCosSixDegrees[10] = -0.5. Values outside 0..59 are computed instead and lose
  // the table's exactness.
  if (n >= 30 && n < 60) return -kCosSixDegrees[n - 30];
  return std::cos(n * M_PI / 30.0);
}

void CAlphaImage::Clear() {
  red.reset();
  green.reset();
  blue.reset();
  alpha.reset();
  height = width = 0;
  kind = kEmpty;
  frames = 1;
}

// All or nothing: on failure the object is empty, and the size is written only once all four
// planes exist. The new planes hold garbage until the caller fills them, and kind is left for the
// caller to set.
bool CAlphaImage::AllocatePlanes(int newWidth, int newHeight) {
  const plat::DecodeLimits limits = plat::GetDecodeLimits();
  // Multiplied in 64 bits so that two large sides cannot wrap round to a small count. Two negative
  // sides would give a positive product, hence the separate tests on each side.
  const std::int64_t pixels = static_cast<std::int64_t>(newWidth) * newHeight;
  if (newWidth < 0 || newHeight < 0 || newWidth > limits.maxSide || newHeight > limits.maxSide ||
      pixels > limits.maxPixels) {
    Clear();
    return false;
  }
  const size_t bytes = static_cast<size_t>(pixels);
  red.reset(NewPlane(bytes));
  green.reset(NewPlane(bytes));
  blue.reset(NewPlane(bytes));
  alpha.reset(NewPlane(bytes));
  if (!red || !green || !blue || !alpha) {
    Clear();
    return false;
  }
  width = newWidth;
  height = newHeight;
  return true;
}

HRESULT CAlphaImage::LoadFromFile(const wchar_t* path) {
  if (path == nullptr) return E_FAIL;
  // The choice rests on the name alone, not on the content, and a TGA file loads even without an
  // imaging factory.
  if (EndsWithTga(path)) return ReadTgaFile(path);
  if (g_imagingFactory == nullptr) return E_FAIL;
  Clear();
  IImage* image = nullptr;
  HRESULT hr = g_imagingFactory->CreateImageFromFile(path, &image);
  if (hr == S_OK && image != nullptr) {
    hr = FromIImage(image);
    image->Release();
  } else if (hr == S_OK) {
    // Success without an image becomes a failure, so that S_OK from here means the planes are
    // filled.
    hr = E_FAIL;
  }
  kind = kImagingFile;
  return hr;
}

HRESULT CAlphaImage::LoadFromResource(HMODULE module, int resourceId) {
  if (g_imagingFactory == nullptr) {
    // COM has to be initialised on this thread before the factory object can be created.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CreateImagingFactory();
  }
  Clear();
  kind = kPngResource;
  if (g_imagingFactory != nullptr) {
    CResourceData png(module, resourceId, L"PNG");
    // A PNG resource settles the matter: if its decoding fails, that error is returned and TARGA
    // is not tried. TARGA is reached when there is no PNG data or no factory.
    if (png.HasData()) return ReadPngResource(png.data, png.size);
  }
  CResourceData tga(module, resourceId, L"TARGA");
  if (tga.resource == nullptr) return E_FAIL;
  return ReadTgaResource(tga);
}

HRESULT CAlphaImage::ReadTgaFile(const wchar_t* path) {
  // The old picture goes before the file is opened, so a failed load leaves the object empty.
  Clear();
  std::vector<BYTE> bytes;
  if (path == nullptr || !ReadWholeFile(path, &bytes)) return E_FAIL;
  return ReadTga(bytes.data(), bytes.size());
}

HRESULT CAlphaImage::ReadTgaResource(const CResourceData& resource) {
  Clear();
  if (!resource.HasData()) return E_FAIL;
  return ReadTga(resource.data, resource.size);
}

HRESULT CAlphaImage::ReadTga(const BYTE* data, size_t size) {
  const std::span<const BYTE> bytes(data, size);
  nbtga::Header header;
  // The header is checked before its width and height are used to size the planes. After that only
  // the allocation can fail the load; S_OK follows whatever ReadPixels meets in the pixel data.
  if (nbtga::ReadHeader(bytes, &header) != nbtga::Result::Ok) return E_FAIL;
  if (!AllocatePlanes(header.width, header.height)) return E_FAIL;
  nbtga::ReadPixels(bytes, header, nbtga::Planes{red.get(), green.get(), blue.get(), alpha.get()});
  kind = kTga;
  return S_OK;
}

// Uses the bytes twice: a copy behind a stream lets a decoder count the frames, then the picture
// itself is decoded from the caller's buffer. It does not clear the object first, so a caller
// reusing one should do so, as LoadFromResource does.
HRESULT CAlphaImage::ReadPngResource(const void* data, DWORD size) {
  if (data == nullptr || size == 0 || g_imagingFactory == nullptr) return E_INVALIDARG;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (block == nullptr) return E_FAIL;
  void* copy = GlobalLock(block);
  std::memcpy(copy, data, size);
  GlobalUnlock(block);
  IStream* stream = nullptr;
  // TRUE hands the block to the stream, which frees it on its last release. If no stream is made
  // the block is still ours and must be freed here.
  if (CreateStreamOnHGlobal(block, TRUE, &stream) != S_OK || stream == nullptr) {
    GlobalFree(block);
    return E_FAIL;
  }
  IImageDecoder* decoder = nullptr;
  if (g_imagingFactory->CreateImageDecoder(stream, DecoderInitFlagBuiltIn1st, &decoder) == S_OK && decoder) {
    UINT count = 0;
    // The count is optional: if no decoder is made or it gives no count, frames keeps its value
    // and the load goes on.
    if (decoder->GetFrameCount(&FrameDimensionTime, &count) == S_OK) frames = static_cast<int>(count);
    decoder->TerminateDecoder();
    decoder->Release();
  }
  stream->Release();

  IImage* image = nullptr;
  // BufferDisposalFlagNone leaves the buffer with the caller. It must stay valid until the image
  // is released below.
  HRESULT hr = g_imagingFactory->CreateImageFromBuffer(data, size, BufferDisposalFlagNone, &image);
  if (hr != S_OK || image == nullptr) return hr != S_OK ? hr : E_FAIL;
  hr = FromIImage(image);
  image->Release();
  return hr;
}

// Has the imaging layer convert the picture to 32-bit ARGB at its own size, then copies the locked
// pixels into the planes. The image stays the caller's to release; the bitmap made here is
// unlocked and released on each way out.
HRESULT CAlphaImage::FromIImage(IImage* image) {
  if (image == nullptr || g_imagingFactory == nullptr) return E_FAIL;
  ImageInfo info{};
  HRESULT hr = image->GetImageInfo(&info);
  if (hr != S_OK) return hr;
  IBitmapImage* bitmap = nullptr;
  hr = g_imagingFactory->CreateBitmapFromImage(image, info.Width, info.Height, PixelFormat32bppARGB,
                                               InterpolationHintDefault, &bitmap);
  if (hr != S_OK || bitmap == nullptr) return hr != S_OK ? hr : E_FAIL;
  const RECT all{0, 0, static_cast<LONG>(info.Width), static_cast<LONG>(info.Height)};
  BitmapData locked{};
  hr = bitmap->LockBits(&all, ImageLockModeRead, PixelFormat32bppARGB, &locked);
  if (hr != S_OK) {
    bitmap->Release();
    return hr;
  }
  const int savedFrames = frames;
  // The sizes are unsigned, so anything above the int range is refused before the casts could turn
  // it negative.
  if (info.Width > 0x7FFFFFFFu || info.Height > 0x7FFFFFFFu ||
      !AllocatePlanes(static_cast<int>(info.Width), static_cast<int>(info.Height))) {
    bitmap->UnlockBits(&locked);
    bitmap->Release();
    Clear();
    return E_FAIL;
  }
  frames = savedFrames;
  for (int y = 0; y < height; ++y) {
    // Rows are found by Stride, which is in bytes, signed, and may exceed width * 4, while the
    // planes are packed with no padding between rows.
    const BYTE* row = static_cast<const BYTE*>(locked.Scan0) + static_cast<std::ptrdiff_t>(y) * locked.Stride;
    const size_t base = static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = 0; x < width; ++x, row += 4) {
      // A 32-bit ARGB pixel lies in memory lowest byte first: blue, green, red, alpha.
      blue[base + x] = row[0];
      green[base + x] = row[1];
      red[base + x] = row[2];
      alpha[base + x] = row[3];
    }
  }
  bitmap->UnlockBits(&locked);
  bitmap->Release();
  return S_OK;
}

bool CAlphaImage::DrawAlpha(HDC hdc, int x, int y) const {
  // With no picture loaded nothing is drawn.
  if (!alpha) return false;
  // Blended in the destination's own pixels: the same result as a capture into a 24-bit DIB,
  // the blend and a blit back, without the two copies of the whole rectangle.
  return plat::DrawAlphaPlanesToDc(hdc, x, y, width, height, red.get(), green.get(), blue.get(), alpha.get());
}

namespace {

// The four bilinear weights of a sample: (x0, y0), (x0, y1), (x1, y0), (x1, y1).
struct BilinearWeights {
  // The first digit is the x neighbour, the second the y neighbour, and the four sum to 1. For fx
  // = 0.25 and fy = 0.5, w00 and w01 are 0.375, w10 and w11 are 0.125.
  double w00, w01, w10, w11;
  BilinearWeights(double fx, double fy)
      : w00((1 - fy) * (1 - fx)), w01(fy * (1 - fx)), w10(fx * (1 - fy)), w11(fx * fy) {}
};

// Each term truncated on its own, as the sum of four products; a sample just outside the top or
// left edge weighs its terms beyond 0..1, so the sum is kept within a byte.
inline BYTE Sample(const BYTE* plane, size_t i00, size_t i01, size_t i10, size_t i11,
                   const BilinearWeights& w) {
  // Truncating term by term can lose up to 3: a flat 255 area with weights 0.375, 0.375, 0.125,
  // 0.125 gives 95 + 95 + 31 + 31 = 252.
  const int sum = static_cast<int>(plane[i00] * w.w00) + static_cast<int>(plane[i01] * w.w01) +
                  static_cast<int>(plane[i10] * w.w10) + static_cast<int>(plane[i11] * w.w11);
  return static_cast<BYTE>(std::clamp(sum, 0, 255));
}

}  // namespace

// One sample from one plane, with no bounds check: the caller must keep both columns and both rows
// inside the picture.
BYTE CAlphaImage::SampleBilinear(int x0, int x1, double fx, int y0, int y1, double fy,
                                 const BYTE* plane) const {
  const size_t w = static_cast<size_t>(width);
  return Sample(plane, x0 + y0 * w, x0 + y1 * w, x1 + y0 * w, x1 + y1 * w, BilinearWeights(fx, fy));
}

// Goes through the target pixels and looks up where each came from, so no holes appear. The size
// stays the same and whatever turns out of the frame is lost. False means out of memory, with the
// old picture intact; an empty object counts as success.
bool CAlphaImage::Rotate(int steps) {
  steps %= 60;
  // The remainder keeps the sign of steps, so -128 gives -8 and then 52, inside the cosine table.
  if (steps < 0) steps += 60;
  if (!alpha) return true;
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::unique_ptr<BYTE[]> newRed(NewPlane(bytes)), newGreen(NewPlane(bytes)), newBlue(NewPlane(bytes)),
      newAlpha(NewPlane(bytes));
  if (!newRed || !newGreen || !newBlue || !newAlpha) return false;
  // Pixels whose neighbours lie outside stay clear; zeroed colours keep the result repeatable.
  for (BYTE* plane : {newRed.get(), newGreen.get(), newBlue.get(), newAlpha.get()})
    std::memset(plane, 0, bytes);
  const double cosA = CosSixDegreeSteps(steps);
  // sin(a) = cos(a + 270 degrees), and 270 degrees are 45 steps. For 15 steps (90 degrees) the
  // index wraps to 0 and gives exactly 1.
  const double sinA = CosSixDegreeSteps((steps + 45) % 60);
  const int c = width / 2;
  for (int j = 0; j < height; ++j) {
    const double dy = j - c;
    for (int i = 0; i < width; ++i) {
      const double dx = i - c;
      // This is the inverse turn. At 15 steps sx = dy + c and sy = c - dx, so the pixel right of
      // the pivot is taken from the one above it: positive steps turn clockwise with row 0 at the
      // top.
      const double sx = dx * cosA + dy * sinA + c;
      const double sy = dy * cosA - dx * sinA + c;
      // The casts truncate towards zero, so sx = -0.5 gives x0 = x1 = 0 and a fraction of -0.5;
      // the weights 1.5 and -0.5 then fall on the same pixel. At the far edge, sx = 9.0 in a width
      // of 10 needs column 10 and is skipped.
      const int x0 = static_cast<int>(sx), x1 = static_cast<int>(sx + 1);
      const int y0 = static_cast<int>(sy), y1 = static_cast<int>(sy + 1);
      if (x0 < 0 || x1 < 0 || x0 >= width || x1 >= width || y0 < 0 || y1 < 0 || y0 >= height || y1 >= height)
        continue;
      const BilinearWeights weights(sx - x0, sy - y0);
      const size_t w = static_cast<size_t>(width);
      const size_t i00 = x0 + y0 * w, i01 = x0 + y1 * w, i10 = x1 + y0 * w, i11 = x1 + y1 * w;
      const size_t at = static_cast<size_t>(j) * w + static_cast<size_t>(i);
      newRed[at] = Sample(red.get(), i00, i01, i10, i11, weights);
      newGreen[at] = Sample(green.get(), i00, i01, i10, i11, weights);
      newBlue[at] = Sample(blue.get(), i00, i01, i10, i11, weights);
      newAlpha[at] = Sample(alpha.get(), i00, i01, i10, i11, weights);
    }
  }
  // Swapped in only now, because every target pixel reads the old planes.
  red = std::move(newRed);
  green = std::move(newGreen);
  blue = std::move(newBlue);
  alpha = std::move(newAlpha);
  return true;
}

// Draws the file at its own size with its top left corner at (x, y). Nothing is kept: the object
// is empty afterwards whether or not the drawing worked.
HRESULT CAlphaImage::DrawImageFile(const wchar_t* path, HDC hdc, int x, int y) {
  Clear();
  kind = kEmpty;
  // The shortest path accepted has five characters, such as "a.png".
  if (path == nullptr || std::wcslen(path) < 5 || g_imagingFactory == nullptr) return E_FAIL;
  IImage* image = nullptr;
  if (g_imagingFactory->CreateImageFromFile(path, &image) != S_OK || image == nullptr) return E_FAIL;
  ImageInfo info{};
  HRESULT hr = image->GetImageInfo(&info);
  if (hr == S_OK) {
    const RECT target{x, y, x + static_cast<LONG>(info.Width), y + static_cast<LONG>(info.Height)};
    hr = image->Draw(hdc, &target, nullptr);
  } else {
    hr = E_FAIL;
  }
  image->Release();
  return hr;
}

// Returns a new DC of the picture's size that the caller owns, or null when the file cannot be
// opened or measured or the DC is not valid. The object itself ends up empty.
std::unique_ptr<TMyHdc> CAlphaImage::LoadImageFileToHdc(HDC reference, const wchar_t* path) {
  Clear();
  if (path == nullptr || std::wcslen(path) < 5 || g_imagingFactory == nullptr) return nullptr;
  IImage* image = nullptr;
  if (g_imagingFactory->CreateImageFromFile(path, &image) != S_OK || image == nullptr) return nullptr;
  std::unique_ptr<TMyHdc> result;
  ImageInfo info{};
  if (image->GetImageInfo(&info) == S_OK) {
    const int w = static_cast<int>(info.Width), h = static_cast<int>(info.Height);
    auto dc = std::make_unique<TMyHdc>(reference, w, h);
    if (dc->IsValid()) {
      const RECT target{0, 0, w, h};
      image->Draw(dc->hdc, &target, nullptr);
      // Handed over only once it proved valid; otherwise the DC is destroyed at the end of this
      // block and the result stays null.
      result = std::move(dc);
    }
  }
  image->Release();
  return result;
}
