/*
 * These tests fix what the wide formatter produces: which letters mean wide or narrow text, how
 * wide each integer size is, how floats are rounded, and how output is bounded. Float results are
 * compared with the C runtime's own snprintf, so they depend on the process locale being "C". The
 * fixed-buffer forms, the growing FormatString and the platform entry points take the same kinds
 * of format strings but differ in how they report a cut. The last fixture switches the process to
 * a comma locale and must switch it back.
 */
#include "platform/sys/wformat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/sys/numbers.h"
#include "platform/testing/test_os.h"
#include "tests/support/temp_folders.h"

namespace {

// Each byte becomes one wide character, which is right only for ASCII text such as the float
// formats and results here.
std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

TEST(WideFormat, StringAndCharMeaning) {
  const char narrowUtf8[] = "caf\xC3\xA9";
  EXPECT_EQ(plat::FormatString(L"[%s]", L"wide"), L"[wide]");
  EXPECT_EQ(plat::FormatString(L"[%ls]", L"wide"), L"[wide]");
  // In a wide format %S takes narrow text, read as UTF-8; the h and l prefixes settle the width
  // whatever the case of the letter.
  EXPECT_EQ(plat::FormatString(L"[%S]", narrowUtf8), L"[caf\u00e9]");
  EXPECT_EQ(plat::FormatString(L"[%hs]", "narrow"), L"[narrow]");
  EXPECT_EQ(plat::FormatString(L"[%lS]", L"wide"), L"[wide]");
  EXPECT_EQ(plat::FormatString(L"[%c%c]", L'\u00e9', L'x'), L"[\u00e9x]");
  EXPECT_EQ(plat::FormatString(L"[%C]", 'n'), L"[n]");
  EXPECT_EQ(plat::FormatString(L"[%hc]", '\x80'), L"[\u20ac]");  // the device's 8-bit code page
  // A width is a minimum and pads with blanks, on the right with '-'; a precision is a maximum and
  // cuts.
  EXPECT_EQ(plat::FormatString(L"[%5s|%-5s|%.2s]", L"ab", L"ab", L"abcdef"), L"[   ab|ab   |ab]");
  EXPECT_EQ(plat::FormatString(L"[%.3S]", "abcdef"), L"[abc]");
  EXPECT_EQ(
      plat::FormatString(L"[%s|%S]", static_cast<const wchar_t*>(nullptr), static_cast<const char*>(nullptr)),
      L"[(null)|(null)]");
  EXPECT_EQ(plat::FormatString(L"%s%03d", L"Temp", 7), L"Temp007");
  EXPECT_EQ(plat::FormatString(L"100%%"), L"100%");
}

TEST(WideFormat, IntegerSizesFollowTheThirtyTwoBitModel) {
  EXPECT_EQ(plat::FormatString(L"%d %i %u", -5, 42, 4000000000u), L"-5 42 4000000000");
  EXPECT_EQ(plat::FormatString(L"%ld %lu", static_cast<LONG>(-7), static_cast<DWORD>(0xFFFFFFFFu)),
            L"-7 4294967295");
  // Only the low 16 bits count: 70000 - 65536 = 4464.
  EXPECT_EQ(plat::FormatString(L"%hd %hu", 70000, 70000), L"4464 4464");
  // -1 shifted left by 40 is -1099511627776, a value that 32 bits cannot hold.
  EXPECT_EQ(plat::FormatString(L"%I64d %lld", static_cast<long long>(-1) << 40, 9223372036854775807LL),
            L"-1099511627776 9223372036854775807");
  EXPECT_EQ(plat::FormatString(L"%I64u %I64X", 18446744073709551615ULL, 0xABCDEF0123ULL),
            L"18446744073709551615 ABCDEF0123");
  EXPECT_EQ(plat::FormatString(L"%d", -2147483647 - 1), L"-2147483648");
  // The # flag puts 0x before a hexadecimal number but leaves a zero bare, hence the final 0.
  EXPECT_EQ(plat::FormatString(L"%x %X %o %#x %#o %#X", 255, 255, 8, 255, 8, 0), L"ff FF 10 0xff 010 0");
  EXPECT_EQ(plat::FormatString(L"0x%08X:0x%08X", 0x1234u, 0xDEADBEEFu), L"0x00001234:0xDEADBEEF");
  // The sign counts towards the width, so -42 in five places is -0042; a zero with precision 0
  // prints nothing at all.
  EXPECT_EQ(plat::FormatString(L"[%5d|%-5d|%05d|%+d|% d|%.3d|%.0d]", 42, 42, -42, 5, 5, 7, 0),
            L"[   42|42   |-0042|+5| 5|007|]");
  EXPECT_EQ(plat::FormatString(L"[%08.3d]", 5), L"[     005]");  // precision turns off zero padding
  // Each '*' takes an int ahead of the value: width 4 for 1, width 3 for 2, precision 3 for 3.
  EXPECT_EQ(plat::FormatString(L"[%*d|%-*d|%.*d]", 4, 1, 3, 2, 3, 3), L"[   1|2  |003]");
  EXPECT_EQ(plat::FormatString(L"[%*d]", -4, 1), L"[1   ]");  // negative '*' width means left
  // A pointer prints as 16 upper-case digits, padded with zeros and without a 0x prefix.
  EXPECT_EQ(plat::FormatString(L"%p", reinterpret_cast<void*>(0xAB)), L"00000000000000AB");
}

TEST(WideFormat, FloatsMatchTheCRuntime) {
  // The C runtime (in the C locale) is the reference for every float conversion.
  const char* formats[] = {"%f",    "%.0f", "%.1f",  "%3.1f", "%-10.2f|", "%010.3f", "%+.2f", "% f",
                           "%#.0f", "%e",   "%.0e",  "%E",    "%.3e",     "%g",      "%G",    "%.3g",
                           "%.10g", "%#g",  "%#.3g", "%.0g",  "%12.4g|",  "%-12g|",  "%08.2e"};
  // The values aim at rounding and range: signed zero, the exact ties 0.5 and 2.5, the smallest
  // positive double 5e-324, and 999999.5, which gains a digit when %g rounds it.
  const double values[] = {0.0,    -0.0,  1.0,    -1.5,     0.5,      2.5,      0.125,      3.14159265358979,
                           1e-5,   1e-4,  123456, 1234567,  1e21,     -9999.99, 0.00001234, 1e300,
                           5e-324, 99.95, 0.05,   999999.5, 1.0 / 3.0};
  // A null locale only asks for the current setting. The reference below needs the "C" locale, in
  // which a process starts and to which CommaLocale returns it.
  ASSERT_NE(std::setlocale(LC_NUMERIC, nullptr), nullptr);
  for (const char* f : formats) {
    for (double v : values) {
      if (std::string(f) == "%#g" && v == 999999.5) continue;  // below: the C runtime drops the zeros here
      // The longest result is 1e300 in a fixed form, with 301 digits before the point, so 512 is
      // enough.
      char expect[512];
      std::snprintf(expect, sizeof expect, f, v);
      std::wstring wf = Widen(f);
      EXPECT_EQ(plat::FormatString(wf.c_str(), v), Widen(expect)) << f << " with " << v;
    }
  }
}

TEST(WideFormat, AlternateGeneralFormKeepsZerosAfterRoundingUp) {
  // At six significant digits 999999.5 rounds up to 1000000. Its exponent 6 is no longer below the
  // precision 6, so the exponent form is used, and # keeps the five zeros.
  EXPECT_EQ(plat::FormatString(L"%#g", 999999.5), L"1.00000e+06");
  // Here the value rounds to 10.0: the exponent 1 is below the precision 3, so the fixed form
  // stays, with 3 - 1 - 1 = 1 decimal.
  EXPECT_EQ(plat::FormatString(L"%#.3g", 9.9996), L"10.0");
}

TEST(WideFormat, InfinityAndNan) {
  double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(plat::FormatString(L"%f %e %G", inf, -inf, inf), L"inf -inf INF");
  // The zero flag does not apply to infinity, which is padded with blanks.
  EXPECT_EQ(plat::FormatString(L"[%06f]", -inf), L"[  -inf]");
  EXPECT_EQ(plat::FormatString(L"%f", std::nan("")), L"nan");
}

TEST(WideFormat, BoundedBufferAlwaysTerminates) {
  struct Case {
    size_t capacity;
    const wchar_t* expect;
    int written;
    bool truncated;
  };
  // The full text has seven characters, so 8 is the smallest capacity that holds it uncut; 5 ends
  // exactly between the two fields and still counts as truncated.
  const Case cases[] = {
      {1, L"", 0, true},         {2, L"a", 1, true},          {5, L"abcd", 4, true},
      {8, L"abcd123", 7, false}, {100, L"abcd123", 7, false},
  };
  for (const Case& c : cases) {
    // Four extra marked places follow the stated capacity, so a write past it lands inside the
    // vector and can be seen.
    std::vector<wchar_t> buf(c.capacity + 4, L'#');
    bool cut = false;
    int n = plat::Format(buf.data(), c.capacity, L"%s%d", L"abcd", 123);
    EXPECT_EQ(n, c.written) << c.capacity;
    EXPECT_EQ(std::wstring(buf.data()), c.expect) << c.capacity;
    EXPECT_EQ(buf[c.capacity], L'#') << "wrote past capacity " << c.capacity;
    // The truncation flag comes through the va_list form.
    auto call = [&](const wchar_t* fmt, ...) {
      va_list ap;
      va_start(ap, fmt);
      plat::FormatV(buf.data(), c.capacity, fmt, ap, &cut);
      va_end(ap);
    };
    call(L"%s%d", L"abcd", 123);
    EXPECT_EQ(cut, c.truncated) << c.capacity;
  }
  wchar_t untouched = L'#';
  // With capacity 0 there is no room even for a terminator, so nothing is written.
  EXPECT_EQ(plat::Format(&untouched, 0, L"abc"), 0);
  EXPECT_EQ(untouched, L'#');
}

TEST(WideFormat, HugeWidthsAndPrecisionsStayBounded) {
  wchar_t buf[16];
  wmemset(buf, L'#', 16);
  // The padding comes first and fills the buffer, so the digit 5 is never reached.
  EXPECT_EQ(plat::Format(buf, 8, L"%2000000000d", 5), 7);
  EXPECT_EQ(std::wstring(buf), L"       ");
  EXPECT_EQ(buf[8], L'#');
  EXPECT_EQ(plat::Format(buf, 8, L"%.999999999f", 1.5), 7);
  EXPECT_EQ(std::wstring(buf), L"1.50000");
  EXPECT_EQ(plat::Format(buf, 8, L"%-*s|", 2147483647, L"x"), 7);
  EXPECT_EQ(plat::Format(buf, 8, L"%.*e", 2000000000, 2.0), 7);
  EXPECT_EQ(std::wstring(buf), L"2.00000");
  EXPECT_EQ(plat::Format(buf, 8, L"%99999999999999999999d", 3), 7);  // width overflows int

  // Precision beyond every double's exact expansion pads with zeros; the digits stay right.
  std::wstring longFixed = plat::FormatString(L"%.1200f", 0.1);
  // The size is the 0 and the point plus 1200 decimals.
  ASSERT_EQ(longFixed.size(), 1202u);
  char ref[1400];
  std::snprintf(ref, sizeof ref, "%.1200f", 0.1);
  EXPECT_EQ(longFixed, Widen(ref));
  std::wstring longSci = plat::FormatString(L"%.900e", 1.0 / 3.0);
  std::snprintf(ref, sizeof ref, "%.900e", 1.0 / 3.0);
  EXPECT_EQ(longSci, Widen(ref));

  // The growing form caps instead of exhausting memory.
  EXPECT_EQ(plat::FormatString(L"%2000000000d", 1).size(), plat::kMaxFormatChars);
}

TEST(WideFormat, GrowingFormHasNoFixedLimit) {
  std::wstring big(5000, L'x');
  std::wstring out = plat::FormatString(L"<%s>", big.c_str());
  EXPECT_EQ(out.size(), 5002u);
  EXPECT_EQ(out.front(), L'<');
  EXPECT_EQ(out.back(), L'>');
}

TEST(WideFormat, OddSpecificationsAreShownNotObeyed) {
  int sink = 0;
  // %n produces no text and stores nothing, so a format string cannot write to memory through it.
  EXPECT_EQ(plat::FormatString(L"a%nb", &sink), L"ab");
  EXPECT_EQ(sink, 0);
  EXPECT_EQ(plat::FormatString(L"50%"), L"50%");
  EXPECT_EQ(plat::FormatString(L"x%5"), L"x%5");
  // An unknown conversion is copied as it stands and uses up no argument, so the 3 still reaches
  // %d.
  EXPECT_EQ(plat::FormatString(L"%y|%d", 3), L"%y|3");
  EXPECT_EQ(plat::FormatString(nullptr), L"");
}

TEST(WideFormat, PlatformEntryPoints) {
  wchar_t buf[2048];
  std::wstring big(3000, L'z');
  // wsprintfW takes no capacity: it stops at its own fixed limit, terminator included, so the
  // caller's buffer must be at least kWsprintfMaxChars long.
  EXPECT_EQ(wsprintfW(buf, L"%s", big.c_str()), kWsprintfMaxChars - 1);
  EXPECT_EQ(wcslen(buf), static_cast<size_t>(kWsprintfMaxChars - 1));
  EXPECT_EQ(wsprintf(buf, L"%d-%s", 12, L"ab"), 5);
  EXPECT_STREQ(buf, L"12-ab");

  wchar_t small[6];
  EXPECT_EQ(_snwprintf(small, 6, L"%s", L"hello"), 5);
  EXPECT_STREQ(small, L"hello");
  // _snwprintf reports a cut as -1, not as a length; six characters do not fit beside the
  // terminator.
  EXPECT_EQ(_snwprintf(small, 6, L"%s", L"hello!"), -1);
  EXPECT_STREQ(small, L"hello");  // cut but terminated

  EXPECT_EQ(StringCchPrintfW(small, 6, L"%d", 12345), S_OK);
  // The same kind of cut shows here as an error code, with the leading five digits kept.
  EXPECT_EQ(StringCchPrintfW(small, 6, L"%d", 123456), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_STREQ(small, L"12345");
  EXPECT_EQ(StringCchPrintfW(small, 0, L"%d", 1), STRSAFE_E_INVALID_PARAMETER);
}

// A locale whose decimal point is a comma, generated for the test (none may be installed).
class CommaLocale : public ::testing::Test {
 protected:
  // Each step that may be impossible on a host skips the test instead of failing it. TearDown
  // still runs after a skip, so it must cope with a half-finished setup.
  void SetUp() override {
    dir_ = nbtest::MakeTempFolder("locale");
    std::string cmd = "localedef -i de_DE -f UTF-8 " + (dir_ / "de_DE.UTF-8").string() + " >/dev/null 2>&1";
    // A nonzero exit status alone is not taken as failure, since the tool may still have written
    // the locale; the files decide.
    if (plat::test_os::ShellExitStatus(cmd) != 0 &&
        !std::filesystem::exists(dir_ / "de_DE.UTF-8" / "LC_NUMERIC"))
      GTEST_SKIP() << "no comma locale can be made here";
    // The path must be set before setlocale, which searches it for the new locale.
    plat::test_os::SetEnv("LOCPATH", dir_.c_str());
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "comma locale not accepted";
    // The probe proves that the C runtime now prints a comma; without it the test below could pass
    // while testing nothing.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    if (std::string(probe) != "1,5") GTEST_SKIP() << "locale did not change the decimal point";
  }
  // The locale belongs to the whole process, so the "C" locale must return before other tests
  // compare floats.
  void TearDown() override {
    std::setlocale(LC_ALL, "C");
    plat::test_os::UnsetEnv("LOCPATH");
    // With an error code remove_all does not throw, so a failed cleanup does not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path dir_;
};

TEST_F(CommaLocale, NumbersKeepThePoint) {
  EXPECT_EQ(plat::FormatString(L"%.2f %g %e", 3.5, 0.25, 1.5), L"3.50 0.25 1.500000e+00");
  EXPECT_DOUBLE_EQ(plat::ParseDouble(L"3.25"), 3.25);
  EXPECT_DOUBLE_EQ(_wtof(L"-0.5"), -0.5);
  double d = 0;
  float f = 0;
  EXPECT_EQ(plat::ScanW(L"12.75 1.5", L"%lf %f", &d, &f), 2);
  EXPECT_DOUBLE_EQ(d, 12.75);
  EXPECT_FLOAT_EQ(f, 1.5f);
  EXPECT_EQ(plat::FormatFixed(2.5, 1), L"2.5");
}

}  // namespace
