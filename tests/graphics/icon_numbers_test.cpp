/*
 * Checks how a weather code and a day or night flag become an icon number, a paired condition code
 * and an icon file name. The first two tests are tables of plain function calls. The last one
 * builds paths from a folder, a type, a code and the flag, so it also depends on the icon number
 * mapping.
 */
#include "graphics/icon_numbers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each row is code, day flag and expected icon. Code 33 gives icon 32 by day and 31 by night,
// while -1 gives icon 0.
TEST(IconNumbers, AliasesThenNightAndDayForms) {
  struct Case {
    int code;
    bool day;
    int icon;
  } cases[] = {
      {-1, true, 0},   {2, false, 1},   {4, true, 3},    {17, false, 3},  {35, true, 3},   {18, true, 6},
      {24, true, 23},  {38, false, 37}, {40, true, 12},  {48, false, 12}, {41, true, 16},  {42, false, 16},
      {33, true, 32},  {33, false, 31}, {44, false, 29}, {44, true, 30},  {45, true, 11},  {45, false, 45},
      {22, false, 29}, {22, true, 22},  {28, false, 27}, {28, true, 28},  {30, false, 29}, {34, false, 27},
      {36, false, 31}, {39, false, 45}, {39, true, 39},  {27, true, 28},  {29, true, 30},  {31, true, 32},
      {47, true, 3},   {47, false, 47}, {11, true, 11},  {0, false, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetIconNumber(c.code, c.day), c.icon) << c.code << (c.day ? " day" : " night");
}

// Either code of a pair leads to the same result: 11 and 24 both give 24 by day and 11 by night.
// Code 5 has no partner and stays 5.
TEST(IconNumbers, DayNightConditionPairs) {
  struct Case {
    int code;
    int day;
    int night;
  } cases[] = {{11, 24, 11}, {24, 24, 11}, {22, 22, 23}, {23, 22, 23}, {44, 44, 46}, {46, 44, 46}, {5, 5, 5}};
  for (const Case& c : cases) {
    EXPECT_EQ(GetDayNightConditionCode(c.code, true), c.day) << c.code;
    EXPECT_EQ(GetDayNightConditionCode(c.code, false), c.night) << c.code;
  }
}

// The name holds the icon number, not the code: code 33 becomes 32 by day and 31 by night.
TEST(IconNumbers, FileNamesKeepTheirExtensionQuirk) {
  wchar_t path[64] = L"unchanged";
  BuildIconFileName(L"\\bmp\\Default", 3, 33, true, path, 64);
  EXPECT_STREQ(path, L"\\bmp\\Default\\32.PNG");
  BuildIconFileName(L"\\bmp\\Default", 1, 33, false, path, 64);
  EXPECT_STREQ(path, L"\\bmp\\Default\\31.BMP");
  // A library of "PNG" resources is type 0: the file names it builds end in ".TGA", while the
  // lookups of named files give ".PNG".
  BuildIconFileName(L"\\f", 0, 5, true, path, 64);
  EXPECT_STREQ(path, L"\\f\\5.TGA");
  EXPECT_STREQ(IconFileExtension(0), L".PNG");
  EXPECT_STREQ(IconFileExtension(2), L".TGA");
  EXPECT_STREQ(BuildIconFileExtension(2), L".TGA");

  const std::wstring tooLong(1016, L'a');
  // The calls above have overwritten the buffer. Filling it again shows that a folder that is too
  // long, or null, writes nothing at all.
  wcscpy(path, L"unchanged");
  BuildIconFileName(tooLong.c_str(), 3, 1, true, path, 64);
  EXPECT_STREQ(path, L"unchanged");
  BuildIconFileName(nullptr, 3, 1, true, path, 64);
  EXPECT_STREQ(path, L"unchanged");
}

}  // namespace
