/*
 * These tests check the locale table, the date and time formatting built on it, and the choice of
 * the user's default locale. They go through the platform calls, which return a length including
 * the terminator, or 0 with a last error. Default locale, clock, time zone and environment are
 * shared by the process, so a test that changes one puts it back before the next. Expected texts
 * are written out in full, so changing a table entry or a default picture means changing them too.
 */
#include "platform/sys/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/sys/system_time.h"
#include "platform/testing/test_os.h"
#include "tests/support/system_time.h"

namespace {

// The time defaults to midnight, so a date case needs only three numbers.
SYSTEMTIME St(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return nbtest::MakeSystemTime(y, mo, d, h, mi, s);
}

std::wstring Info(LCID lcid, LCTYPE type) {
  wchar_t buf[128];
  // A failure becomes a text that no expected value equals, so a comparison fails visibly and the
  // unfilled buffer is never read.
  if (GetLocaleInfoW(lcid, type, buf, 128) == 0) return L"<fail>";
  return buf;
}

TEST(Locale, TableCarriesEachLocale) {
  struct Case {
    LCID lcid;
    const wchar_t* abbrev;
    const wchar_t* monday;
    const wchar_t* abbrevSunday;
    const wchar_t* march;
    const wchar_t* abbrevDecember;
  } cases[] = {
      {0x0409, L"ENU", L"Monday", L"Sun", L"March", L"Dec"},
      {0x0809, L"ENG", L"Monday", L"Sun", L"March", L"Dec"},
      {0x0407, L"DEU", L"Montag", L"So", L"März", L"Dez"},
      {0x040C, L"FRA", L"lundi", L"dim.", L"mars", L"déc."},
      {0x0C0A, L"ESN", L"lunes", L"dom", L"marzo", L"dic"},
      {0x040A, L"ESP", L"lunes", L"dom", L"marzo", L"dic"},
      {0x0410, L"ITA", L"lunedì", L"dom", L"marzo", L"dic"},
      {0x0413, L"NLD", L"maandag", L"zo", L"maart", L"dec"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lcid);
    EXPECT_EQ(Info(c.lcid, LOCALE_SABBREVLANGNAME), c.abbrev);
    EXPECT_EQ(Info(c.lcid, LOCALE_SDAYNAME1), c.monday);
    EXPECT_EQ(Info(c.lcid, LOCALE_SABBREVDAYNAME7), c.abbrevSunday);
    // The month constants follow one another, so January plus 2 is March.
    EXPECT_EQ(Info(c.lcid, LOCALE_SMONTHNAME1 + 2), c.march);
    EXPECT_EQ(Info(c.lcid, LOCALE_SABBREVMONTHNAME12), c.abbrevDecember);
    // The sort id and the no-override flag do not change the answer.
    EXPECT_EQ(Info(MAKELCID(c.lcid, SORT_DEFAULT), LOCALE_SABBREVLANGNAME | LOCALE_NOUSEROVERRIDE), c.abbrev);
    // Here it is enough that each locale has the three pictures; the date and time tests below
    // check what they produce.
    EXPECT_NE(Info(c.lcid, LOCALE_SSHORTDATE), L"<fail>");
    EXPECT_NE(Info(c.lcid, LOCALE_SLONGDATE), L"<fail>");
    EXPECT_NE(Info(c.lcid, LOCALE_STIMEFORMAT), L"<fail>");
  }
  // The language id comes back as four hexadecimal digits in text form, not as a number.
  EXPECT_EQ(Info(0x0407, LOCALE_ILANGUAGE), L"0407");
  // The answer is 0 for the 12-hour clock and 1 for the 24-hour clock.
  EXPECT_EQ(Info(0x0409, LOCALE_ITIME), L"0");
  EXPECT_EQ(Info(0x0809, LOCALE_ITIME), L"1");
}

TEST(Locale, NeutralDefaultAndUnknownIds) {
  // While this override is set, the user default, the system default and the bare id 0 all lead to
  // the same locale; setting 0 afterwards removes it.
  plat::SetUserDefaultLCIDForTesting(0x0407);
  EXPECT_EQ(GetUserDefaultLCID(), 0x0407u);
  EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_SABBREVLANGNAME), L"DEU");
  EXPECT_EQ(Info(LOCALE_SYSTEM_DEFAULT, LOCALE_SABBREVLANGNAME), L"DEU");
  EXPECT_EQ(Info(0, LOCALE_SABBREVLANGNAME), L"DEU");
  plat::SetUserDefaultLCIDForTesting(0);

  // A language alone means its main locale.
  EXPECT_EQ(Info(MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_NEUTRAL), SORT_DEFAULT), LOCALE_SABBREVLANGNAME),
            L"DEU");
  EXPECT_EQ(Info(MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_NEUTRAL), SORT_DEFAULT), LOCALE_SABBREVLANGNAME),
            L"ENU");
  // Spanish has two rows in the table, ESN and ESP; the language alone must pick ESN.
  EXPECT_EQ(Info(MAKELCID(MAKELANGID(LANG_SPANISH, SUBLANG_NEUTRAL), SORT_DEFAULT), LOCALE_SABBREVLANGNAME),
            L"ESN");
  EXPECT_EQ(PRIMARYLANGID(LANGIDFROMLCID(0x0809)), LANG_ENGLISH);
  EXPECT_EQ(SUBLANGID(LANGIDFROMLCID(0x0809)), SUBLANG_ENGLISH_UK);

  // A locale outside the table, or a type we do not know, fails plainly.
  wchar_t buf[16] = L"x";
  SetLastError(0);
  // 0x0C07 has the same primary language as 0x0407 but a sublanguage of its own. Unlike a neutral
  // id it does not fall back to the main locale.
  EXPECT_EQ(GetLocaleInfoW(0x0C07, LOCALE_SABBREVLANGNAME, buf, 16), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(GetLocaleInfoW(0x0409, 0x7777, buf, 16), 0);
  EXPECT_FALSE(IsValidLocale(0x0C07, 0));
  EXPECT_TRUE(IsValidLocale(0x0413, 0));
}

