/*
 * Checks conversions between wide text and numbers in both directions. The parsers are tested for
 * value, for how much text they consume and for what they do with out-of-range input; the
 * formatters for exact text and for reading back to the same value. Prefix parsers stop at the
 * first character that does not fit, while the Try forms demand that the whole text is a number.
 */
#include "platform/sys/numbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "platform/sys/wformat.h"

namespace {

TEST(Numbers, ParseDoubleForms) {
  struct Case {
    const wchar_t* text;
    double value;
    size_t consumed;
  };
  // The consumed count includes leading blanks and is 0 when there is no number. An exponent
  // without digits is given back, so "2e+" consumes 1. "0x1.8p1" is 1.5 * 2 = 3. Overflow and
  // underflow still consume the whole number.
  const Case cases[] = {
      {L"3.25", 3.25, 4},
      {L"  -0.5xyz", -0.5, 6},
      {L"+7", 7.0, 2},
      {L".5", 0.5, 2},
      {L"5.", 5.0, 2},
      {L"1e3", 1000.0, 3},
      {L"1E-2|", 0.01, 4},
      {L"2e", 2.0, 1},
      {L"2e+", 2.0, 1},
      {L"0x1.8p1", 3.0, 7},
      {L"1,5", 1.0, 1},
      {L"-9999.99", -9999.99, 8},
      {L"", 0.0, 0},
      {L"abc", 0.0, 0},
      {L"-", 0.0, 0},
      {L".", 0.0, 0},
      {L"\t\n 42", 42.0, 5},
      {L"1e400", HUGE_VAL, 5},
      {L"-1e400", -HUGE_VAL, 6},
      {L"1e-400", 0.0, 6},
      {L"0.000e999", 0.0, 9},
  };
  for (const Case& c : cases) {
    const wchar_t* end = nullptr;
    double v = plat::ParseDouble(c.text, &end);
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(static_cast<size_t>(end - c.text), c.consumed) << c.text;
  }
  EXPECT_TRUE(std::isinf(plat::ParseDouble(L"-Infinity")));
  EXPECT_TRUE(std::isnan(plat::ParseDouble(L"nan")));
  EXPECT_EQ(plat::ParseDouble(nullptr), 0.0);
  EXPECT_GT(plat::ParseDouble(L"4.9e-324"), 0.0);  // subnormals are numbers, not range errors
}

TEST(Numbers, WholeTextParsing) {
  double d = -1;
  EXPECT_TRUE(plat::TryParseDouble(L"  12.5 ", &d));
  EXPECT_EQ(d, 12.5);
  EXPECT_FALSE(plat::TryParseDouble(L"12.5x", &d));
  EXPECT_FALSE(plat::TryParseDouble(L"", &d));
  LONGLONG i = 0;
  EXPECT_TRUE(plat::TryParseInt(L"-42", &i));
  EXPECT_EQ(i, -42);
  EXPECT_TRUE(plat::TryParseInt(L"ff", &i, 16));
  EXPECT_EQ(i, 255);
  // Out of range is a failure here, whereas _wtoi64 clamps.
  EXPECT_FALSE(plat::TryParseInt(L"99999999999999999999", &i));
  EXPECT_FALSE(plat::TryParseInt(L"4 2", &i));
}

TEST(Numbers, IntegerConversionsSaturate) {
  struct Case {
    const wchar_t* text;
    LONG value;
  };
  // Results clamp to the 32-bit range. "0x10" gives 0 because base 10 stops at the x.
  const Case cases[] = {
      {L"123", 123},
      {L"  -17abc", -17},
      {L"+5", 5},
      {L"", 0},
      {L"x1", 0},
      {L"2147483647", 2147483647},
      {L"2147483648", 2147483647},
      {L"-2147483649", -2147483647 - 1},
      {L"99999999999999999999999", 2147483647},
      {L"0x10", 0},
      {L"007", 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(_wtol(c.text), c.value) << c.text;
    EXPECT_EQ(_wtoi(c.text), c.value) << c.text;
  }
  EXPECT_EQ(_wtoi64(L"-9223372036854775809"), LLONG_MIN);
  // This is 2^53 + 1, which a double cannot hold; a detour through one would lose the last digit.
  EXPECT_EQ(_wtoi64(L"9007199254740993"), 9007199254740993LL);
  EXPECT_EQ(plat::ParseLong(L"0x1F", nullptr, 0), 31);
  // Base 0 takes the base from the prefix: a leading 0 means octal, so 017 is 8 + 7 = 15.
  EXPECT_EQ(plat::ParseLong(L"017", nullptr, 0), 15);
  EXPECT_EQ(plat::ParseULong(L"-1", nullptr, 10), 4294967295u);
  EXPECT_EQ(plat::ParseULong(L"4294967296", nullptr, 10), 4294967295u);
  EXPECT_EQ(plat::ParseLong(L"12", nullptr, 1), 0);  // bad base
  EXPECT_DOUBLE_EQ(_wtof(L"47.61"), 47.61);
}

TEST(Numbers, IntegerToText) {
  wchar_t buf[40];
  EXPECT_STREQ(_itow(-2147483647 - 1, buf, 10), L"-2147483648");
  EXPECT_STREQ(_itow(255, buf, 16), L"ff");
  EXPECT_STREQ(_itow(-1, buf, 16), L"ffffffff");  // other radixes: the bits
  EXPECT_STREQ(_itow(5, buf, 2), L"101");
  EXPECT_STREQ(_itow(0, buf, 10), L"0");
  EXPECT_STREQ(_ultow(4294967295u, buf, 10), L"4294967295");
  EXPECT_STREQ(_ltow(-35, buf, 10), L"-35");
  // An invalid radix gives empty text.
  EXPECT_STREQ(_itow(7, buf, 1), L"");
}

TEST(Numbers, FormattedTextParsesBack) {
  // What we write as "%f"/"%lf" text is read back as the same value, whatever the value.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> mant(-1.0, 1.0);
  std::uniform_int_distribution<int> expo(-300, 300);
  for (int i = 0; i < 2000; ++i) {
    double v = std::ldexp(mant(rng), expo(rng));
    std::wstring shortest = plat::FormatShortest(v);
    EXPECT_EQ(plat::ParseDouble(shortest.c_str()), v) << shortest;
    // Seventeen significant digits are enough to identify any double.
    std::wstring g17 = plat::FormatString(L"%.17g", v);
    EXPECT_EQ(plat::ParseDouble(g17.c_str()), v) << g17;
  }
  EXPECT_EQ(plat::FormatFixed(-9999.99, 2), L"-9999.99");
  // 0.125 is exact in binary, so this is a true tie and goes to the even digit 2.
  EXPECT_EQ(plat::FormatFixed(0.125, 2), L"0.12");  // round half to even, as the C runtime
  EXPECT_EQ(plat::FormatFixed(1.0, 0), L"1");
  // A negative precision falls back to six digits.
  EXPECT_EQ(plat::FormatFixed(1.5, -1), L"1.500000");
  EXPECT_EQ(plat::FormatShortest(0.1), L"0.1");
  // The minimum has no positive counterpart, so simply negating it would overflow.
  EXPECT_EQ(plat::FormatInt(LLONG_MIN), L"-9223372036854775808");
}

}  // namespace
