#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/date_time.h"
#include "records_test_support.h"
#include "weatherdata/weather_record_list.h"

using nbtest::At;
using nbtest::Climate;
using nbtest::Rec;
using nbtest::Stamp;
using nbtest::Stamps;

namespace {

class RecordListTest : public nbtest::RecordsTest {
 protected:
  void Fill(CWeatherRecordList& list, const std::vector<CWeatherRecord>& records, bool historical = true) {
    for (const CWeatherRecord& r : records) list.AddOrMerge(r, nullptr, historical);
  }
};

TEST_F(RecordListTest, AddOrMergeKeepsKindsApartAndMergesClimateMonths) {
  CWeatherRecordList list;
  CWeatherRecord day = Rec(2009, 7, 12);
  CWeatherRecord timed = Rec(2009, 7, 12, 0);
  list.AddOrMerge(day, nullptr, false);
  list.AddOrMerge(timed, nullptr, false);
  EXPECT_EQ(list.Count(), 2) << "same time, one timed and one not: both kept";

  CWeatherRecord replacement = Rec(2009, 7, 12, -1, 25.0);
  list.AddOrMerge(replacement, nullptr, false);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_DOUBLE_EQ(list.At(0)->temperature.value, 25.0) << "same time and kind: replaced";

  CWeatherRecordList climate;
  climate.AddOrMerge(Climate(7, 23.0), nullptr, true);
  climate.AddOrMerge(Climate(8, 22.0), nullptr, true);
  CWeatherRecord july = Climate(7, -10000);
  july.low.Set(13.0, 0);
  july.rainDays = -1.0f;
  climate.AddOrMerge(july, nullptr, true);
  ASSERT_EQ(climate.Count(), 2);
  EXPECT_DOUBLE_EQ(climate.At(0)->high.value, 23.0) << "an invalid new high keeps the existing one";
  EXPECT_DOUBLE_EQ(climate.At(0)->low.value, 13.0);
}

TEST_F(RecordListTest, AddOrMergeDropsOldForecastPeriodsOnly) {
  const SYSTEMTIME now = nbtest::kNow;
  CWeatherRecordList forecast, historical;
  for (int day : {9, 10, 12}) {
    forecast.AddOrMerge(Rec(2009, 7, day), &now, false);
    historical.AddOrMerge(Rec(2009, 7, day), &now, true);
  }
  EXPECT_EQ(forecast.Count(), 2) << "three days before now is dropped, two days kept";
  EXPECT_EQ(historical.Count(), 3);
}

TEST_F(RecordListTest, GrowsAndShrinksInStepsOfTen) {
  CWeatherRecordList list;
  for (int i = 0; i < 25; ++i) {
    CWeatherRecord r = Rec(2009, 7, 12, 0, i);
    r.time.wMinute = static_cast<WORD>(i);
    list.AddOrMerge(r, nullptr, true);
  }
  EXPECT_EQ(list.Count(), 25);
  EXPECT_EQ(list.Capacity(), 30);
  for (int i = 0; i < 25; ++i) EXPECT_DOUBLE_EQ(list.At(i)->temperature.value, i) << "kept across growth";
  for (int i = 0; i < 5; ++i) list.Remove(list.At(0));
  ASSERT_EQ(list.Count(), 20);
  EXPECT_DOUBLE_EQ(list.At(0)->temperature.value, 5.0);
  EXPECT_DOUBLE_EQ(list.At(19)->temperature.value, 24.0);
  EXPECT_TRUE(list.Shrink());
  EXPECT_EQ(list.Capacity(), 30) << "capacity within count + 10 stays";
  list.Remove(list.At(3));
  EXPECT_DOUBLE_EQ(list.At(3)->temperature.value, 9.0) << "later records move down";
  EXPECT_TRUE(list.Shrink());
  EXPECT_EQ(list.Capacity(), 19);
  EXPECT_DOUBLE_EQ(list.At(18)->temperature.value, 24.0);
  CWeatherRecord outside = Rec(2009, 7, 12);
  list.Remove(&outside);
  EXPECT_EQ(list.Count(), 19) << "a record not in the list removes nothing";
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 0);
  EXPECT_EQ(list.FindFirstFrom(nullptr), nullptr);
}

