/*
 * Decodes fuzzer bytes as a PNG and checks that any accepted picture is whole.
 */
#include "fuzz/fuzz_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::TightLimits();
  plat::DecodedImage picture;
  if (plat::imaging_detail::DecodePng({data, size}, &picture) == plat::DecodeResult::Ok)
    fuzzing::CheckPicture(picture);
  return 0;
}
