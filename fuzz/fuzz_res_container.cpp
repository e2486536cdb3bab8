// The container reader: the structure checks (the checksum is skipped so that the fuzzer can
// reach them) and the same bytes with a fixed-up checksum through the full check.
#include <cstdlib>
#include <vector>

#include "platform/res/res.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<plat::ContainerEntry> entries;
  if (plat::ParseContainer({data, size}, &entries, false) == plat::ContainerError::Ok) {
    for (const auto& e : entries)
      if (std::uint64_t{e.offset} + e.size > size) std::abort();
    if (size >= 24) {
      std::vector<std::uint8_t> fixed(data, data + size);
      fixed[20] = fixed[21] = fixed[22] = fixed[23] = 0;
      const std::uint32_t crc = plat::Crc32(fixed);
      for (int i = 0; i < 4; ++i) fixed[20 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
      if (plat::ParseContainer(fixed, &entries, true) != plat::ContainerError::Ok) std::abort();
    }
  }
  std::vector<std::pair<std::uint32_t, std::wstring>> strings;
  std::string error;
  plat::ParseStringTable({reinterpret_cast<const char*>(data), size}, &strings, &error);
  return 0;
}
