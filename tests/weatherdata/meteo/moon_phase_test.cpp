#include "weatherdata/moon_phase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/nb_paths.h"
#include "platform/sys/device_root.h"
#include "tests/weatherdata/meteo/meteo_test_dates.h"

namespace {

TEST(MoonCalendar, JulianDates) {
  EXPECT_DOUBLE_EQ(JulianDate(2000, 0, 1, 12, 0, 0), 2451545.0);
  EXPECT_DOUBLE_EQ(JulianDate(1980, 0, 1, 0, 0, 0), 2444239.5);
  EXPECT_DOUBLE_EQ(JulianDate(2024, 1, 29, 18, 0, 0), 2460370.25);
  // The Gregorian reform: 4 October 1582 (Julian) is followed by 15 October.
  EXPECT_DOUBLE_EQ(JulianDate(1582, 9, 4, 0, 0, 0), 2299159.5);
  EXPECT_DOUBLE_EQ(JulianDate(1582, 9, 15, 0, 0, 0), 2299160.5);
}

TEST(MoonCalendar, KeplerSolutionSatisfiesTheEquation) {
  for (double m : {0.0, 1.0, 45.0, 90.0, 179.0, 270.0, 359.5}) {
    const double e = KeplerSolve(m);
    EXPECT_NEAR(e - 0.016718 * std::sin(e), m * 3.14159265358979323846 / 180, 1e-6) << m;
  }
}

// New and full moons of 2024 to 2026 (UTC, minutes), taken from the published lunar phase
// tables; each eclipse lies on one of them.
struct Phase {
  int y, m, d, h, min;
  bool full;
};

const Phase kPhases[] = {
    {2024, 3, 25, 7, 0, true},     // penumbral lunar eclipse
    {2024, 4, 8, 18, 21, false},   // total solar eclipse
    {2024, 9, 18, 2, 34, true},    // partial lunar eclipse
    {2024, 10, 2, 18, 49, false},  // annular solar eclipse
    {2024, 1, 11, 11, 57, false}, {2024, 12, 15, 9, 2, true},
    {2025, 3, 14, 6, 55, true},    // total lunar eclipse
    {2025, 3, 29, 10, 58, false},  // partial solar eclipse
    {2025, 9, 7, 18, 9, true},     // total lunar eclipse
    {2025, 9, 21, 19, 54, false},  // partial solar eclipse
    {2025, 1, 13, 22, 27, true},  {2025, 6, 25, 10, 31, false},
    {2026, 2, 17, 12, 1, false},   // annular solar eclipse
    {2026, 3, 3, 11, 38, true},    // total lunar eclipse
    {2026, 8, 12, 17, 37, false},  // total solar eclipse
    {2026, 8, 28, 4, 18, true},    // partial lunar eclipse
    {2026, 1, 3, 10, 3, true},    {2026, 12, 9, 0, 52, false},
};

TEST(MoonPhase, KnownNewAndFullMoonsWithinTwelveHours) {
  for (const auto& p : kPhases) {
    double fraction = 0;
    double age = 0;
    MoonPhase(JulianDate(p.y, p.m - 1, p.d, p.h, p.min, 0), &fraction, &age);
    // The age counts the elongation in days of the mean synodic month: half a day of age is
    // about twelve hours of the moon's motion.
    if (p.full) {
      EXPECT_NEAR(age, kSynodicMonthDays / 2, 0.5) << p.y << "-" << p.m << "-" << p.d;
      EXPECT_GT(fraction, 0.98) << p.y << "-" << p.m << "-" << p.d;
    } else {
      EXPECT_LT(std::min(age, kSynodicMonthDays - age), 0.5) << p.y << "-" << p.m << "-" << p.d;
      EXPECT_LT(fraction, 0.02) << p.y << "-" << p.m << "-" << p.d;
    }
    const SYSTEMTIME date = Date(p.y, p.m, p.d);
    EXPECT_EQ(GetMoonIconIndex(date), p.full ? 6 : 0) << p.y << "-" << p.m << "-" << p.d;
    EXPECT_EQ(GetMoonPhaseTextId(date), p.full ? IDS_MOON_FULL : IDS_MOON_NEW)
        << p.y << "-" << p.m << "-" << p.d;
  }
}

TEST(MoonPhase, AgeAndIlluminationStayInRange) {
  for (int day = 0; day < 3 * 365; ++day) {
    double fraction = -1;
    double age = -1;
    MoonPhase(2460310.5 + day, &fraction, &age);
    EXPECT_GE(age, 0);
    EXPECT_LT(age, kSynodicMonthDays);
    EXPECT_GE(fraction, 0);
    EXPECT_LE(fraction, 1);
  }
  // A first quarter (2025-04-05 02:15 UTC): half lit, a quarter of the month old.
  const SYSTEMTIME quarter = Date(2025, 4, 5);
  EXPECT_NEAR(GetMoonIlluminationPercent(quarter), 60, 12);
  EXPECT_NEAR(GetMoonAge(quarter), 7.9, 0.8);
}

TEST(MoonPhase, IconAndNameByAge) {
  const int icons[30] = {0, 0, 1, 1, 1, 2, 2, 2, 3, 3,  4,  4,  5,  5, 6,
                         6, 7, 7, 7, 8, 8, 8, 9, 9, 10, 10, 11, 11, 0, 0};
  const int names[30] = {46100, 46100, 46101, 46101, 46101, 46101, 46101, 46101, 46102, 46102,
                         46103, 46103, 46103, 46103, 46104, 46104, 46105, 46105, 46105, 46105,
                         46105, 46105, 46106, 46106, 46107, 46107, 46107, 46107, 46100, 46100};
  for (int a = 0; a < 30; ++a) {
    EXPECT_EQ(MoonIconIndexForAge(a), icons[a]) << a;
    EXPECT_EQ(MoonPhaseTextIdForAge(a), names[a]) << a;
  }
  EXPECT_EQ(MoonIconIndexForAge(static_cast<int>(14.8)), 6);
  EXPECT_EQ(MoonPhaseTextIdForAge(static_cast<int>(14.8)), 46104);
}

TEST(MoonIconPath, SetFileOrDefaultFolder) {
  const SYSTEMTIME full = Date(2025, 3, 14);  // icon 6
  ASSERT_EQ(GetMoonIconIndex(full), 6);
  const std::filesystem::path folder = plat::DeviceRoot() / "moonicons" / "set";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "m6.TGA") << "x";

