/*
 * Decodes fuzzer bytes as a GIF; an accepted picture must have whole frames and a matching
 * reported frame count.
 */
#include "fuzz/fuzz_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::TightLimits();
  plat::DecodedImage picture;
  int frames = 0;
  if (plat::imaging_detail::DecodeGif({data, size}, &picture, true, &frames) == plat::DecodeResult::Ok) {
    fuzzing::CheckPicture(picture);
    if (frames != picture.frameCount()) std::abort();
  }
  return 0;
}
