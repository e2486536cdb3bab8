/*
 * Converts a skin path to and from the bytes passed between two instances, reading them singly so
 * that the buffer needs no alignment.
 */
#include "shell/skin_handover.h"

#include <algorithm>

#include "platform/sys/utf.h"

std::vector<std::uint8_t> EncodeSkinPath(const wchar_t* path) {
  // Null gives the terminator alone, two bytes, which DecodeSkinPath refuses as too short.
  std::vector<std::uint8_t> bytes = plat::WideToUtf16Le(path != nullptr ? path : L"");
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

bool DecodeSkinPath(const COPYDATASTRUCT* data, UINT handOverId, std::wstring* path) {
  if (data == nullptr || handOverId == 0 || data->dwData != handOverId) return false;
  if (data->cbData < 4 || data->cbData % 2 != 0 || data->lpData == nullptr) return false;
  const auto* bytes = static_cast<const std::uint8_t*>(data->lpData);
  const size_t units = std::min<size_t>(data->cbData / 2, kMaxHandedOverPathUnits);
  size_t length = 0;
  while (length < units && (bytes[2 * length] != 0 || bytes[2 * length + 1] != 0)) ++length;
  // An unterminated path is refused, not cut. "ab" takes 6 bytes: units is 3 and length 2, so it
  // passes.
  if (length == units || length == 0) return false;
  *path = plat::Utf16LeToWide(bytes, 2 * length);
  return true;
}