TEST_F(RecordListTest, SortOrdersByTimeAndPurgesForecasts) {
  struct Case {
    const char* name;
    std::vector<CWeatherRecord> records;
    bool historical;
    std::vector<int> expected;
  };
  CWeatherRecord invalid = Rec(2009, 7, 13);
  invalid.valid = false;
  const std::vector<Case> cases = {
      {"unordered, nothing old",
       {Rec(2009, 7, 13), Rec(2009, 7, 12, 6), Rec(2009, 7, 12), Rec(2009, 7, 12, 18)},
       false,
       {1299, 1206, 1218, 1399}},
      // 60 h, 50 h and 30 h old, then an invalid record.
      {"leading old periods and an invalid one",
       {Rec(2009, 7, 10, 6), Rec(2009, 7, 10, 0), Rec(2009, 7, 11, 6), invalid},
       false,
       {1106}},
      {"historical lists are not purged",
       {Rec(2009, 7, 12), Rec(2009, 7, 1), invalid},
       true,
       {199, 1299, 1399}},
  };
  for (const Case& c : cases) {
    CWeatherRecordList list;
    for (const CWeatherRecord& r : c.records) {
      // Appended whole: AddOrMerge would not copy the invalid one.
      list.AddOrMerge(r, nullptr, true);
      if (!r.valid) {
        CWeatherRecord* last = list.At(list.Count() - 1);
        *last = r;
      }
    }
    list.Sort(c.historical);
    EXPECT_EQ(Stamps(list), c.expected) << c.name;
  }
}

TEST_F(RecordListTest, SortKeepsInvalidRecordsWhole) {
  // An invalid record moved by the sort must not turn into a copy of a valid one.
  CWeatherRecordList list;
  list.AddOrMerge(Rec(2009, 7, 13), nullptr, true);
  list.AddOrMerge(Rec(2009, 7, 14), nullptr, true);
  CWeatherRecord* second = list.At(1);
  second->valid = false;
  second->time = SYSTEMTIME{};
  list.Sort(true);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_FALSE(list.At(0)->valid);
  EXPECT_EQ(list.At(1)->time.wDay, 13);
  list.Purge();
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.At(0)->time.wDay, 13);
}

TEST_F(RecordListTest, PurgeRemovesOnlyLeadingOldPeriods) {
  CWeatherRecordList list;
  Fill(list, {Rec(2009, 7, 9), Rec(2009, 7, 11, 6), Rec(2009, 7, 10), Rec(2009, 7, 12)});
  list.Purge();  // unsorted: the 10th follows a recent period and stays
  EXPECT_EQ(Stamps(list), (std::vector<int>{1106, 1099, 1299}));
}

TEST_F(RecordListTest, ValidityQueries) {
  CWeatherRecordList list;
  EXPECT_FALSE(list.HasValidRecord());
  list.AddOrMerge(Rec(2009, 7, 12, 6), nullptr, true);  // six hours old timed forecast
  EXPECT_TRUE(list.HasValidRecord());
  EXPECT_FALSE(list.HasValidDayRecord());
  EXPECT_TRUE(list.HasLiveTimedRecord());
  list.AddOrMerge(Rec(2009, 7, 12), nullptr, true);
  EXPECT_TRUE(list.HasValidDayRecord());

  CWeatherRecord observation = Rec(2009, 7, 12, 7);  // five hours: beyond ExpireCurrentConditions
  observation.isForecast = false;
  CWeatherRecordList stale;
  stale.AddOrMerge(observation, nullptr, true);
  EXPECT_FALSE(stale.HasLiveTimedRecord());
  stale.Clear();
  stale.AddOrMerge(Rec(2008, 6, 1, 6), nullptr, true);  // beyond the very-old limit of a forecast
  EXPECT_FALSE(stale.HasLiveTimedRecord());
  CWeatherRecordList future;
  future.AddOrMerge(Rec(2009, 7, 14, 6), nullptr, true);
  EXPECT_TRUE(future.HasLiveTimedRecord()) << "a period ahead is not expired";
}

// Two days of a forecast: day records with timed periods between them.
class RecordWalkTest : public RecordListTest {
 protected:
  void SetUp() override {
    RecordListTest::SetUp();
    Fill(list_, {Rec(2009, 7, 12), Rec(2009, 7, 12, 6), Rec(2009, 7, 12, 18), Rec(2009, 7, 13),
                 Rec(2009, 7, 13, 6), Rec(2009, 7, 14), Rec(2009, 7, 16), Rec(2009, 7, 16, 12)});
  }
  CWeatherRecordList list_;
};

