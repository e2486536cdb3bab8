// Fuzzer bytes as the wide text the parsers read, and a reader of them for the targets that build
// their input piece by piece.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/sys/utf.h"

namespace fuzzing {

// UTF-8 for the first byte even, else raw 32-bit code units (so that every wchar_t value,
// terminators and surrogates among them, is reached).
inline std::wstring WideText(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return {};
  const std::uint8_t mode = data[0];
  ++data;
  --size;
  if ((mode & 1) == 0) return plat::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));
  std::wstring text(size / sizeof(wchar_t), L'\0');
  if (!text.empty()) std::memcpy(text.data(), data, text.size() * sizeof(wchar_t));
  return text;
}

// Takes the bytes one piece at a time; past the end every piece is zero.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return pos_ >= size_; }
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  template <class T>
  T Value() {
    std::uint8_t raw[sizeof(T)] = {};
    for (auto& b : raw) b = Byte();
    T v{};
    std::memcpy(&v, raw, sizeof v);
    return v;
  }
  // Mostly one byte a character; now and then any code point up to 0xFFFFF.
  wchar_t Char() {
    const std::uint8_t b = Byte();
    return b < 0xF0 ? static_cast<wchar_t>(b)
                    : static_cast<wchar_t>(Value<std::uint16_t>() | ((b & 0xF) << 16));
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace fuzzing