TEST(Locale, BufferSizes) {
  EXPECT_EQ(GetLocaleInfoW(0x0407, LOCALE_SDAYNAME4, nullptr, 0), 11);  // "Donnerstag" + zero
  wchar_t small[4] = L"abc";
  SetLastError(0);
  // Ten letters and the terminator do not fit into 4 places, so the call fails instead of cutting
  // the name.
  EXPECT_EQ(GetLocaleInfoW(0x0407, LOCALE_SDAYNAME4, small, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // 11 is the smallest size that works, which guards against an off-by-one in the length check.
  wchar_t exact[11];
  EXPECT_EQ(GetLocaleInfoW(0x0407, LOCALE_SDAYNAME4, exact, 11), 11);
  EXPECT_STREQ(exact, L"Donnerstag");
  const SYSTEMTIME t = St(2009, 7, 14);
  // The size query works for formatted dates too: nine characters plus the terminator.
  EXPECT_EQ(GetDateFormatW(0x0409, DATE_SHORTDATE, &t, nullptr, nullptr, 0), 10);  // "7/14/2009"
  EXPECT_EQ(GetDateFormatW(0x0409, DATE_SHORTDATE, &t, nullptr, small, 4), 0);
  EXPECT_EQ(GetTimeFormatW(0x0409, 0, &t, nullptr, small, 4), 0);
}

TEST(Locale, DatePictures) {
  // The record's day of week is wrong on purpose: the date decides.
  SYSTEMTIME t = St(2009, 7, 14);
  // 5 would be a Friday, while the date is a Tuesday (2); the Tuesday and Dienstag rows fail if
  // this field is used.
  t.wDayOfWeek = 5;
  struct Case {
    LCID lcid;
    DWORD flags;
    // A null picture takes the locale's own, the short one unless DATE_LONGDATE is set. In a given
    // picture the run length picks the form: d is 14, ddd is Tue, dddd the full name. Quoted text
    // is copied, two quotes in a row give one, and letters with no meaning in a date, such as
    // hh:mm, stay as they are.
    const wchar_t* picture;
    const wchar_t* expected;
  } cases[] = {
      {0x0409, DATE_SHORTDATE, nullptr, L"7/14/2009"},
      {0x0409, 0, nullptr, L"7/14/2009"},
      {0x0409, DATE_LONGDATE, nullptr, L"Tuesday, July 14, 2009"},
      {0x0809, DATE_SHORTDATE, nullptr, L"14/07/2009"},
      {0x0809, DATE_LONGDATE, nullptr, L"14 July 2009"},
      {0x0407, DATE_SHORTDATE, nullptr, L"14.07.2009"},
      {0x0407, DATE_LONGDATE, nullptr, L"Dienstag, 14. Juli 2009"},
      {0x040C, DATE_LONGDATE, nullptr, L"mardi 14 juillet 2009"},
      {0x0C0A, DATE_LONGDATE, nullptr, L"martes, 14 de julio de 2009"},
      {0x0410, DATE_SHORTDATE, nullptr, L"14/07/2009"},
      {0x0413, DATE_SHORTDATE, nullptr, L"14-7-2009"},
      {0x0409, 0, L"ddd dd MMM yyyy", L"Tue 14 Jul 2009"},
      {0x040C, 0, L"ddd dd MMM yyyy", L"mar. 14 juil. 2009"},
      {0x0407, 0, L"dddd", L"Dienstag"},
      {0x0409, 0, L"d", L"14"},
      {0x0409, 0, L"M/d/yy", L"7/14/09"},
      {0x0409, 0, L"MMMM", L"July"},
      {0x0409, 0, L"'day' d 'of' MMMM, ''yy", L"day 14 of July, '09"},
      {0x0409, 0, L"y", L"9"},
      {0x0409, 0, L"hh:mm d", L"hh:mm 14"},
  };
  for (const Case& c : cases) {
    wchar_t buf[64] = L"";
    const int n = GetDateFormatW(c.lcid, c.flags, &t, c.picture, buf, 64);
    EXPECT_STREQ(buf, c.expected) << "locale " << c.lcid;
    // The returned length counts the terminator, hence the added 1.
    EXPECT_EQ(n, static_cast<int>(std::wcslen(c.expected)) + 1);
  }
}

TEST(Locale, DateErrors) {
  wchar_t buf[32];
  // The whole date must be valid even when the picture uses only part of it: day 0 fails although
  // MMM needs just the month. February 29 fails because 2009 is no leap year. The style flags
  // exclude each other and cannot go with a picture, which gives a different error.
  struct Case {
    SYSTEMTIME date;
    DWORD flags;
    const wchar_t* picture;
    DWORD error;
  } cases[] = {
      {St(2009, 2, 29), 0, nullptr, ERROR_INVALID_PARAMETER},
      {St(2008, 0, 1), 0, nullptr, ERROR_INVALID_PARAMETER},
      {St(2008, 1, 0), 0, L"MMM", ERROR_INVALID_PARAMETER},
      {St(0, 0, 0), 0, nullptr, ERROR_INVALID_PARAMETER},
      {St(2009, 7, 14), DATE_SHORTDATE, L"d", ERROR_INVALID_FLAGS},
      {St(2009, 7, 14), DATE_SHORTDATE | DATE_LONGDATE, nullptr, ERROR_INVALID_FLAGS},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(GetDateFormatW(0x0409, c.flags, &c.date, c.picture, buf, 32), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.error));
  }
}

TEST(Locale, TimePicturesAndFlags) {
  // The flags edit the picture, and a dropped field takes its separator along: 6:05:09 PM becomes
  // 6:05 PM, then 6 PM. The same holds for the marker at the front, where "tt h:mm" leaves 9:00
  // with no leading blank. On the 12-hour clock hour 0 prints as 12 AM and hour 12 as 12 PM.
  struct Case {
    LCID lcid;
    DWORD flags;
    const wchar_t* picture;
    SYSTEMTIME time;
    const wchar_t* expected;
  } cases[] = {
      {0x0409, 0, nullptr, St(2009, 7, 14, 18, 5, 9), L"6:05:09 PM"},
      {0x0409, TIME_NOSECONDS, nullptr, St(2009, 7, 14, 18, 5, 9), L"6:05 PM"},
      {0x0409, TIME_NOMINUTESORSECONDS, nullptr, St(2009, 7, 14, 18, 5, 9), L"6 PM"},
      {0x0409, TIME_NOTIMEMARKER, nullptr, St(2009, 7, 14, 18, 5, 9), L"6:05:09"},
      {0x0409, TIME_FORCE24HOURFORMAT | TIME_NOTIMEMARKER, nullptr, St(2009, 7, 14, 18, 5, 9), L"18:05:09"},
      {0x0409, 0, nullptr, St(2009, 7, 14, 0, 0, 0), L"12:00:00 AM"},
      {0x0409, TIME_NOSECONDS, nullptr, St(2009, 7, 14, 12, 30, 0), L"12:30 PM"},
      {0x0809, TIME_NOSECONDS, nullptr, St(2009, 7, 14, 6, 5, 9), L"06:05"},
      {0x0809, TIME_NOMINUTESORSECONDS, nullptr, St(2009, 7, 14, 6, 5, 9), L"06"},
      {0x0407, 0, nullptr, St(2009, 7, 14, 18, 5, 9), L"18:05:09"},
      {0x0C0A, TIME_NOSECONDS, nullptr, St(2009, 7, 14, 6, 5, 9), L"6:05"},
      {0x0413, TIME_NOSECONDS, nullptr, St(2009, 7, 14, 6, 5, 9), L"6:05"},
      {0x0407, 0, L"HH:mm", St(2009, 7, 14, 6, 5, 9), L"06:05"},
      {0x0409, 0, L"HH:mm", St(2009, 7, 14, 18, 5, 9), L"18:05"},
      {0x0409, 0, L"h:mm tt", St(2009, 7, 14, 18, 5, 9), L"6:05 PM"},
      {0x0409, 0, L"hh 'o''clock' t", St(2009, 7, 14, 9, 0, 0), L"09 o'clock A"},
      {0x0409, TIME_NOTIMEMARKER, L"tt h:mm", St(2009, 7, 14, 9, 0, 0), L"9:00"},
      // Only the time fields count: a time of day alone formats.
      {0x0409, TIME_NOSECONDS, nullptr, St(0, 0, 0, 6, 5, 0), L"6:05 AM"},
  };
  for (const Case& c : cases) {
    wchar_t buf[64] = L"";
    EXPECT_GT(GetTimeFormatW(c.lcid, c.flags, &c.time, c.picture, buf, 64), 0);
    EXPECT_STREQ(buf, c.expected) << "locale " << c.lcid << " flags " << c.flags;
  }
  wchar_t buf[16];
  // Hours run from 0 to 23, so 24 is refused and not taken as the next midnight.
  const SYSTEMTIME bad = St(2009, 7, 14, 24, 0, 0);
  EXPECT_EQ(GetTimeFormatW(0x0409, 0, &bad, nullptr, buf, 16), 0);
  const SYSTEMTIME ok = St(2009, 7, 14, 1, 0, 0);
  // A flag bit outside the accepted ones makes the call fail; it is not silently ignored.
  EXPECT_EQ(GetTimeFormatW(0x0409, 0x100, &ok, nullptr, buf, 16), 0);
  EXPECT_EQ(GetTimeFormatW(0x0C07, 0, &ok, nullptr, buf, 16), 0);
}

TEST(Locale, NullDateMeansLocalNow) {
  // The clock is set in universal time. London is one hour ahead in July, so 23:30 on the 14th
  // reads 00:30 on the 15th, and both the date and the time show whether the shift was made.
  plat::SetClockForTesting(St(2009, 7, 14, 23, 30));
  ASSERT_TRUE(plat::SetTimeZoneForTesting("Europe/London"));
  wchar_t buf[32];
  GetDateFormatW(0x0809, DATE_SHORTDATE, nullptr, nullptr, buf, 32);
  EXPECT_STREQ(buf, L"15/07/2009");
  GetTimeFormatW(0x0809, TIME_NOSECONDS, nullptr, nullptr, buf, 32);
  EXPECT_STREQ(buf, L"00:30");
  // Clock and zone are shared by the process, so later tests would otherwise run at this fixed
  // moment.
  plat::ResetClockForTesting();
  plat::ResetTimeZoneForTesting();
}

// Takes the variables that can choose the locale out of the environment for one test and restores
// them afterwards, so that neither the host's settings nor this test's changes leak across.
class EnvLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : kVars) {
      const char* value = std::getenv(v);
      // An unset variable is kept as nullopt, apart from one set to an empty text, so that each is
      // restored as it was.
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      plat::test_os::UnsetEnv(v);
    }
  }
  void TearDown() override {
    // saved_ was filled in the order of kVars, so one index serves both; changing the order in one
    // place would restore values under the wrong names.
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i])
        plat::test_os::SetEnv(kVars[i], saved_[i]->c_str());
      else
        plat::test_os::UnsetEnv(kVars[i]);
    }
  }
  static constexpr const char* kVars[] = {"NIMBREL_LOCALE", "LC_ALL", "LC_TIME", "LANG"};
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(EnvLocale, UserDefaultFromTheEnvironment) {
  // The sources are tried in order: NIMBREL_LOCALE as hexadecimal, decimal (1036 is 0x040C) or
  // name, then LC_ALL, then LANG. A known language with an unlisted country takes its main locale,
  // so de_CH gives 0x0407. An unlisted language gives 0x0409, and so does "C" in LC_ALL, which
  // hides the German LANG.
  struct Case {
    const char* nimbrel;
    const char* lcAll;
    const char* lang;
    LCID expected;
  } cases[] = {
      {nullptr, nullptr, nullptr, 0x0409},
      {"0x0407", nullptr, "fr_FR.UTF-8", 0x0407},
      {"1036", nullptr, nullptr, 0x040C},
      {"en_GB", nullptr, "de_DE", 0x0809},
      {"0x0C07", nullptr, "it_IT.UTF-8", 0x0410},  // not in the table: the next source decides
      {nullptr, nullptr, "nl_NL.UTF-8@euro", 0x0413},
      {nullptr, nullptr, "es_MX", 0x0C0A},
      {nullptr, nullptr, "en_AU.UTF-8", 0x0409},
      {nullptr, nullptr, "ja_JP.UTF-8", 0x0409},
      {nullptr, "C", "de_DE.UTF-8", 0x0409},
      {nullptr, "de_CH", nullptr, 0x0407},
  };
  for (const Case& c : cases) {
    // A row sets only the variables it names, so those of the row before must go first.
    for (const char* v : kVars) plat::test_os::UnsetEnv(v);
    if (c.nimbrel) plat::test_os::SetEnv("NIMBREL_LOCALE", c.nimbrel);
    if (c.lcAll) plat::test_os::SetEnv("LC_ALL", c.lcAll);
    if (c.lang) plat::test_os::SetEnv("LANG", c.lang);
    // The environment changes between rows with no reset call, so the default has to be worked out
    // afresh and not remembered.
    EXPECT_EQ(GetUserDefaultLCID(), c.expected)
        << (c.nimbrel ? c.nimbrel : "-") << " " << (c.lcAll ? c.lcAll : "-") << " "
        << (c.lang ? c.lang : "-");
  }
  plat::test_os::SetEnv("LANG", "de_DE.UTF-8");
  // The override wins over LANG; once it is removed with 0, the environment decides again.
  plat::SetUserDefaultLCIDForTesting(0x0413);
  EXPECT_EQ(GetUserDefaultLCID(), 0x0413u);
  plat::SetUserDefaultLCIDForTesting(0);
  EXPECT_EQ(GetUserDefaultLCID(), 0x0407u);
}

}  // namespace