TEST_F(RecordWalkTest, FindFirstFromAndNextFrom) {
  EXPECT_EQ(Stamp(list_.FindFirstFrom(nullptr)), 1299);
  const SYSTEMTIME noon = At(2009, 7, 12, 12);
  EXPECT_EQ(Stamp(list_.FindFirstFrom(&noon)), 1218);
  EXPECT_EQ(list_.Current(), 2);
  EXPECT_EQ(list_.Cursor(), 3);
  const SYSTEMTIME late = At(2009, 7, 20);
  EXPECT_EQ(list_.FindFirstFrom(&late), nullptr);

  // NextFrom the second record at noon on the 12th: a day record counts from 24 hours before the time,
  // a timed one only from the time on.
  std::vector<int> walk;
  list_.FindFirstFrom(nullptr);
  list_.FindFirstFrom(nullptr);  // cursor 1
  for (CWeatherRecord* r = list_.NextFrom(&noon); r; r = list_.NextFrom(&noon)) walk.push_back(Stamp(r));
  EXPECT_EQ(walk, (std::vector<int>{1218, 1399, 1306, 1499, 1699, 1612}));
  walk.clear();
  const SYSTEMTIME morning14 = At(2009, 7, 14, 9);
  list_.FindFirstFrom(nullptr);
  for (CWeatherRecord* r = list_.NextFrom(&morning14); r; r = list_.NextFrom(&morning14))
    walk.push_back(Stamp(r));
  EXPECT_EQ(walk, (std::vector<int>{1499, 1699, 1612})) << "the 13th ends more than 24 h before";
}

TEST_F(RecordWalkTest, NextDayAndNextTimedAcrossDays) {
  struct Case {
    const char* name;
    int n;
    bool withTime;
    SYSTEMTIME time;
    std::vector<int> expected;  // successive results after FindFirstFrom(null)
  };
  const std::vector<Case> cases = {
      // Without a time each day must lie within 48 hours after the previous one: the 16th is 48 h
      // after the 14th and ends the walk.
      {"days without time", 1, false, {}, {1399, 1499, -1}},
      {"n = 0 acts as 1", 0, false, {}, {1399, 1499, -1}},
      {"n = -3 acts as 1", -3, false, {}, {1399, 1499, -1}},
      {"n = 2 takes every second step", 2, false, {}, {1499, -1}},
      {"days from a time", 1, true, At(2009, 7, 14, 12), {1499, 1699, -1}},
      {"timed without time", 1, false, {}, {1206, 1218, 1306, 1612, -1}},
      {"timed from a time", 1, true, At(2009, 7, 13, 0), {1306, 1612, -1}},
      {"timed, n = 3", 3, false, {}, {1306, -1}},
  };
  for (const Case& c : cases) {
    const bool timed = std::string(c.name).rfind("timed", 0) == 0;
    list_.FindFirstFrom(nullptr);
    std::vector<int> got;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      const SYSTEMTIME* t = c.withTime ? &c.time : nullptr;
      got.push_back(Stamp(timed ? list_.NextTimed(c.n, t) : list_.NextDay(c.n, t)));
    }
    EXPECT_EQ(got, c.expected) << c.name;
  }
  list_.FindFirstFrom(nullptr);
  EXPECT_EQ(Stamp(list_.NextDay(3, nullptr)), -1) << "fewer than three following day records";
}

TEST_F(RecordListTest, FindFirstForDate) {
  CWeatherRecordList climate;
  for (int m = 1; m <= 12; ++m) climate.AddOrMerge(Climate(m, 10 + m), nullptr, true);
  const SYSTEMTIME date2009 = At(2009, 7, 12, 15);
  EXPECT_EQ(climate.FindFirstForDate(&date2009), nullptr) << "a recent date with climate records only";
  const SYSTEMTIME july2005 = At(2005, 7, 1);
  const CWeatherRecord* july = climate.FindFirstForDate(&july2005);
  ASSERT_NE(july, nullptr);
  EXPECT_EQ(july->time.wMonth, 7);
  EXPECT_EQ(climate.Current(), 6);
  EXPECT_EQ(climate.FindFirstForDate(nullptr), climate.At(0));

  CWeatherRecordList days;
  Fill(days, {Rec(2009, 7, 11), Rec(2009, 7, 12, 6), Rec(2009, 7, 12), Rec(2009, 7, 13)});
  // The date's time of day is cleared: the 12th matches itself, not the timed period before it.
  const SYSTEMTIME evening = At(2009, 7, 12, 20);
  EXPECT_EQ(Stamp(days.FindFirstForDate(&evening)), 1299);
  const SYSTEMTIME after = At(2009, 7, 15);
  EXPECT_EQ(days.FindFirstForDate(&after), nullptr);
}

