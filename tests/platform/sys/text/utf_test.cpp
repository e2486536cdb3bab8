/*
 * These tests pin the conversions between wide text and UTF-8, UTF-16 units and little-endian
 * UTF-16 bytes, and then the platform calls that convert by code page. Valid text must survive a
 * round trip, and malformed input must turn into U+FFFD in an exact number, without failing the
 * call. The platform calls report trouble differently: they return 0 and set the last error.
 */
#include "platform/sys/utf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Utf, Utf8Decoding) {
  struct Case {
    std::string in;
    std::wstring out;
  };
  // Expected results are built by joining R, so a row also fixes how many replacements a bad
  // sequence yields: a cut but valid start gives one, an impossible sequence one for each byte.
  const std::wstring R(1, plat::kReplacementChar);
  const Case cases[] = {
      {"plain", L"plain"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\xA7", L"caf\u00e9 \u20ac \U0001F327"},
      {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
      {"\xC3", R},                          // cut sequence
      {"\xC3(", R + L"("},                  // bad continuation: the next byte is kept
      {"\xE2\x82", R},                      // one replacement for the valid start
      {"\xC0\xAF", R + R},                  // overlong
      {"\xE0\x80\x80", R + R + R},          // overlong three-byte
      {"\xED\xA0\x80", R + R + R},          // encoded surrogate
      {"\xF4\x90\x80\x80", R + R + R + R},  // above U+10FFFF
      {"\xFF\xFE", R + R},
      {"\x80x", R + L"x"},  // stray continuation
  };
  for (const Case& c : cases) EXPECT_EQ(plat::Utf8ToWide(c.in), c.out) << c.in;
}

TEST(Utf, Utf8EncodingRoundTripsAndReplacesInvalidCodePoints) {
  // The characters sit on the edges of the encoded lengths: U+0800 is the first with three bytes,
  // U+10000 the first with four, U+10FFFF the last code point.
  std::wstring text = L"x\u00e9\u0800\uFFFF\U00010000\U0010FFFF";
  EXPECT_EQ(plat::Utf8ToWide(plat::WideToUtf8(text)), text);
  EXPECT_EQ(plat::WideToUtf8(L"\u00e9"), "\xC3\xA9");
  std::wstring bad;
  bad.push_back(static_cast<wchar_t>(0xD800));
  // This value, one past the last code point, needs a wchar_t wider than 16 bits.
  bad.push_back(static_cast<wchar_t>(0x110000));
  bad.push_back(static_cast<wchar_t>(-1));
  EXPECT_EQ(plat::WideToUtf8(bad), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf, Utf16) {
  std::wstring text = L"A\u00e9\U0001F327z";
  std::u16string units = plat::WideToUtf16(text);
  // U+1F327 less 0x10000 is 0xF327; its top ten bits 0x3C give 0xD83C and its low ten bits 0x327
  // give 0xDF27.
  EXPECT_EQ(units, (std::u16string{u'A', u'\u00e9', 0xD83C, 0xDF27, u'z'}));
  EXPECT_EQ(plat::Utf16ToWide(units), text);
  // Lone surrogates, in either order, become U+FFFD.
  EXPECT_EQ(plat::Utf16ToWide(std::u16string{0xDC00, u'a', 0xD800}), L"\uFFFDa\uFFFD");
  EXPECT_EQ(plat::Utf16ToWide(std::u16string{0xDF27, 0xD83C}), L"\uFFFD\uFFFD");
}

TEST(Utf, Utf16LittleEndianBytes) {
  // The second argument asks for the byte order mark FF FE, which the reader strips and reports
  // through its flag.
  std::vector<std::uint8_t> bytes = plat::WideToUtf16Le(L"Hi\u20ac", true);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0xFF, 0xFE, 'H', 0, 'i', 0, 0xAC, 0x20}));
  bool bom = false;
  EXPECT_EQ(plat::Utf16LeToWide(bytes.data(), bytes.size(), &bom), L"Hi\u20ac");
  EXPECT_TRUE(bom);
  std::vector<std::uint8_t> plain = plat::WideToUtf16Le(L"Hi");
  EXPECT_EQ(plain.size(), 4u);
  EXPECT_EQ(plat::Utf16LeToWide(plain.data(), plain.size(), &bom), L"Hi");
  EXPECT_FALSE(bom);
  // The last byte has no partner, so it becomes one replacement character and is not dropped.
  const std::uint8_t odd[] = {'A', 0, 'B'};
  EXPECT_EQ(plat::Utf16LeToWide(odd, sizeof odd), L"A\uFFFD");
  EXPECT_EQ(plat::Utf16LeToWide(nullptr, 10), L"");
  const std::uint8_t bomOnly[] = {0xFF, 0xFE};
  EXPECT_EQ(plat::Utf16LeToWide(bomOnly, 2), L"");
}

TEST(Utf, PlatformCodePageCalls) {
  wchar_t wide[8];
  // A null buffer of size 0 only asks for the needed length; input length -1 means up to and
  // including the terminator.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3\xA9t\xC3\xA9", -1, nullptr, 0), 4);  // with terminator
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3\xA9t\xC3\xA9", -1, wide, 8), 4);
  EXPECT_STREQ(wide, L"\u00e9t\u00e9");
  // With an explicit length of 2 no terminator is written, so the characters are compared one by
  // one.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\x80\xE9", 2, wide, 8), 2);
  EXPECT_EQ(wide[0], L'\u20ac');
  EXPECT_EQ(wide[1], L'\u00e9');
  // Clearing the last error first makes sure that the value read below comes from this call.
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abcdef", 6, wide, 3), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(MultiByteToWideChar(1234, 0, "a", 1, wide, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  char narrow[16];
  BOOL usedDefault = FALSE;
  // U+4E2D has no place in the 8-bit code page, so it becomes '?' and usedDefault is set; the euro
  // sign maps to 0x80.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"\u20ac\u4e2d", 2, narrow, 16, nullptr, &usedDefault), 2);
  EXPECT_EQ(narrow[0], '\x80');
  EXPECT_EQ(narrow[1], '?');
  EXPECT_TRUE(usedDefault);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"\u20ac", -1, narrow, 16, nullptr, nullptr), 4);
  EXPECT_STREQ(narrow, "\xE2\x82\xAC");
}

}  // namespace
