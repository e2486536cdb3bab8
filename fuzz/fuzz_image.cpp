// The whole path a downloaded picture takes: sniffing, decoding, and the nbimg operations the
// map views apply to it.
#include "fuzz/fuzz_decoder.h"
#include "platform/imaging/nbimg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::TightLimits();
  CxImage image;
  if (!image.Decode(data, static_cast<DWORD>(size))) {
    if (image.IsValid()) std::abort();
    return 0;
  }
  const long w = static_cast<long>(image.GetWidth()), h = static_cast<long>(image.GetHeight());
  if (w < 1 || h < 1) std::abort();
  CxImage copy;
  copy.Copy(image);
  if (w * h <= 4096) {
    copy.Rotate(size % 2 ? 30.0 : -90.0);
    copy.Resample(w / 2 + 1, h + 3);
    copy.Crop(1, 1, w, h);
    copy.FloodFill(0, 0, 0x123456, static_cast<BYTE>(data[0]));
  }
  return 0;
}
