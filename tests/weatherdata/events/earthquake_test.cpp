/*
 * Checks how quakes are read from registry texts, merged when reported twice, and kept in a
 * growing list. The load tests write numbered values, call LoadEarthquakes to fill the global
 * g_earthquakes, and look at the result mostly through a CEarthquakeListReader; the fixture
 * empties that list around each test. The parse and comparison tests work on single CEarthquake
 * objects, and the growth tests on a list of their own whose factory can be told to fail. The last
 * test compares the list's merging with a plain scan over the same 600 quakes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "events_test_support.h"
#include "platform/sys/wformat.h"
#include "weatherdata/earthquake_list.h"

namespace {

using nbtest::At;
using nbtest::SameTime;

// Date and time, latitude, longitude, depth and magnitude, then the region, and after bars the
// distance, the nearest place, its region and its code. Parse counts 12 items here: six parts of
// the time, four numbers, the region and the distance. The place texts are not counted.
const std::wstring kHonshu =
    L"20090710183012:35.5:-139.2:10:5.3:NEAR EAST COAST OF HONSHU, JAPAN|25|Tokyo|Japan|TYO";

// A quake value text.
std::wstring QuakeText(const SYSTEMTIME& t, double lat, double lon, double magnitude,
                       const std::wstring& region, const std::wstring& tail = L"|10|Place|Country|PC") {
  return plat::FormatString(L"%04d%02d%02d%02d%02d%02d:%g:%g:%g:%g:%s%s", t.wYear, t.wMonth, t.wDay, t.wHour,
                            t.wMinute, t.wSecond, lat, lon, 10.0, magnitude, region.c_str(), tail.c_str());
}

// Builds a quake without Parse, so the list and comparison tests do not depend on the text form.
// Depth, distance and the place texts are not set here.
CEarthquake Quake(const SYSTEMTIME& t, float lat, float lon, float magnitude = 5.0f,
                  const wchar_t* region = L"REGION") {
  CEarthquake q;
  q.time = t;
  q.latitude = lat;
  q.longitude = lon;
  q.magnitude = magnitude;
  q.region = region;
  return q;
}

class EarthquakeTest : public nbtest::EventsTest {
 protected:
  void SetUp() override {
    EventsTest::SetUp();
    // The list is global and outlives the fixture, so quakes of an earlier test could otherwise
    // merge with this one's or add to them.
    g_earthquakes.Clear();
  }
  void TearDown() override {
    g_earthquakes.Clear();
    EventsTest::TearDown();
  }
  // The loader looks for four-digit names counting up from 0000, so n = 7 is stored as 0007.
  static void PutQuake(int n, const std::wstring& text) {
    Put(kEarthquakesKey, plat::FormatString(L"%04d", n), text);
  }
};

TEST_F(EarthquakeTest, ParsesTheValueText) {
  struct Case {
    const char* what;
    std::wstring text;
    int items;
    const wchar_t* region;
    int distance;
    const wchar_t* place;
    const wchar_t* placeRegion;
    const wchar_t* code;
  };
  const std::wstring head = L"20090710183012:35.5:-139.2:10:5.3:";
  // The count tells how far the scan got: 12 with the distance, 11 when the region stopped at a
  // character outside the set, 10 when there is no region. Once a region is read, the place texts
  // are found by their bars, so Near coast, cut to N, still yields Tokyo.
  const Case cases[] = {
      {"complete", kHonshu, 12, L"NEAR EAST COAST OF HONSHU, JAPAN", 25, L"Tokyo", L"Japan", L"TYO"},
      {"hyphen in region", head + L"MID-ATLANTIC RIDGE|3|Ponta Delgada|Azores|PDL", 12, L"MID-ATLANTIC RIDGE",
       3, L"Ponta Delgada", L"Azores", L"PDL"},
      // The small e is outside the set: the region ends there and the distance is not read.
      {"small letters end the region", head + L"Near coast|25|Tokyo|Japan|TYO", 11, L"N", 0, L"Tokyo",
       L"Japan", L"TYO"},
      {"a parenthesis ends the region", head + L"SOUTH (OFFSHORE)|7|Lima|Peru|LIM", 11, L"SOUTH ", 0, L"Lima",
       L"Peru", L"LIM"},
      {"'.' to 'a', '-' and 'z' are in the set", head + L"09/:;<=>?@[\\]^_`a-z.,b|1|P|R|C", 11,
       L"09/:;<=>?@[\\]^_`a-z.,", 0, L"P", L"R", L"C"},
      {"the code runs to the end", head + L"X|1|P|R|C|D", 12, L"X", 1, L"P", L"R", L"C|D"},
      {"no third bar", head + L"X|1|Tokyo", 12, L"X", 1, L"Tokyo", L"", L""},
      {"no second bar", head + L"X|1", 12, L"X", 1, L"", L"", L""},
      {"no region", head + L"|1|P|R|C", 10, L"", 0, L"", L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CEarthquake q;
    // Shows that Parse replaces old fields; the cases without a place expect an empty text here.
    q.nearestPlace = L"stale";
    EXPECT_EQ(q.Parse(c.text.c_str()), c.items);
    EXPECT_STREQ(q.region, c.region);
    EXPECT_EQ(q.distance, c.distance);
    EXPECT_STREQ(q.nearestPlace, c.place);
    EXPECT_STREQ(q.nearestPlaceRegion, c.placeRegion);
    EXPECT_STREQ(q.nearestPlaceCode, c.code);
    EXPECT_TRUE(SameTime(q.time, At(2009, 7, 10, 18, 30, 12)));
    EXPECT_FLOAT_EQ(q.latitude, 35.5f);
    EXPECT_FLOAT_EQ(q.longitude, -139.2f);
    EXPECT_FLOAT_EQ(q.depth, 10.0f);
    EXPECT_FLOAT_EQ(q.magnitude, 5.3f);
    EXPECT_EQ(q.IsInvalid(), c.region[0] == 0);
  }
}

TEST_F(EarthquakeTest, ALongRegionIsCutWithoutOverflow) {
  const std::wstring longRegion(5000, L'A');
  CEarthquake q;
  // The scan stops at the length limit, still inside the run of A, so the distance is not reached
  // and 11 items are counted. The place is found by the bar further on.
  EXPECT_EQ(q.Parse((L"20090710183012:1:2:3:4.5:" + longRegion + L"|25|Tokyo|Japan|TYO").c_str()), 11);
  EXPECT_EQ(q.region.GetLength(), kMaxEarthquakeRegionChars);
  EXPECT_EQ(q.distance, 0);
  EXPECT_STREQ(q.nearestPlace, L"Tokyo");
  EXPECT_STREQ(q.nearestPlaceCode, L"TYO");
  EXPECT_FALSE(q.IsInvalid());
}

TEST_F(EarthquakeTest, InvalidQuakes) {
  struct Case {
    const char* what;
    std::wstring text;
    bool invalid;
  };
  // Magnitude 0.05 is too small and 0.1 is accepted. A value that is not finite spoils the quake
  // in any of the four numbers, and 1e300 is too large for a float. A NaN compares false with
  // every limit, so a test such as magnitude < limit would not reject it.
  const Case cases[] = {
      {"valid", kHonshu, false},
      {"magnitude 0.05", L"20090710183012:35.5:-139.2:10:0.05:REGION|1|P|R|C", true},
      {"magnitude 0.1", L"20090710183012:35.5:-139.2:10:0.1:REGION|1|P|R|C", false},
      {"year 0", L"00000710183012:35.5:-139.2:10:5:REGION|1|P|R|C", true},
      {"nan magnitude", L"20090710183012:35.5:-139.2:10:nan:REGION|1|P|R|C", true},
      {"inf magnitude", L"20090710183012:35.5:-139.2:10:inf:REGION|1|P|R|C", true},
      {"nan latitude", L"20090710183012:nan:-139.2:10:5:REGION|1|P|R|C", true},
      {"-inf longitude", L"20090710183012:35.5:-inf:10:5:REGION|1|P|R|C", true},
      {"nan depth", L"20090710183012:35.5:-139.2:nan:5:REGION|1|P|R|C", true},
      {"beyond float", L"20090710183012:35.5:-139.2:1e300:5:REGION|1|P|R|C", true},
      {"not a quake", L"garbage", true},
      {"empty", L"", true},
  };
  for (const Case& c : cases) {
    CEarthquake q;
    q.Parse(c.text.c_str());
    EXPECT_EQ(q.IsInvalid(), c.invalid) << c.what;
  }
  CEarthquake cleared = Quake(At(2009, 7, 10), 1, 2);
  cleared.Clear();
  EXPECT_TRUE(cleared.IsInvalid());
  EXPECT_TRUE(cleared.region.IsEmpty());
  EXPECT_EQ(cleared.time.wYear, 0);
}

TEST_F(EarthquakeTest, SameQuakeWithinAMinuteAndADegree) {
  // Ten seconds before midnight, so the 30 s case falls on the next date at 00:00:20 and the
  // comparison has to work across days. Both limits are exclusive: 59 s matches and 60 s does not,
  // nor does a latitude exactly one degree off.
  const CEarthquake base = Quake(At(2009, 7, 10, 23, 59, 50), 35.5f, -139.2f);
  struct Case {
    const char* what;
    SYSTEMTIME time;
    float lat, lon;
    bool same;
  };
  const Case cases[] = {
      {"30 s later, 0.5 degrees off", At(2009, 7, 11, 0, 0, 20), 36.0f, -139.7f, true},
      {"59 s earlier", At(2009, 7, 10, 23, 58, 51), 35.5f, -139.2f, true},
      {"60 s later", At(2009, 7, 11, 0, 0, 50), 35.5f, -139.2f, false},
      {"a day later", At(2009, 7, 11, 23, 59, 50), 35.5f, -139.2f, false},
      {"latitude 1 degree off", At(2009, 7, 10, 23, 59, 50), 36.5f, -139.2f, false},
      {"longitude 0.9 degrees off", At(2009, 7, 10, 23, 59, 50), 35.5f, -138.3f, true},
      {"longitude 1.5 degrees off", At(2009, 7, 10, 23, 59, 50), 35.5f, -140.7f, false},
  };
  for (const Case& c : cases) {
    const CEarthquake other = Quake(c.time, c.lat, c.lon);
    // Asked both ways round, since the rule has to be symmetric.
    EXPECT_EQ(base.IsSame(other), c.same) << c.what;
    EXPECT_EQ(other.IsSame(base), c.same) << c.what;
  }
}

// A factory that can be made to fail, counting what it made.
class TestList : public CEarthquakeList {
 public:
  // Cleared here because virtual calls made from the base destructor no longer reach this class.
  ~TestList() override { Clear(); }
  CArrayElement* CreateElement() override {
    // failElementAt is the number of elements made before the failure; -1 matches no count.
    // created stays put on failure, so further calls fail too.
    if (failElementAt == created) return nullptr;
    ++created;
    return CEarthquakeList::CreateElement();
  }
  CArrayElement** AllocPointers(int n) override {
    if (failPointers) return nullptr;
    allocations.push_back(n);
    return CEarthquakeList::AllocPointers(n);
  }
  int created = 0;
  int failElementAt = -1;
  bool failPointers = false;
  std::vector<int> allocations;
};

TEST_F(EarthquakeTest, ListGrowsInStepsOfTenThroughItsFactory) {
  TestList list;
  for (int i = 0; i < 9; ++i) EXPECT_EQ(list.AddOrUpdate(Quake(At(2009, 7, 1 + i), 0, 0)), 1);
  EXPECT_EQ(list.GetCount(), 9);
  EXPECT_EQ(list.GetCapacity(), 10);
  // The tenth does not fit below the capacity: the array grows first.
  EXPECT_EQ(list.AddOrUpdate(Quake(At(2009, 7, 10), 0, 0)), 1);
  EXPECT_EQ(list.GetCapacity(), 20);
  // AllocPointers is asked for the whole new size, not the step. Twenty elements made in all mean
  // that the first ten were carried over and that each slot gets its element before it is used.
  EXPECT_EQ(list.allocations, (std::vector<int>{10, 20}));
  EXPECT_EQ(list.created, 20);
  for (int i = 0; i < 10; ++i) {
    CEarthquake q;
    ASSERT_TRUE(list.CopyAt(i, &q));
    EXPECT_EQ(q.time.wDay, 1 + i);
  }
  CEarthquake none;
  // Index 10 lies within the capacity of 20 but past the count, so it is refused.
  EXPECT_FALSE(list.CopyAt(10, &none));
  EXPECT_FALSE(list.CopyAt(-1, &none));

  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetCapacity(), 0);
}

TEST_F(EarthquakeTest, AFailedGrowthStillUsesTheLastSlotThenAddsNothing) {
  struct Case {
    const char* what;
    bool failPointers;
    int failElementAt;
  };
  const Case cases[] = {{"no pointer array", true, -1}, {"an element of the new step", false, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestList list;
    for (int i = 0; i < 9; ++i) list.AddOrUpdate(Quake(At(2009, 7, 1 + i), 0, 0));
    // Set after the first step, so ten slots exist. With failElementAt at 15 and ten elements
    // made, the new step breaks off after five; the capacity stays at 10 either way.
    list.failPointers = c.failPointers;
    list.failElementAt = c.failElementAt;
    EXPECT_EQ(list.AddOrUpdate(Quake(At(2009, 7, 20), 0, 0)), 1);
    EXPECT_EQ(list.GetCount(), 10);
    EXPECT_EQ(list.GetCapacity(), 10);
    // Zero means that the count did not grow, whether the quake found no room or, as below, was
    // merged.
    EXPECT_EQ(list.AddOrUpdate(Quake(At(2009, 7, 21), 0, 0)), 0);
    EXPECT_EQ(list.GetCount(), 10);
    // A duplicate still updates in place.
    EXPECT_EQ(list.AddOrUpdate(Quake(At(2009, 7, 20), 0.5f, 0, 6.5f)), 0);
    CEarthquake q;
    ASSERT_TRUE(list.CopyAt(9, &q));
    EXPECT_FLOAT_EQ(q.magnitude, 6.5f);
  }
  TestList empty;
  empty.failPointers = true;
  EXPECT_EQ(empty.AddOrUpdate(Quake(At(2009, 7, 1), 0, 0)), 0);
  EXPECT_EQ(empty.GetCount(), 0);
}

TEST_F(EarthquakeTest, LoadReadsUpToTheFirstGapAndMergesDuplicates) {
  for (int n = 0; n < 5; ++n) PutQuake(n, QuakeText(At(2009, 7, 1 + n, 6), 10.0 * n, 20, 4.0 + n, L"R"));
  PutQuake(7, QuakeText(At(2009, 7, 20), 0, 0, 5, L"NEVER READ"));
  EXPECT_TRUE(LoadEarthquakes());
  {
    // Ends with the block, before the next load changes the elements its pointers refer to.
    CEarthquakeListReader reader(g_earthquakes);
    ASSERT_EQ(reader.GetCount(), 5);
    for (int i = 0; i < 5; ++i) {
      ASSERT_NE(reader.GetAt(i), nullptr);
      EXPECT_EQ(reader.GetAt(i)->time.wDay, 1 + i);
      EXPECT_FLOAT_EQ(reader.GetAt(i)->magnitude, 4.0f + i);
    }
    EXPECT_EQ(reader.GetAt(5), nullptr);
  }

  // The same quake reported twice (30 s apart, within half a degree) and an unreadable value.
  PutQuake(5, L"20090701060030:0.4:20.4:12:4.2:UPDATED REGION|8|Town|Land|TWN");
  PutQuake(6, L"not a quake");
  // With 0005 and 0006 now present the gap is closed, and 0007 would be read as well.
  RegDeleteValueHKCU(kEarthquakesKey, L"0007");
  EXPECT_TRUE(LoadEarthquakes());
  CEarthquakeListReader reader(g_earthquakes);
  // Five quakes plus one: 0005 merges into the first, while the unreadable 0006 keeps a slot as an
  // invalid quake instead of ending the load.
  ASSERT_EQ(reader.GetCount(), 6);
  const CEarthquake* merged = reader.GetAt(0);
  EXPECT_STREQ(merged->region, L"UPDATED REGION");
  EXPECT_EQ(merged->time.wSecond, 30);
  EXPECT_FLOAT_EQ(merged->magnitude, 4.2f);
  EXPECT_STREQ(merged->nearestPlaceCode, L"TWN");
  EXPECT_TRUE(reader.GetAt(5)->IsInvalid());
  EXPECT_FALSE(reader.GetAt(4)->IsInvalid());
}

TEST_F(EarthquakeTest, LoadWithoutTheKeyEmptiesTheList) {
  PutQuake(0, kHonshu);
  LoadEarthquakes();
  ASSERT_EQ(g_earthquakes.GetCount(), 1);
  RegDeleteKeyW(HKEY_CURRENT_USER, kEarthquakesKey);
  EXPECT_TRUE(LoadEarthquakes());
  EXPECT_EQ(g_earthquakes.GetCount(), 0);
}

TEST_F(EarthquakeTest, ThreeHundredQuakesKeepTheirOrder) {
  // One quake every 10 minutes going back from now, spread over the globe.
  std::vector<std::wstring> texts;
  // Ten minutes between neighbours rules out merging, which needs less than one, so all 300 stay
  // apart. The multipliers scatter the places over -80 to 79 and -179 to 178 degrees.
  for (int n = 0; n < 300; ++n) {
    const SYSTEMTIME t = nbtest::FromNow(-10 * n);
    const double lat = -80.0 + (n * 37) % 160;
    const double lon = -179.0 + (n * 53) % 358;
    texts.push_back(QuakeText(t, lat, lon, 2.5 + (n % 50) / 10.0, L"REGION " + std::to_wstring(n)));
    PutQuake(n, texts.back());
  }
  ApplyReg(
      "REGEDIT4\n[HKEY_CURRENT_USER\\SOFTWARE\\QORV\\Nimbrel\\Earthquakes]\n"
      "\"EarthquakeDownloadTimeStamp\"=\"2009/7/12 11:45:00\"\n");
  EXPECT_TRUE(LoadEarthquakes());
  {
    CEarthquakeListReader reader(g_earthquakes);
    ASSERT_EQ(reader.GetCount(), 300);
    for (int n = 0; n < 300; ++n) {
      const CEarthquake* q = reader.GetAt(n);
      ASSERT_NE(q, nullptr);
      EXPECT_FALSE(q->IsInvalid()) << n;
      EXPECT_EQ(std::wstring(q->region), L"REGION " + std::to_wstring(n));
      EXPECT_TRUE(SameTime(q->time, nbtest::FromNow(-10 * n))) << n;
    }
  }
  SYSTEMTIME stamp{};
  EXPECT_EQ(GetEarthquakeDownloadTimeStamp(&stamp), &stamp);
  EXPECT_TRUE(SameTime(stamp, At(2009, 7, 12, 11, 45, 0)));

  RegDeleteValueHKCU(kEarthquakesKey, L"EarthquakeDownloadTimeStamp");
  // Filled first, so that a missing value is seen to zero the time rather than leave it alone.
  stamp = At(2001, 1, 1);
  GetEarthquakeDownloadTimeStamp(&stamp);
  EXPECT_TRUE(SameTime(stamp, SYSTEMTIME{}));
}

TEST_F(EarthquakeTest, FixtureStoreLoads) {
  ApplyEventsFixture("earthquakes.reg");
  EXPECT_TRUE(LoadEarthquakes());
  CEarthquakeListReader reader(g_earthquakes);
  // 0002 repeats 0000 and merges into it; 0004 is missing, so 0005 is not read.
  ASSERT_EQ(reader.GetCount(), 3);
  const CEarthquake* honshu = reader.GetAt(0);
  EXPECT_STREQ(honshu->region, L"NEAR EAST COAST OF HONSHU, JAPAN");
  EXPECT_FLOAT_EQ(honshu->magnitude, 5.4f);
  EXPECT_EQ(honshu->distance, 25);
  EXPECT_STREQ(honshu->nearestPlace, L"Tokyo");
  EXPECT_STREQ(reader.GetAt(1)->region, L"MID-ATLANTIC RIDGE");
  EXPECT_TRUE(reader.GetAt(1)->nearestPlaceCode.IsEmpty());
  EXPECT_TRUE(reader.GetAt(2)->IsInvalid());
  SYSTEMTIME stamp{};
  GetEarthquakeDownloadTimeStamp(&stamp);
  EXPECT_TRUE(SameTime(stamp, At(2009, 7, 10, 19, 0, 0)));
}

// The data worker reloads while the UI thread walks the list under a reader.
TEST_F(EarthquakeTest, ReloadingWhileReading) {
  for (int n = 0; n < 40; ++n)
    PutQuake(n, QuakeText(nbtest::FromNow(-10 * n), n, n, 5.0, L"R" + std::to_wstring(n)));
  LoadEarthquakes();
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    for (int i = 0; i < 30; ++i) LoadEarthquakes();
    stop = true;
  });
  int walks = 0;
  while (!stop) {
    CEarthquakeListReader reader(g_earthquakes);
    const int count = reader.GetCount();
    // A reader may meet the list empty or full, but not partly filled while LoadEarthquakes is at
    // work. Below, R0 to R9 have two characters and R10 onwards three.
    EXPECT_TRUE(count == 0 || count == 40) << count;
    for (int i = 0; i < count; ++i) EXPECT_EQ(reader.GetAt(i)->region.GetLength(), i < 10 ? 2 : 3);
    ++walks;
  }
  worker.join();
  EXPECT_GT(walks, 0);
}

// The merge rule read plainly: the first element in use that IsSame takes the new quake's fields.
std::vector<CEarthquake> MergeByScan(const std::vector<CEarthquake>& added) {
  std::vector<CEarthquake> merged;
  for (const CEarthquake& quake : added) {
    // Elements are compared by their current fields. If one at 10:00:00 takes a quake at 10:00:50,
    // a quake at 10:01:30 then matches it too, 40 s away, though it is 90 s from the first time. A
    // quake that matches several goes to the earliest.
    size_t same = 0;
    while (same < merged.size() && !merged[same].IsSame(quake)) ++same;
    if (same == merged.size()) merged.emplace_back();
    merged[same].Assign(quake);
  }
  return merged;
}

TEST_F(EarthquakeTest, MergesAsAScanFromTheStartWouldAcrossMinutesDaysAndYears) {
  // Times a few seconds either side of minute, midnight, month and year ends (also before 2005,
  // where every date counts as one day, and an empty time), places within and beyond a degree;
  // updates move quakes to other minutes, where later ones must still find them.
  const SYSTEMTIME bases[] = {At(2009, 7, 10, 18, 30, 0),   At(2009, 7, 10, 23, 59, 30),
                              At(2008, 12, 31, 23, 59, 45), At(2009, 2, 28, 23, 59, 50),
                              At(2003, 5, 5, 10, 0, 0),     SYSTEMTIME{}};
  // A fixed seed gives the same 600 quakes on each run. The low bits of such a generator repeat
  // quickly, so next drops eight of them.
  std::uint32_t seed = 7;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
  };
  std::vector<CEarthquake> added;
  for (int n = 0; n < 600; ++n) {
    SYSTEMTIME t = bases[next(6)];
    const int seconds = next(181) - 90;
    // A shift of up to 90 s either way: 18:30:00 less 45 s is 66600 - 45 = 66555, or 18:29:15. One
    // that would leave the day is dropped, so the date needs no carry, and the empty time stays
    // empty.
    const int total = t.wHour * 3600 + t.wMinute * 60 + t.wSecond + seconds;
    if (t.wYear != 0 && total >= 0 && total < 86400) {
      t.wHour = static_cast<WORD>(total / 3600);
      t.wMinute = static_cast<WORD>(total / 60 % 60);
      t.wSecond = static_cast<WORD>(total % 60);
    }
    // Steps of 0.6 degrees: neighbours may merge, places two steps apart (1.2) may not. The
    // magnitude is the quake's number, so the comparison below shows which quake wrote each
    // element last.
    added.push_back(Quake(t, static_cast<float>(next(5)) * 0.6f, static_cast<float>(next(5)) * 0.6f,
                          static_cast<float>(n)));
  }
  const std::vector<CEarthquake> expected = MergeByScan(added);
  CEarthquakeList list;
  for (const CEarthquake& quake : added) list.AddOrUpdate(quake);
  ASSERT_EQ(list.GetCount(), static_cast<int>(expected.size()));
  ASSERT_LT(expected.size(), added.size()) << "the fixture merges some quakes";
  for (size_t i = 0; i < expected.size(); ++i) {
    CEarthquake q;
    ASSERT_TRUE(list.CopyAt(static_cast<int>(i), &q));
    EXPECT_FLOAT_EQ(q.magnitude, expected[i].magnitude) << i;
    EXPECT_TRUE(SameTime(q.time, expected[i].time)) << i;
  }
}

}  // namespace
