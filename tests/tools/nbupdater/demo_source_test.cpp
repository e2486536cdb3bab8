// The demo source on its own: the same seed and clock give the same data, daylight rules, places
// near a position, and the METAR and TAF texts the station views parse.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <vector>

#include "tests/support/system_time.h"
#include "tools/nbupdater/sources/data_source.h"
#include "tools/nbupdater/sources/demo_model.h"
#include "tools/nbupdater/sources/work_threads.h"
#include "weatherdata/icao_station.h"
#include "weatherdata/weather_forecast.h"
#include "weatherdata/weather_values.h"

namespace {

using nbupdater::CreateDataSource;
using nbupdater::PlaceInfo;
using nbupdater::WeatherUpdate;

SYSTEMTIME At(int y, int mo, int d, int h, int mi) { return nbtest::MakeSystemTime(y, mo, d, h, mi); }

const std::wstring* Find(const WeatherUpdate& u, const std::wstring& name) {
  for (const nbupdater::RegValue& v : u.values)
    if (v.name == name && !v.remove) return &v.text;
  return nullptr;
}

TEST(DemoSourceTest, SameSeedAndClockGiveTheSameData) {
  const SYSTEMTIME now = At(2026, 3, 2, 14, 7);
  auto one = CreateDataSource(L"demo", 7), two = CreateDataSource(L"demo", 7),
       other = CreateDataSource(L"demo", 8);
  ASSERT_TRUE(one && two && other);
  EXPECT_EQ(CreateDataSource(L"nosuch", 7), nullptr);
  const PlaceInfo place = one->DefaultPlaces()[3];
  WeatherUpdate a, b, c;
  ASSERT_TRUE(one->Weather(place, now, nbupdater::kFetchAll, -1, &a));
  ASSERT_TRUE(two->Weather(place, now, nbupdater::kFetchAll, -1, &b));
  ASSERT_TRUE(other->Weather(place, now, nbupdater::kFetchAll, -1, &c));
  EXPECT_EQ(a.values, b.values);
  ASSERT_EQ(a.maps.size(), b.maps.size());
  for (size_t m = 0; m < a.maps.size(); ++m) EXPECT_EQ(a.maps[m].frames, b.maps[m].frames);
  EXPECT_NE(a.values, c.values) << "another seed, other weather";

  std::vector<std::wstring> q1, q2;
  ASSERT_TRUE(one->Earthquakes(now, &q1));
  ASSERT_TRUE(two->Earthquakes(now, &q2));
  EXPECT_EQ(q1, q2);
  std::vector<nbupdater::EventValue> e1, e2;
  const std::vector<PlaceInfo> places = one->DefaultPlaces();
  ASSERT_TRUE(one->Events(places, now, &e1));
  ASSERT_TRUE(two->Events(places, now, &e2));
  EXPECT_EQ(e1, e2);
}

// The rain moves between frames: where it rains, the first and the last frame differ.
TEST(DemoSourceTest, RadarFramesMoveWithTheRain) {
  auto source = CreateDataSource(L"demo", 1);
  int moving = 0;
  for (const PlaceInfo& place : source->DefaultPlaces()) {
    WeatherUpdate u;
    ASSERT_TRUE(source->Weather(place, At(2026, 1, 10, 6, 0), nbupdater::kFetchMaps, 0, &u));
    ASSERT_EQ(u.maps.size(), 1u);
    ASSERT_EQ(u.maps[0].frames.size(), 8u);
    EXPECT_EQ(u.maps[0].thumbnails.size(), 8u);
    EXPECT_EQ(u.maps[0].thumbnails[0].width, 24);  // a square of the qvga thumbnail size
    EXPECT_EQ(u.maps[0].thumbnails[0].height, 24);
    EXPECT_EQ(u.preview.width, 0);  // one map fetched: the preview stays as it is
    moving += u.maps[0].frames.front() != u.maps[0].frames.back() ? 1 : 0;
  }
  EXPECT_GT(moving, 0);

  WeatherUpdate iconOnly;
  ASSERT_TRUE(source->Weather(source->DefaultPlaces()[0], At(2026, 1, 10, 6, 0), nbupdater::kFetchMaps, 1000,
                              &iconOnly));
  EXPECT_TRUE(iconOnly.maps.empty());
  // The preview: every map's newest thumbnail in a strip cell of its own.
  const size_t maps = source->DefaultPlaces()[0].maps.size();
  EXPECT_EQ(iconOnly.preview.width, static_cast<int>(maps) * 25);
  EXPECT_EQ(iconOnly.preview.height, 24);
}

// The frame's field is the model's, bit for bit: over its area, at its edges and beyond them
// (where it hashes as the model does), for a radar area, a region across the date line and the
// whole world.
TEST(DemoSourceTest, ACloudFrameGivesTheModelsNumbersExactly) {
  const nbupdater::demo::CWeatherModel model(5);
  struct Area {
    double south, north, west, east;
  };
  const Area areas[] = {{50.0, 53.0, -2.5, 2.5}, {-45.0, -15.0, 165.0, 205.0}, {-90.0, 90.0, -180.0, 180.0}};
  const std::int64_t epoch = nbupdater::demo::ToEpoch(At(2026, 3, 1, 12, 0));
  int compared = 0;
  for (const Area& a : areas) {
    const nbupdater::demo::CCloudFrame frame(model, epoch, a.south, a.north, a.west, a.east);
    for (int y = -2; y <= 22; ++y) {
      const double latitude = a.north - (y + 0.5) / 20.0 * (a.north - a.south);
      const nbupdater::demo::CCloudFrame::Row row = frame.RowAt(latitude);
      for (int pass = 0; pass < 2; ++pass) {
        for (int x = -2; x <= 22; ++x) {
          // The second pass finds the columns' longitudes known; column 3 gets another one.
          double longitude = a.west + (x + 0.5) / 20.0 * (a.east - a.west);
          if (pass == 1 && x == 3) longitude += 0.01;
          const double expected = model.Cloud(latitude, longitude, epoch);
          const double got = row.Cloud(x, longitude);
          ASSERT_EQ(std::memcmp(&expected, &got, sizeof got), 0)
              << "area " << a.south << " row " << y << " column " << x << ": " << expected << " vs " << got;
          ++compared;
        }
      }
    }
  }
  EXPECT_GT(compared, 3000);
}

// A map the updater cannot draw (its size or corners are unusable) keeps no frames: the
// location still gets its other maps and no preview.
TEST(DemoSourceTest, AMapWithoutFramesGivesNoPreview) {
  auto source = CreateDataSource(L"demo", 1);
  PlaceInfo place = source->DefaultPlaces()[1];
  place.maps[0].frames = 0;
  WeatherUpdate u;
  ASSERT_TRUE(source->Weather(place, At(2026, 1, 10, 6, 0), nbupdater::kFetchMaps, -1, &u));
  ASSERT_EQ(u.maps.size(), place.maps.size());
  EXPECT_TRUE(u.maps[0].frames.empty());
  EXPECT_EQ(u.preview.width, 0);
  EXPECT_EQ(u.maps[1].frames.size(), 1u);
}

// Every index runs once, nested calls included, however many helpers there are; a queued job's
// result is there when asked for.
TEST(DemoSourceTest, WorkThreadsRunEveryJobOnce) {
  std::vector<std::atomic<int>> runs(64 * 16);
  nbupdater::ParallelFor(64, [&](int i) {
    nbupdater::ParallelFor(16, [&](int j) { runs[static_cast<size_t>(i * 16 + j)].fetch_add(1); });
  });
  int wrong = 0;
  for (const std::atomic<int>& r : runs) wrong += r.load() != 1 ? 1 : 0;
  EXPECT_EQ(wrong, 0);
  std::vector<nbupdater::StartedWork<int>> started;
  for (int i = 0; i < 40; ++i)
    started.emplace_back([i] {
      std::atomic<int> sum{0};
      nbupdater::ParallelFor(10, [&](int j) { sum.fetch_add(i + j); });
      return sum.load();
    });
  for (int i = 0; i < 40; ++i) EXPECT_EQ(started[static_cast<size_t>(i)].Get(), 10 * i + 45);
}

TEST(DemoSourceTest, DaylightRules) {
  auto source = CreateDataSource(L"demo", 1);
  const std::vector<PlaceInfo> places = source->DefaultPlaces();
  struct Case {
    size_t place;
    SYSTEMTIME utc;
    double offset;
  };
  const Case cases[] = {
      {0, At(2026, 3, 29, 0, 59), 0.0},  // London: the last Sunday of March, 01:00 UTC
      {0, At(2026, 3, 29, 1, 0), 1.0},
      {0, At(2026, 10, 25, 0, 59), 1.0},
      {0, At(2026, 10, 25, 1, 0), 0.0},
      {1, At(2026, 3, 8, 6, 59), -5.0},  // New York: second Sunday of March, 02:00 local
      {1, At(2026, 3, 8, 7, 0), -4.0},
      {1, At(2026, 11, 1, 6, 0), -5.0},
      {2, At(2026, 1, 15, 0, 0), 11.0},  // Sydney: summer in January
      {2, At(2026, 7, 15, 0, 0), 10.0},
      {3, At(2026, 7, 15, 0, 0), 9.0},  // Tokyo: none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << places[c.place].code.c_str() << " " << c.utc.wMonth << "/"
                                    << c.utc.wDay << " " << c.utc.wHour << ":" << c.utc.wMinute);
    EXPECT_DOUBLE_EQ(nbupdater::PlaceOffsetHours(places[c.place], c.utc), c.offset);
  }
}

