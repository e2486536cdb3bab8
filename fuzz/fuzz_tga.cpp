// Our TGA reader and the image object's other loads on any bytes: the first byte picks the reader
// (TGA data as a resource, or any picture format through the Imaging API), the second the turn;
// whatever loads is turned and blended into a small DC.
#include "fuzz/fuzz_decoder.h"
#include "graphics/alpha_image.h"
#include "graphics/imaging_factory.h"
#include "graphics/my_hdc.h"
#include "graphics/resource_data.h"

namespace {

// A short file may ask for the largest picture the limits allow, every missing byte read as 255:
// smaller limits than the decoders' keep such runs quick.
void TgaLimits() {
  static const bool done = [] {
    fuzzing::TightLimits();
    plat::DecodeLimits limits = plat::GetDecodeLimits();
    limits.maxPixels = 1 << 16;
    plat::SetDecodeLimits(limits);
    return true;
  }();
  (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TgaLimits();
  static const bool factory = CreateImagingFactory();
  if (size < 2 || !factory) return 0;
  const std::uint8_t mode = data[0], steps = data[1];
  data += 2;
  size -= 2;

  CAlphaImage image;
  HRESULT hr;
  if (mode & 1) {
    hr = image.ReadPngResource(data, static_cast<DWORD>(size));
  } else {
    CResourceData resource(nullptr, 0, nullptr);
    resource.data = data;
    resource.size = static_cast<DWORD>(size);
    hr = image.ReadTgaResource(resource);
  }
  if (hr != S_OK) {
    if (!image.IsEmpty() || image.width != 0 || image.height != 0) std::abort();
    return 0;
  }
  if (image.width < 0 || image.height < 0 || image.IsEmpty()) std::abort();
  const std::size_t pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  volatile unsigned sum = 0;
  for (std::size_t i = 0; i < pixels; ++i)
    sum = sum + image.red[i] + image.green[i] + image.blue[i] + image.alpha[i];
  if (pixels <= 4096) {
    static TMyHdc dc(nullptr, 40, 40);
    image.DrawAlpha(dc.hdc, static_cast<int>(steps % 50) - 10, static_cast<int>(steps / 5) - 10);
    if (!image.Rotate(static_cast<int>(steps) - 128)) std::abort();
    image.DrawAlpha(dc.hdc, 0, 0);
  }
  return 0;
}
