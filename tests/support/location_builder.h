// Locations for tests and benchmarks, built in memory: a CWeatherForecast as a load from the
// registry would have left it (identity, position and time zone, sources, stations with their
// records, the location's own record, forecast and historical records, download stamps, maps,
// sun times), without going through the registry.
//
// Records hold their values in the units the loaders store them in: Celsius, km/h, Pa, km, mm.
// Alerts and user messages are read from the location's registry key by the location itself, so
// Build writes those into the store of the current device root (a test that uses them runs on a
// device root of its own).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"
#include "weatherdata/weather_forecast.h"
#include "weatherdata/weather_record.h"

namespace nbtest {

class RecordBuilder {
 public:
  // An observation at a UTC time.
  static RecordBuilder Observation(const SYSTEMTIME& utc);
  // A timed forecast period at a UTC time.
  static RecordBuilder Hourly(const SYSTEMTIME& utc);
  // A whole-day forecast or historical day.
  static RecordBuilder Day(int year, int month, int day);
  // A month of the climate list (year 0, day 0).
  static RecordBuilder Month(int month);

  RecordBuilder& Temperature(double celsius);
  RecordBuilder& HighLow(double highCelsius, double lowCelsius);
  RecordBuilder& DewPoint(double celsius);
  RecordBuilder& Humidity(int percent);
  // direction: 0 N .. 15 NNW, 16 calm, 17 variable, -1 unknown.
  RecordBuilder& Wind(double kmh, int direction);
  RecordBuilder& Gust(double kmh);
  // The pressure now and three hours ago, in hPa (0: no earlier pressure).
  RecordBuilder& Pressure(double hectopascal, double previousHectopascal = 0.0);
  RecordBuilder& Visibility(double km);
  RecordBuilder& Rain(int probabilityPercent, double millimetres);
  RecordBuilder& RainDaysAndSunshine(float rainDays, float sunshineHours);
  RecordBuilder& Condition(int code);
  RecordBuilder& Uv(int index);
  RecordBuilder& Metar(const wchar_t* text);
  RecordBuilder& Taf(const wchar_t* text);
  RecordBuilder& ForecastText(const wchar_t* text);

  // The record, marked valid when it is (CWeatherRecord::IsValid).
  CWeatherRecord Build() const;

 private:
  RecordBuilder() = default;
  CWeatherRecord record_;
};

class LocationBuilder {
 public:
  // A loaded, active location with that code; sources 1 (stations, else its own record), no
  // position, no data.
  explicit LocationBuilder(const wchar_t* code);

  LocationBuilder& Name(const wchar_t* name, const wchar_t* country);
  // Latitude north and longitude west in degrees; hours added to UTC for the location's time.
  LocationBuilder& Position(double latitude, double longitudeWest, float timezoneHours);
  LocationBuilder& TimeZone(const wchar_t* name, int id);
  LocationBuilder& ListIndex(int index);
  LocationBuilder& Sources(int currentConditions, int forecast, int historical);
  // The location's own record (the one CurrentConditionsSource 5 shows).
  LocationBuilder& Own(const CWeatherRecord& record);
  // A METAR station (latitude north, longitude west) with its record; the first one added is the
  // active one.
  LocationBuilder& Station(const wchar_t* code, const wchar_t* name, const CWeatherRecord& record,
                           float distanceKm = 10.0f);
  LocationBuilder& ActiveStation(int index);
  LocationBuilder& Forecast(const CWeatherRecord& record);
  LocationBuilder& Historical(const CWeatherRecord& record);
  // One download stamp (DownloadStamp), or all five, in UTC.
  LocationBuilder& Stamp(int which, const SYSTEMTIME& utc);
  LocationBuilder& Stamps(const SYSTEMTIME& utc);
  // A map with its download address; a radar map when radar is set.
  LocationBuilder& Map(const wchar_t* address, bool enabled = true, bool radar = true);

  // Texts of the location key, written by Build.
  LocationBuilder& Alert(int index, const wchar_t* text);
  LocationBuilder& UserMessage(int index, const wchar_t* text);
  LocationBuilder& ForecastAlert(const wchar_t* text, const SYSTEMTIME& expiryUtc);
  LocationBuilder& StationAlert(int station, const wchar_t* text);

  // The location, with its lists sorted (forecasts purged as a load does) and its sun times and
  // day flag computed for the UTC date given (now when null).
  std::unique_ptr<CWeatherForecast> Build(const SYSTEMTIME* sunDate = nullptr) const;

 private:
  struct StationEntry {
    std::wstring code;
    std::wstring name;
    CWeatherRecord record;
    float distanceKm;
  };
  struct MapEntry {
    std::wstring address;
    bool enabled;
    bool radar;
  };
  struct KeyText {
    std::wstring name;
    std::wstring text;
  };

  std::wstring code_;
  std::wstring name_;
  std::wstring country_;
  double latitude_ = 0.0;
  double longitudeWest_ = 0.0;
  float timezone_ = 0.0f;
  std::wstring zoneName_;
  int zoneId_ = -1;
  int listIndex_ = 0;
  int sources_[3] = {1, 1, 1};
  CWeatherRecord own_;
  std::vector<StationEntry> stations_;
  int activeStation_ = 0;
  std::vector<CWeatherRecord> forecast_;
  std::vector<CWeatherRecord> historical_;
  SYSTEMTIME stamps_[kStampCount]{};
  std::vector<MapEntry> maps_;
  std::vector<KeyText> keyTexts_;
};

}  // namespace nbtest
