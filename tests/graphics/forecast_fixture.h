// Fixture forecasts for the graph suites and benchmarks: a location near London (51.5 N,
// 0.1 W, UTC) with seven day forecasts from 2024-06-10 and 48 hourly records from 00:00 UTC that
// day, whose values follow smooth daily curves.
#pragma once

#include <cmath>

#include "tests/support/system_time.h"
#include "weatherdata/weather_forecast.h"
#include "weatherdata/weather_record.h"

namespace gfxtest {

inline SYSTEMTIME ForecastStart() { return nbtest::MakeSystemTime(2024, 6, 10, 0, 0, 0); }

// A timed record (hour >= 0) or a day record of that day of June 2024.
inline CWeatherRecord ForecastRecord(int day, int hour) {
  CWeatherRecord r;
  r.time = nbtest::MakeSystemTime(2024, 6, day, hour < 0 ? 0 : hour);
  r.hasTime = hour >= 0;
  r.isForecast = true;
  r.valid = true;
  return r;
}

// Seven days (10..16 June) and 48 hours, in time order.
inline void FillFixtureForecast(CWeatherForecast* location) {
  location->Latitude = 51.5;
  location->Longitude = 0.1;
  location->Timezone = 0.0f;
  const int dayIcons[7] = {32, 30, 11, 4, 28, 34, 16};
  const double highs[7] = {24, 21, 17, 19, 22, 26, 12};
  const double lows[7] = {13, 12, 10, 9, 11, 15, 4};
  const int rain[7] = {5, 30, 80, 60, 20, 0, 90};
  const double pi = 3.14159265358979323846;
  for (int d = 0; d < 7; ++d) {
    CWeatherRecord day = ForecastRecord(10 + d, -1);
    day.high.Set(highs[d], 0);
    day.low.Set(lows[d], 0);
    day.iconCode = dayIcons[d];
    day.conditionCode = dayIcons[d];
    day.rainProbability = rain[d];
    day.wind.Set(5.0 + 4 * d, 0);
    day.windDirection = (3 * d) % 16;
    location->forecast.AddOrMerge(day, nullptr, false);
    if (d >= 2) continue;
    for (int h = 0; h < 24; ++h) {
      CWeatherRecord hour = ForecastRecord(10 + d, h);
      const double phase = std::sin((h - 9) * pi / 12.0);  // warmest at 15:00
      hour.temperature.Set(lows[d] + (highs[d] - lows[d]) * (0.5 + 0.5 * phase), 0);
      hour.rainProbability = static_cast<int>(rain[d] * (0.5 + 0.5 * std::cos(h * pi / 12.0)));
      hour.humidity = static_cast<int>(70 - 20 * phase);
      hour.pressure.Set(1012.0 + 8.0 * std::sin((24 * d + h) * pi / 24.0), 0);
      hour.iconCode = h < 5 || h > 21 ? 31 : (h < 12 ? 30 : (h < 18 ? 11 : 28));
      hour.conditionCode = hour.iconCode;
      hour.wind.Set(3.0 + h, 0);
      hour.windDirection = h % 16;
      location->forecast.AddOrMerge(hour, nullptr, false);
    }
  }
}

}  // namespace gfxtest
