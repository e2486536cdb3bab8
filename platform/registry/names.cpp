/*
 * Brings names to one comparable form and cuts key paths into components. FoldChar maps a single
 * character through fixed ranges, FoldNameInto applies the mapping to a whole name and yields
 * UTF-8, and FoldName wraps that for callers without a buffer. Stored folds are matched against
 * freshly made ones, so changing a mapping can leave existing names with that character
 * unfindable.
 */
#include "platform/registry/names.h"

#include <cstdint>

#include "platform/registry/registry.h"
#include "platform/sys/utf.h"

namespace plat::reg {

wchar_t FoldChar(wchar_t c) {
  const auto u = static_cast<std::uint32_t>(c);
  if (u < 0x80) return (u >= 'A' && u <= 'Z') ? static_cast<wchar_t>(u + 32) : c;
  // Upper case at the first code point of the range and every second one after it.
  auto pairUpper = [u](std::uint32_t lo, std::uint32_t hi) {
    // Parity tells the cases apart: in the range from 0x139 the odd values are upper case, so
    // 0x139 becomes 0x13A while 0x148 stays.
    return u >= lo && u <= hi && (u % 2) == (lo % 2);
  };
  std::uint32_t r = u;
  // 0xD7 is the multiplication sign, which has no lower case.
  if ((u >= 0xC0 && u <= 0xDE && u != 0xD7)) {
    r = u + 32;
  } else if (u >= 0x100 && u <= 0x17F) {
    if (u == 0x130) {
      r = 'i';
    } else if (u == 0x178) {
      r = 0xFF;
    } else if (pairUpper(0x100, 0x12F) || pairUpper(0x132, 0x137) || pairUpper(0x139, 0x148) ||
               pairUpper(0x14A, 0x177) || pairUpper(0x179, 0x17E)) {
      r = u + 1;
    }
  } else if (u >= 0x370 && u <= 0x3FF) {
    if (u >= 0x391 && u <= 0x3AB && u != 0x3A2)
      r = u + 32;
    else if (u == 0x386)
      r = 0x3AC;
    else if (u >= 0x388 && u <= 0x38A)
      r = u + 37;
    else if (u == 0x38C)
      r = 0x3CC;
    else if (u == 0x38E || u == 0x38F)
      r = u + 63;
  } else if (u >= 0x400 && u <= 0x4FF) {
    if (u <= 0x40F)
      r = u + 80;
    else if (u <= 0x42F)
      r = u + 32;
    else if (pairUpper(0x460, 0x481) || pairUpper(0x48A, 0x4BF) || pairUpper(0x4D0, 0x4FF))
      r = u + 1;
    else if (u == 0x4C0)
      r = 0x4CF;
    else if (pairUpper(0x4C1, 0x4CE))
      r = u + 1;
  } else if (u >= 0x531 && u <= 0x556) {
    r = u + 48;
  } else if (u >= 0x1E00 && u <= 0x1EFF) {
    if (pairUpper(0x1E00, 0x1E95) || pairUpper(0x1EA0, 0x1EFF)) r = u + 1;
  } else if (u >= 0xFF21 && u <= 0xFF3A) {
    r = u + 32;
  }
  return static_cast<wchar_t>(r);
}

std::string FoldName(std::wstring_view name) {
  std::string out;
  FoldNameInto(name, &out);
  return out;
}

void FoldNameInto(std::wstring_view name, std::string* out) {
  // Most names are ASCII: folded and encoded in one step.
  out->resize(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    const wchar_t c = name[i];
    if (c < 0 || c >= 0x80) {
      // One character outside ASCII restarts the work on the full name, since bytes and characters
      // no longer match one to one; what was written so far is replaced.
      std::wstring folded(name);
      for (wchar_t& f : folded) f = FoldChar(f);
      *out = WideToUtf8(folded);
      return;
    }
    (*out)[i] = static_cast<char>(c >= L'A' && c <= L'Z' ? c + 32 : c);
  }
}

bool SplitKeyPath(std::wstring_view path, std::vector<std::wstring>* parts) {
  parts->clear();
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(L'\\', start);
    if (end == std::wstring_view::npos) end = path.size();
    if (end > start) {
      if (end - start > NB_REG_MAX_KEY_NAME) return false;
      parts->emplace_back(path.substr(start, end - start));
    }
    start = end + 1;
  }
  return true;
}

}  // namespace plat::reg
