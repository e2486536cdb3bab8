/*
 * These tests feed wide strings through plat::ScanW and check both the returned count and the
 * stored values. The cases move from plain integers to floats and size prefixes, then to widths
 * and suppressed fields, and last to text, where the case of the letter and the prefix decide
 * between wide and narrow output. The tests share no state, but inside one test the variables are
 * reused, so a later check can rest on a value left by an earlier scan.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/sys/wformat.h"

namespace {

TEST(WideScan, DateAndTimeFields) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  EXPECT_EQ(plat::ScanW(L"2024/12/31 23:59:58", L"%d/%d/%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s), 6);
  EXPECT_EQ(y * 10000 + mo * 100 + d, 20241231);
  EXPECT_EQ(h * 10000 + mi * 100 + s, 235958);
  // Fewer fields: the count tells how many were stored, the rest keep their values.
  h = mi = s = -1;
  EXPECT_EQ(plat::ScanW(L"2024/1/2", L"%d/%d/%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s), 3);
  EXPECT_EQ(h, -1);
  EXPECT_EQ(plat::ScanW(L"12:30", L"%d:%d:%d", &h, &mi, &s), 2);
  // Input that ends before the first conversion gives -1, as does input of white space alone; a
  // character that does not match gives 0.
  EXPECT_EQ(plat::ScanW(L"", L"%d:%d:%d", &h, &mi, &s), -1);
  EXPECT_EQ(plat::ScanW(L"   ", L"%d", &h), -1);
  EXPECT_EQ(plat::ScanW(L"x12", L"%d", &h), 0);
  EXPECT_EQ(plat::ScanW(L"1 2 3", L"%d %d %d", &y, &mo, &d), 3);
  EXPECT_EQ(plat::ScanW(L"-40 +7", L"%d %d", &y, &mo), 2);
  EXPECT_EQ(y, -40);
  EXPECT_EQ(mo, 7);
}

TEST(WideScan, FloatsAndSizes) {
  double d = 0;
  float f = 0;
  EXPECT_EQ(plat::ScanW(L"-9999.99 3.5e2", L"%lf %f", &d, &f), 2);
  EXPECT_DOUBLE_EQ(d, -9999.99);
  EXPECT_FLOAT_EQ(f, 350.0f);
  // Both fields write to d, so the second one remains: 12.5 is replaced by 7.25.
  EXPECT_EQ(plat::ScanW(L"12.5,7.25", L"%lf,%lf", &d, &d), 2);
  EXPECT_DOUBLE_EQ(d, 7.25);
  EXPECT_EQ(plat::ScanW(L"abc", L"%lf", &d), 0);

  short sh = 0;
  long long ll = 0;
  LONG l = 0;
  unsigned u = 0;
  int x = 0;
  // %x takes ff without a prefix, while %i picks the base from the prefix: 0x1A is 16 + 10 = 26.
  EXPECT_EQ(plat::ScanW(L"123 -5000000000 77 ff 0x1A", L"%hd %lld %ld %x %i", &sh, &ll, &l, &u, &x), 5);
  EXPECT_EQ(sh, 123);
  EXPECT_EQ(ll, -5000000000LL);
  EXPECT_EQ(l, 77);
  EXPECT_EQ(u, 0xFFu);
  EXPECT_EQ(x, 26);
  // 'l' stores 32 bits: the neighbour of a LONG is not touched.
  struct {
    LONG value;
    LONG guard;
  } pair = {0, 0x5A5A5A5A};
  EXPECT_EQ(plat::ScanW(L"-1", L"%ld", &pair.value), 1);
  EXPECT_EQ(pair.value, -1);
  EXPECT_EQ(pair.guard, 0x5A5A5A5A);
  EXPECT_EQ(plat::ScanW(L"4294967295", L"%u", &u), 1);
  EXPECT_EQ(u, 4294967295u);
}

TEST(WideScan, WidthsSuppressionAndCount) {
  int a = 0, b = 0, n = 0;
  // The widths split one run of digits: 2024, then 12, and the final 31 stays unread.
  EXPECT_EQ(plat::ScanW(L"20241231", L"%4d%2d", &a, &b), 2);
  EXPECT_EQ(a, 2024);
  EXPECT_EQ(b, 12);
  // Neither the suppressed %*s nor %n adds to the count, so it is 2; n is 8, the characters
  // consumed so far.
  EXPECT_EQ(plat::ScanW(L"7 skip 9", L"%d %*s %d%n", &a, &b, &n), 2);
  EXPECT_EQ(b, 9);
  EXPECT_EQ(n, 8);
  EXPECT_EQ(plat::ScanW(L"5%", L"%d%%", &a), 1);
}

TEST(WideScan, TextMeaning) {
  wchar_t wide[16];
  char narrow[16];
  EXPECT_EQ(plat::ScanW(L"KSEA Seattle", L"%s %S", wide, narrow), 2);
  EXPECT_STREQ(wide, L"KSEA");
  EXPECT_STREQ(narrow, "Seattle");
  EXPECT_EQ(plat::ScanW(L"abcdefgh", L"%3s", wide), 1);
  EXPECT_STREQ(wide, L"abc");
  // A width bounds the narrow form in bytes, so non-ASCII text never overruns a width-sized buffer.
  std::memset(narrow, 'X', sizeof narrow);
  // Each é takes two bytes, so three bytes hold one whole character and the second is not split.
  EXPECT_EQ(plat::ScanW(L"\u00e9\u00e9\u00e9", L"%3hs", narrow), 1);
  EXPECT_STREQ(narrow, "\xC3\xA9");
  EXPECT_EQ(narrow[4], 'X');

  wchar_t c[3] = {L'#', L'#', L'#'};
  EXPECT_EQ(plat::ScanW(L" xy", L"%c", c), 1);  // no white-space skip for %c
  EXPECT_EQ(c[0], L' ');
  EXPECT_EQ(c[1], L'#');
  EXPECT_EQ(plat::ScanW(L"xy", L"%2c", c), 1);
  EXPECT_EQ(c[1], L'y');
  EXPECT_EQ(c[2], L'#');  // not terminated
  char nc = 0;
  EXPECT_EQ(plat::ScanW(L"Q", L"%C", &nc), 1);
  EXPECT_EQ(nc, 'Q');

  // One array serves both fields; the second starts at index 8, so the first must stay below eight
  // characters with its terminator.
  EXPECT_EQ(plat::ScanW(L"a|b c|d", L"%[^|]|%[^|]", wide, wide + 8), 2);
  EXPECT_STREQ(wide, L"a");
  EXPECT_STREQ(wide + 8, L"b c");
  int num = 0;
  EXPECT_EQ(plat::ScanW(L"abc123", L"%[a-c]%d", wide, &num), 2);
  EXPECT_STREQ(wide, L"abc");
  EXPECT_EQ(num, 123);
  // A ] directly after the opening bracket belongs to the set instead of closing it.
  EXPECT_EQ(plat::ScanW(L"]x", L"%[]]", wide), 1);
  EXPECT_STREQ(wide, L"]");
}

}  // namespace
