// The wide formatter and scanner. Formats are built from the input so that every conversion
// meets an argument of its type (anything else would be the caller's fault, not the
// formatter's): flags, widths, precisions, sizes and literal text come from the fuzzer, and so do
// the values and the scanned text. Results must stay within their buffers and agree with the
// unbounded form.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "fuzz/fuzz_text.h"
#include "platform/sys/wformat.h"

namespace {

using fuzzing::Bytes;

void Check(bool condition) {
  if (!condition) std::abort();
}

void Literal(Bytes& in, std::wstring* fmt) {
  const int n = in.Byte() % 8;
  for (int i = 0; i < n; ++i) {
    const wchar_t c = in.Char();
    if (c == L'%')
      *fmt += L"%%";
    else if (c != 0)
      *fmt += c;
  }
}

// Flags, width and precision of a printf conversion.
std::wstring PrintSpec(Bytes& in) {
  std::wstring spec = L"%";
  const std::uint8_t flags = in.Byte();
  const wchar_t* all = L"-+ #0";
  for (int i = 0; i < 5; ++i)
    if (flags & (1 << i)) spec += all[i];
  if (flags & 0x20) spec += std::to_wstring(in.Byte() + (flags & 0x80 ? 256 : 0));
  if (flags & 0x40) spec += L"." + std::to_wstring(in.Byte());
  return spec;
}

void FuzzFormat(Bytes& in) {
  const int intValue = in.Value<int>();
  const long long longValue = in.Value<long long>();
  const unsigned unsignedValue = in.Value<unsigned>();
  const double doubleValue = in.Value<double>();
  const double otherDouble = in.Value<double>();
  const int charValue = in.Value<int>();
  std::wstring wide;
  for (int n = in.Byte() % 24; n > 0; --n) wide += in.Char();
  std::string narrow;
  for (int n = in.Byte() % 24; n > 0; --n) narrow += static_cast<char>(in.Byte());
  const wchar_t* wideArg = wide.c_str();
  const char* narrowArg = narrow.c_str();

  // One conversion for each argument, in order; literal text between them.
  static const wchar_t* const kConv[8][4] = {
      {L"d", L"i", L"hd", L"ld"}, {L"s", L"ls", L"s", L"ls"},        {L"f", L"e", L"g", L"E"},
      {L"S", L"hs", L"S", L"hs"}, {L"lld", L"I64d", L"llx", L"llu"}, {L"c", L"lc", L"C", L"hc"},
      {L"u", L"x", L"X", L"o"},   {L"G", L"f", L"e", L"g"},
  };
  std::wstring fmt;
  for (int slot = 0; slot < 8 && !in.Empty(); ++slot) {
    Literal(in, &fmt);
    const std::uint8_t pick = in.Byte();
    if (pick & 0x80) break;
    fmt += PrintSpec(in) + kConv[slot][pick % 4];
  }
  Literal(in, &fmt);

  const std::wstring full = plat::FormatString(fmt.c_str(), intValue, wideArg, doubleValue, narrowArg,
                                               longValue, charValue, unsignedValue, otherDouble);
  const size_t capacity = in.Byte();
  std::wstring buffer(capacity + 1, L'\x7777');
  const int n = plat::Format(buffer.data(), capacity, fmt.c_str(), intValue, wideArg, doubleValue, narrowArg,
                             longValue, charValue, unsignedValue, otherDouble);
  Check(buffer[capacity] == L'\x7777');
  if (capacity == 0) return;
  Check(n >= 0 && static_cast<size_t>(n) < capacity);
  Check(buffer[static_cast<size_t>(n)] == 0);
  Check(full.compare(0, static_cast<size_t>(n), buffer.data(), static_cast<size_t>(n)) == 0);
  Check(static_cast<size_t>(n) == std::min(full.size(), capacity - 1));
}

void FuzzScan(Bytes& in) {
  std::wstring fmt;
  int ints[2] = {};
  short shorts[2] = {};
  LONG longs[2] = {};
  long long bigs[2] = {};
  float floats[2] = {};
  double doubles[2] = {};
  wchar_t wide[2][33];
  char narrow[2][33];
  // Each destination's conversion, with a width no larger than its buffer.
  void* dest[8] = {};
  int used = 0;
  while (used < 8 && !in.Empty()) {
    Literal(in, &fmt);
    const std::uint8_t pick = in.Byte();
    if (pick & 0x80) break;
    const int k = used / 4;  // two of each destination at most
    const std::uint8_t w = in.Byte() % 33;
    const std::wstring width = w ? std::to_wstring(w) : L"";
    const std::wstring bounded = std::to_wstring(w ? w : 1);
    switch (pick % 10) {
      case 0:
        fmt += L"%" + width + (pick & 0x10 ? L"d" : (pick & 0x20 ? L"x" : L"i"));
        dest[used++] = &ints[k];
        break;
      case 1:
        fmt += L"%" + width + L"hd";
        dest[used++] = &shorts[k];
        break;
      case 2:
        fmt += L"%" + width + L"ld";
        dest[used++] = &longs[k];
        break;
      case 3:
        fmt += L"%" + width + (pick & 0x10 ? L"lld" : L"I64d");
        dest[used++] = &bigs[k];
        break;
      case 4:
        fmt += L"%" + width + (pick & 0x10 ? L"f" : L"g");
        dest[used++] = &floats[k];
        break;
      case 5:
        fmt += L"%" + width + L"lf";
        dest[used++] = &doubles[k];
        break;
      case 6:
        fmt += L"%" + bounded + (pick & 0x10 ? L"c" : L"s");
        dest[used++] = wide[k];
        break;
      case 7: {
        // A ']' or '%' inside, or a ']' right after "[" or "[^" (a member there), would end the
        // set elsewhere and leave a conversion without its destination.
        std::wstring set;
        for (int n = in.Byte() % 6; n > 0; --n) {
          const wchar_t c = in.Char();
          if (c != 0 && c != L']' && c != L'%') set += c;
        }
        if (set.empty() || set == L"^") set += L'a';
        fmt += L"%" + bounded + L"[" + set + L"]";
        dest[used++] = wide[k];
        break;
      }
      case 8:
        fmt += L"%" + bounded + (pick & 0x10 ? L"S" : (pick & 0x20 ? L"C" : L"hs"));
        dest[used++] = narrow[k];
        break;
      default:
        fmt += L"%*" + width + L"d";  // read and dropped: no destination
        break;
    }
  }
  std::wstring text;
  while (!in.Empty()) text += in.Char();
  const int stored = plat::ScanW(text.c_str(), fmt.c_str(), dest[0], dest[1], dest[2], dest[3], dest[4],
                                 dest[5], dest[6], dest[7]);
  Check(stored >= -1 && stored <= used);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Bytes in(data + 1, size - 1);
  if (data[0] & 1)
    FuzzScan(in);
  else
    FuzzFormat(in);
  return 0;
}