TEST(DemoSourceTest, PlacesNearAPosition) {
  auto source = CreateDataSource(L"demo", 1);
  PlaceInfo place;
  ASSERT_TRUE(source->PlaceNear(51.3, 0.4, &place));
  EXPECT_EQ(place.code, L"GBLON");
  ASSERT_TRUE(source->PlaceNear(-45.0, 150.0, &place));
  EXPECT_TRUE(IsSafeCityCode(place.code.c_str())) << place.code.c_str();
  EXPECT_EQ(place.stations.size(), 3u);
  EXPECT_GT(place.timeZoneId, 0);
  for (const nbupdater::StationInfo& s : place.stations) {
    CICAOStation parsed;
    const std::wstring line = s.code + L"|1|2|3|" + s.name;
    EXPECT_TRUE(parsed.Parse(line.c_str()));
  }
  EXPECT_FALSE(source->PlaceNear(95.0, 0.0, &place));
  EXPECT_FALSE(source->PlaceNear(0.0, 181.0, &place));
}

TEST(DemoSourceTest, StationReportsAndForecastsAsTheViewsReadThem) {
  auto source = CreateDataSource(L"demo", 3);
  const SYSTEMTIME now = At(2026, 5, 12, 10, 55);
  for (const PlaceInfo& place : source->DefaultPlaces()) {
    SCOPED_TRACE(place.code.c_str());
    WeatherUpdate u;
    ASSERT_TRUE(source->Weather(place, now, nbupdater::kFetchWeather, -1, &u));
    EXPECT_EQ(u.currentStations, static_cast<int>(place.stations.size()));
    for (int i = 0; i < u.currentStations; ++i) {
      const std::wstring* md = Find(u, L"MD00" + std::to_wstring(i));
      const std::wstring* td = Find(u, L"TD00" + std::to_wstring(i));
      ASSERT_TRUE(md && td);
      CWeatherRecord r;
      r.ParseCurrentText(md->c_str());
      EXPECT_EQ(r.time.wHour, 10);
      EXPECT_EQ(r.time.wMinute, 50) << "reports at 20 and 50 past the hour";
      ASSERT_NE(r.GetMetarText(), nullptr);
      const std::wstring metar = r.GetMetarText();
      EXPECT_EQ(metar.substr(0, 12), place.stations[static_cast<size_t>(i)].code + L" 121050Z");
      EXPECT_EQ(metar.find(L'|'), std::wstring::npos);
      SYSTEMTIME issued{};
      ASSERT_TRUE(ParseMetarDayTime(td->c_str(), &issued, 0.0f));
      EXPECT_EQ(issued.wDay, 12);
      EXPECT_EQ(issued.wHour, 6);
    }
    // The forecast runs forward: the periods as written are in time order and all valid.
    SYSTEMTIME previous{};
    int periods = 0;
    for (int i = 0; i < u.forecastRecords; ++i) {
      const std::wstring* wd = Find(u, (i < 10 ? L"WD00" : L"WD0") + std::to_wstring(i));
      ASSERT_NE(wd, nullptr) << i;
      CWeatherRecord r;
      r.ParseForecastText(wd->c_str());
      EXPECT_TRUE(r.IsValid()) << wd->c_str();
      EXPECT_GE(r.iconCode, 0);
      if (periods++ > 0) {
        EXPECT_GE(nbupdater::demo::ToEpoch(r.time), nbupdater::demo::ToEpoch(previous));
      }
      previous = r.time;
    }
    EXPECT_EQ(periods, 55);
  }
}

