// A location's weather values: loading its records and lists from the registry, the clean-up
// after a load and the choice of the current-conditions record.
//
// The location object owns the records, the lock and the loaded flag. Its LoadWeatherData is:
//   if (!AutoUpdate || (onlyIfNotLoaded && loaded)) return true;
//   lock; ClearWeatherData(); LoadWeatherValues(refs); SortWeatherValues(refs); loaded = true;
// with refs pointing at its own fields.
#pragma once

#include "platform/types.h"
#include "weatherdata/weather_record.h"
#include "weatherdata/weather_record_list.h"

// Indexes of the five download time stamps.
enum DownloadStamp {
  kStampCurrentConditions = 0,
  kStampForecast = 1,
  kStampTimezone = 2,
  kStampImages = 3,
  kStampHistorical = 4,
  kStampCount = 5
};

// Upper bounds of counts read from the registry.
constexpr int kMaxStationCount = 99;
constexpr int kMaxMapCount = 99;
constexpr int kMaxAnimationFrames = 100;

// value inside low..high, else the nearer bound and a log line naming the value.
int BoundRegistryCount(long long value, int low, int high, const wchar_t* valueName);

// What the load and the clean-up read and write of a location.
struct WeatherValuesRefs {
  // Read.
  const wchar_t* keyPath = nullptr;  // the location key under HKCU
  const wchar_t* cityCode = L"";     // for log lines
  int currentConditionsSource = 1;
  int forecastSource = 1;
  float timezone = 0.0f;  // hours added to UTC
  // Written.
  CWeatherRecord* stationRecords = nullptr;  // stationCount records
  int stationCount = 0;
  CWeatherRecord* primary = nullptr;
  CWeatherRecordList* forecast = nullptr;
  CWeatherRecordList* historical = nullptr;
  int* activeStation = nullptr;
  SYSTEMTIME* stamps = nullptr;  // kStampCount, 2000-01-01 after ClearWeatherData
};

// Station records, ActiveICAOStation, the primary record, the forecast ("WD") and historical
// ("HD") lists and the five time stamps. Expects the values cleared. Always true.
bool LoadWeatherValues(const WeatherValuesRefs& refs);
// Drops station and primary reports dated neither today nor yesterday (UTC), TAFs whose issue
// time cannot be read or is more than 2 days old, brings a time stamp more than 7 days ahead back
// to yesterday, purges the forecast and logs an empty forecast. Always true.
bool SortWeatherValues(const WeatherValuesRefs& refs);

// "DDHHMM" with 'Z' (UTC) or without (location time, timezone hours); the current month, or the
// previous one when the day lies more than a day from today's. False (out untouched) when not a
// day and time.
bool ParseMetarDayTime(const wchar_t* text, SYSTEMTIME* out, float timezone);

// The current-conditions record by CurrentConditionsSource (may adjust *activeStation for 2, 3).
CWeatherRecord* GetActiveCurrentRecord(int currentConditionsSource, int* activeStation,
                                       CWeatherRecord* stationRecords, int stationCount,
                                       CWeatherRecord* primary);
// The first historical record of the date's month (the local date's when date is null).
CWeatherRecord* GetHistoricalForMonth(CWeatherRecordList& historical, const SYSTEMTIME* date);
// The active current record while valid and less than ExpireCurrentConditions minutes old at
// time; otherwise the forecast record from that time on.
CWeatherRecord* GetWeatherRecordAt(CWeatherRecord* activeCurrent, CWeatherRecordList& forecast,
                                   const SYSTEMTIME& time);
