/*
 * Checks how CICAOStation reads a line of bar-separated fields (code, longitude, latitude,
 * elevation, name) and what it holds afterwards. A table feeds Parse accepted and rejected lines
 * and compares the fields one by one. Two further tests cover null or too short lines, which must
 * leave an earlier station standing, and assignment, whose copy must outlive a reset of its
 * source.
 */
#include "weatherdata/icao_station.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// For a rejected line the expected fields are the reset values: empty texts, zero coordinates and
// elevation -1000. An accepted line without an elevation field gives -1000 too, so that value
// alone does not show a failed parse.
struct ParseCase {
  const wchar_t* line;
  bool result;
  const wchar_t* code;
  const wchar_t* alt;
  float lon, lat, elev;
  const wchar_t* name;
};

TEST(IcaoStation, ParsesBothLineForms) {
  const ParseCase cases[] = {
      {L"EGLL|0.45|51.48|25|London Heathrow", true, L"EGLL", L"", 0.45f, 51.48f, 25.0f, L"London Heathrow"},
      {L"EGLL:ABCDE|0.45|51.48|25|London Heathrow", true, L"EGLL", L"ABCDE", 0.45f, 51.48f, 25.0f,
       L"London Heathrow"},
      // A blank first alternative-id character leaves the id empty.
      {L"EGLL: BCDE|0.45|51.48|25|Heathrow", true, L"EGLL", L"", 0.45f, 51.48f, 25.0f, L"Heathrow"},
      // A three-letter code padded with a blank.
      {L"EGL |1|2|3|Short code", true, L"EGL ", L"", 1.0f, 2.0f, 3.0f, L"Short code"},
      {L"EGLL|0.45|51.48|25", true, L"EGLL", L"", 0.45f, 51.48f, 25.0f, L""},
      {L"EGLL|0.45|51.48", true, L"EGLL", L"", 0.45f, 51.48f, -1000.0f, L""},
      // The name is everything after the fourth bar, bars included.
      {L"KJFK|73.78|40.64|4|New York|JFK", true, L"KJFK", L"", 73.78f, 40.64f, 4.0f, L"New York|JFK"},
      {L" GLL|0.45|51.48|25|Blank first", false, L"", L"", 0.0f, 0.0f, -1000.0f, L""},
      {L"|GLL|0.45|51.48|25|Bar first", false, L"", L"", 0.0f, 0.0f, -1000.0f, L""},
      {L"EG|L|0.45|51.48|25|Bar inside", false, L"", L"", 0.0f, 0.0f, -1000.0f, L""},
      {L"EGLL|nan|51.48|25|Not finite", false, L"", L"", 0.0f, 0.0f, -1000.0f, L""},
      {L"EGLL|1e999|51.48|25|Overflow", false, L"", L"", 0.0f, 0.0f, -1000.0f, L""},
  };
  for (const ParseCase& c : cases) {
    CICAOStation s;
    s.longitude = 7.0f;  // a rejected code resets the station
    EXPECT_EQ(s.Parse(c.line), c.result) << c.line;
    EXPECT_STREQ(s.code, c.code) << c.line;
    EXPECT_STREQ(s.alternativeId, c.alt) << c.line;
    EXPECT_FLOAT_EQ(s.longitude, c.lon) << c.line;
    EXPECT_FLOAT_EQ(s.latitude, c.lat) << c.line;
    EXPECT_FLOAT_EQ(s.elevation, c.elev) << c.line;
    EXPECT_STREQ(s.name.GetBuffer(), c.name) << c.line;
    // Parse takes no distance from the line, so accepted and rejected rows alike end with 999999.
    EXPECT_FLOAT_EQ(s.distance, 999999.0f) << c.line;
  }
}

TEST(IcaoStation, ShortOrNullLinesLeaveTheStationAlone) {
  CICAOStation s;
  ASSERT_TRUE(s.Parse(L"EGLL|0.45|51.48|25|London Heathrow"));
  EXPECT_FALSE(s.Parse(nullptr));
  EXPECT_FALSE(s.Parse(L"KJFK|1|2"));  // 8 characters
  EXPECT_STREQ(s.code, L"EGLL");
  EXPECT_STREQ(s.name.GetBuffer(), L"London Heathrow");
}

TEST(IcaoStation, CopiesAreWholeAndIndependent) {
  CICAOStation a;
  ASSERT_TRUE(a.Parse(L"EGKK:03776|0.19|51.15|62|London Gatwick"));
  a.distance = 12.5f;
  a.bearing = 270.0f;
  CICAOStation b;
  b = a;
  b = b;  // onto itself: nothing changes
  // Had b kept a link to the contents of a, its texts would now be empty too.
  a.Reset();
  EXPECT_STREQ(b.code, L"EGKK");
  EXPECT_STREQ(b.alternativeId, L"03776");
  EXPECT_FLOAT_EQ(b.elevation, 62.0f);
  EXPECT_FLOAT_EQ(b.distance, 12.5f);
  EXPECT_FLOAT_EQ(b.bearing, 270.0f);
  EXPECT_STREQ(b.name.GetBuffer(), L"London Gatwick");
  EXPECT_STREQ(a.name.GetBuffer(), L"");
}

}  // namespace