TEST(DemoSourceTest, DailyForecastsStartAtThePlacesOwnDate) {
  auto source = CreateDataSource(L"demo", 3);
  // 23:30 UTC on the 12th: already the 13th in Tokyo and in London (summer time), still the
  // 12th in New York.
  const SYSTEMTIME now = At(2026, 5, 12, 23, 30);
  const struct {
    const wchar_t* code;
    int firstDay;
  } cases[] = {{L"JPTYO", 13}, {L"USNYC", 12}, {L"GBLON", 13}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const PlaceInfo* place = nullptr;
    const std::vector<PlaceInfo> places = source->DefaultPlaces();
    for (const PlaceInfo& p : places)
      if (p.code == c.code) place = &p;
    ASSERT_NE(place, nullptr);
    WeatherUpdate u;
    ASSERT_TRUE(source->Weather(*place, now, nbupdater::kFetchWeather, -1, &u));
    int firstDay = -1;
    for (int i = 0; i < u.forecastRecords && firstDay < 0; ++i) {
      const std::wstring* wd = Find(u, (i < 10 ? L"WD00" : L"WD0") + std::to_wstring(i));
      ASSERT_NE(wd, nullptr) << i;
      CWeatherRecord r;
      r.ParseForecastText(wd->c_str());
      if (!r.hasTime) firstDay = r.time.wDay;
    }
    EXPECT_EQ(firstDay, c.firstDay);
  }
}

}  // namespace
