/*
 * These tests cover the wide string helpers: comparison without case, case mapping, the white
 * space class, trimming and bounded copies. The copy checks run as a chain on one small buffer,
 * where each call starts from the text the previous one left, so their order matters. The plat
 * copies cut text that is too long, while the _s functions refuse it and empty the buffer unless
 * _TRUNCATE is given.
 */
#include "platform/sys/wcrt.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

TEST(WideRuntime, CaseInsensitiveComparison) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    int sign;
  };
  // The last row proves that case is folded before comparing: by code Z (0x5A) lies below a
  // (0x61), yet it must sort after it.
  const Case cases[] = {
      {L"Skins", L"skins", 0},
      {L"1.PNG", L"1.png", 0},
      {L"\u00c9T\u00c9", L"\u00e9t\u00e9", 0},
      {L"\u0416", L"\u0436", 0},
      {L"\u03a3", L"\u03c3", 0},
      {L"\u0178", L"\u00ff", 0},
      {L"\u0141", L"\u0142", 0},
      {L"abc", L"abd", -1},
      {L"abc", L"ab", 1},
      {L"", L"", 0},
      {L"a", L"", 1},
      {L"Z", L"a", 1},
  };
  // Only the sign of a comparison is checked, so its size may vary.
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const Case& c : cases) {
    EXPECT_EQ(sign(_wcsicmp(c.a, c.b)), c.sign) << static_cast<int>(c.a[0]);
    EXPECT_EQ(sign(_wcsicmp(c.b, c.a)), -c.sign);
  }
  // The names agree in their first nine characters and differ in the tenth.
  EXPECT_EQ(_wcsnicmp(L"NBUpdaterX", L"nbupdaterY", 9), 0);
  EXPECT_NE(_wcsnicmp(L"NBUpdaterX", L"nbupdaterY", 10), 0);
  EXPECT_EQ(_wcsnicmp(L"ab", L"AB", 10), 0);  // stops at the terminator
}

TEST(WideRuntime, UpperAndLower) {
  wchar_t s[] = L"Caf\u00e9 \u00df \u0161 \u0436 1.png";
  // The mapping works in place, one character for one, so ß stays as it is; the next call lowers
  // the result of this one.
  EXPECT_STREQ(_wcsupr(s), L"CAF\u00c9 \u00df \u0160 \u0416 1.PNG");
  EXPECT_STREQ(_wcslwr(s), L"caf\u00e9 \u00df \u0161 \u0436 1.png");
  EXPECT_EQ(plat::ToLowerChar(L'\u0130'), L'i');
  EXPECT_EQ(plat::ToUpperChar(L'\u00d7'), L'\u00d7');  // the multiplication sign has no case
  EXPECT_EQ(plat::ToLowerChar(L'\u00f7'), L'\u00f7');
}

TEST(WideRuntime, WhiteSpaceClass) {
  for (wchar_t c : std::wstring(L" \t\n\v\f\r\u00a0\u2003\u3000\u0085"))
    EXPECT_TRUE(plat::IsWideSpace(c)) << static_cast<int>(c);
  for (wchar_t c : std::wstring(L"a0_\u200b\ufeff"))  // zero width space and BOM are not spaces
    EXPECT_FALSE(plat::IsWideSpace(c)) << static_cast<int>(c);
  EXPECT_FALSE(plat::IsWideSpace(L'\0'));
  EXPECT_EQ(plat::TrimSpace(L" \t x y \r\n"), L"x y");
}

TEST(WideRuntime, BoundedCopies) {
  wchar_t buf[6];
  wmemset(buf, L'#', 6);
  // A capacity of 4 holds three characters and the terminator, which leaves buf[4] untouched.
  EXPECT_EQ(plat::CopyBounded(buf, 4, L"abcdef"), 3u);
  EXPECT_STREQ(buf, L"abc");
  EXPECT_EQ(buf[4], L'#');
  EXPECT_EQ(plat::CopyBounded(buf, 6, L"abcdef", 2), 2u);
  // ab takes two of the six places, so three more characters and the terminator fit and W is cut.
  EXPECT_EQ(plat::AppendBounded(buf, 6, L"XYZW"), 5u);
  EXPECT_STREQ(buf, L"abXYZ");
  EXPECT_EQ(plat::CopyBounded(buf, 6, nullptr), 0u);
  EXPECT_STREQ(buf, L"");

  EXPECT_EQ(wcsncpy_s(buf, 6, L"abc", 2), 0);
  EXPECT_STREQ(buf, L"ab");
  // Three characters need four places; the strict form fails and empties the buffer, while
  // _TRUNCATE below keeps ab.
  EXPECT_EQ(wcsncpy_s(buf, 3, L"abc", 3), ERANGE);
  EXPECT_STREQ(buf, L"");
  EXPECT_EQ(wcsncpy_s(buf, 3, L"abc", _TRUNCATE), STRUNCATE);
  EXPECT_STREQ(buf, L"ab");
  EXPECT_EQ(wcsncpy_s(nullptr, 3, L"abc", 1), EINVAL);
  EXPECT_EQ(wcscpy_s(buf, 6, L"hello"), 0);
  EXPECT_EQ(wcscat_s(buf, 6, L"!"), ERANGE);
  EXPECT_STREQ(buf, L"");
  EXPECT_EQ(wcscpy_s(buf, 6, L"hi"), 0);
  EXPECT_EQ(wcscat_s(buf, 6, L"!!"), 0);
  EXPECT_STREQ(buf, L"hi!!");
}

}  // namespace