// The list as the record-list rules state it, record against record: the reference for the list's
// own index and sort.
class ReferenceList {
 public:
  void AddOrMerge(const CWeatherRecord& record) {
    for (CWeatherRecord& existing : records_) {
      if (existing.IsClimate()) {
        if (record.IsClimate() && existing.time.wMonth == record.time.wMonth) {
          existing.CopyFrom(record, true);
          return;
        }
        if (record.IsClimate()) continue;
      }
      if (existing.hasTime == record.hasTime && HoursBetween(&record.time, &existing.time) == 0.0f) {
        existing.CopyFrom(record, false);
        return;
      }
    }
    records_.emplace_back();
    records_.back().CopyFrom(record, false);
  }
  void Sort() {
    for (size_t i = 0; i < records_.size(); ++i)
      for (size_t j = i + 1; j < records_.size(); ++j)
        if (HoursBetween(&records_[i].time, &records_[j].time) > 0.0f) std::swap(records_[i], records_[j]);
  }
  std::vector<CWeatherRecord>& Records() { return records_; }

 private:
  std::vector<CWeatherRecord> records_;
};

// Time, kind and the temperature that tells the records apart.
std::vector<std::string> Describe(const std::vector<const CWeatherRecord*>& records) {
  std::vector<std::string> out;
  for (const CWeatherRecord* r : records) {
    const SYSTEMTIME& t = r->time;
    out.push_back(std::to_string(t.wYear) + "/" + std::to_string(t.wMonth) + "/" + std::to_string(t.wDay) +
                  " " + std::to_string(t.wHour) + ":" + std::to_string(t.wMinute) + ":" +
                  std::to_string(t.wSecond) + (r->hasTime ? " timed " : " day ") +
                  std::to_string(r->temperature.value) + (r->high.IsValid() ? " high" : "") +
                  (r->valid ? "" : " invalid"));
  }
  return out;
}

// Records drawn from a small pool of times, so that most of them meet another of the same time:
// climate months, dates before the day count's origin (which all count as one day), fields outside
// the calendar, dates of one week, both kinds, now and then an invalid one; between adds a record of the list
// is retimed through its pointer. The list must end exactly as the reference, equal times included.
TEST_F(RecordListTest, AddOrMergeAndSortMatchTheRecordByRecordRules) {
  std::mt19937 random(17);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto draw = [&](int id) {
    CWeatherRecord r;
    switch (pick(5)) {
      case 0:
        r.time = At(0, 1 + pick(12), 0);
        break;
      case 1:
        r.time = At(2003 + pick(2), 1 + pick(12), 1 + pick(28), pick(2));
        break;
      case 2:
        // Fields outside the calendar: month 0 or above 12, day 0 or past the month's end.
        r.time = At(2005 + pick(2), pick(15), pick(33), pick(2));
        break;
      default:
        r.time = At(2009, 7, 10 + pick(6), pick(3) * 6, pick(2) * 30, pick(2) * 59);
        break;
    }
    r.time.wMilliseconds = static_cast<WORD>(pick(2) * 500);
    r.hasTime = pick(2) == 0;
    r.isForecast = true;
    r.temperature.Set(id, 0);
    if (pick(3) == 0) r.high.Set(id, 0);
    r.valid = pick(12) != 0;
    return r;
  };
  for (int round = 0; round < 300; ++round) {
    CWeatherRecordList list;
    ReferenceList reference;
    const int adds = 1 + pick(60);
    for (int i = 0; i < adds; ++i) {
      const CWeatherRecord r = draw(round * 100 + i);
      list.AddOrMerge(r, nullptr, true);
      reference.AddOrMerge(r);
      if (pick(10) == 0 && list.Count() > 0) {
        const int k = pick(list.Count());
        const SYSTEMTIME retimed = draw(0).time;
        list.At(k)->time = retimed;
        reference.Records()[static_cast<size_t>(k)].time = retimed;
      }
    }
    std::vector<const CWeatherRecord*> mine, theirs;
    for (int i = 0; i < list.Count(); ++i) mine.push_back(list.At(i));
    for (const CWeatherRecord& r : reference.Records()) theirs.push_back(&r);
    ASSERT_EQ(Describe(mine), Describe(theirs)) << "added, round " << round;
    list.Sort(true);
    reference.Sort();
    mine.clear();
    for (int i = 0; i < list.Count(); ++i) mine.push_back(list.At(i));
    ASSERT_EQ(Describe(mine), Describe(theirs)) << "sorted, round " << round;
  }
}

}  // namespace