  wchar_t path[1100] = L"unchanged";
  GetMoonIconPath(L"\\moonicons\\set", 2, full, path, 1100);
  EXPECT_STREQ(path, L"\\moonicons\\set\\m6.TGA");
  // No PNG of that icon in the set: the default folder's PNG.
  GetMoonIconPath(L"\\moonicons\\set", 3, full, path, 1100);
  EXPECT_EQ(std::wstring(path), std::wstring(g_paths.IconPath) + L"\\default\\m6.PNG");
  GetMoonIconPath(L"\\moonicons\\set", 1, full, path, 1100);
  EXPECT_EQ(std::wstring(path), std::wstring(g_paths.IconPath) + L"\\default\\m6.PNG");

  wcscpy(path, L"unchanged");
  GetMoonIconPath(nullptr, 2, full, path, 1100);
  EXPECT_STREQ(path, L"unchanged");
  GetMoonIconPath(L"", 2, full, path, 1100);
  EXPECT_STREQ(path, L"unchanged");
  const std::wstring longFolder(1011, L'a');
  GetMoonIconPath(longFolder.c_str(), 2, full, path, 1100);
  EXPECT_STREQ(path, L"unchanged");
  std::filesystem::remove_all(plat::DeviceRoot() / "moonicons");
}

}  // namespace
