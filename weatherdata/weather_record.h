// One unit of weather: a forecast period, a historical day or month, or one observation.
#pragma once

#include <memory>

#include "core/string_ids.h"
#include "platform/registry/registry.h"
#include "platform/types.h"
#include "weatherdata/distance.h"
#include "weatherdata/measurement.h"

// Pressure change in Pa beyond which the tendency is rising or falling.
constexpr double kPressureTendencyPa = 50.0;
// Wind or gust in mph from which a wind counts as strong.
constexpr double kStrongWindMph = 32.7;

class CWeatherRecord {
 public:
  CWeatherRecord();
  ~CWeatherRecord() = default;
  // Whole copies (texts included); CopyFrom is the merge with its own rules.
  CWeatherRecord(const CWeatherRecord& other);
  CWeatherRecord& operator=(const CWeatherRecord& other);
  CWeatherRecord(CWeatherRecord&&) noexcept = default;
  CWeatherRecord& operator=(CWeatherRecord&&) noexcept = default;

  void Clear();
  // A climate record (year 0, day 0, month 1..12) with a valid high or low; or a record with a
  // valid high, low, temperature, pressure or wind dated 2001..2999, month < 13, day < 32.
  bool IsValid() const;
  // Year 0, day 0 and a month 1..12: a monthly climate record.
  bool IsClimate() const {
    return time.wYear == 0 && time.wDay == 0 && time.wMonth >= 1 && time.wMonth <= 12;
  }
  // Age state 0 or 4 for now: forecasts by ForecastUpdateRate, observations by UpdateRate and
  // ExpireCurrentConditions (g_updateOptions, active group).
  bool IsExpired(const SYSTEMTIME& now) const;
  // Nothing when the source is invalid. onlyValid keeps this record's high, low, temperature,
  // rainfall, rain days and sunshine hours where the source's are not set.
  void CopyFrom(const CWeatherRecord& source, bool onlyValid);

  // Owned copies; a text of one character or less is stored as null.
  void SetTafText(const wchar_t* text);
  void SetMetarText(const wchar_t* text);
  void SetForecastText(const wchar_t* text);
  const wchar_t* GetTafText() const { return tafText_.get(); }
  const wchar_t* GetMetarText() const { return metarText_.get(); }
  const wchar_t* GetForecastText() const { return forecastText_.get(); }

  // 0 unknown, 1 rising, 2 steady, 3 falling.
  int GetPressureTendency() const;
  // The stored humidity, else computed from temperature and dew point (-9998 when it cannot be).
  int GetHumidity() const;
  CMeasurement GetDewPoint() const;
  bool IsStrongWind() const;
  // String 31151 + direction (0..17), else "". buffer needs at least 1 character; returns it.
  wchar_t* GetWindDirectionText(wchar_t* buffer, int capacity) const;
  // The calm text below 1 mph or for direction 16; else direction and wind in the user's unit:
  // "%s\n%s\n%s" with gust, "%s\n%s" asked but no gust, "%s %s" without.
  wchar_t* FormatWind(wchar_t* buffer, int capacity, bool withGust) const;
  // "%s (%s)" of temperature and high/low pair, or either alone, or "".
  wchar_t* FormatTemperatureSummary(wchar_t* buffer, int capacity, int temperatureUnit) const;

  // Registry texts (record_text.h). Reads prefix + index; when present the record is cleared,
  // marked as a forecast and parsed; returns IsValid (also the valid flag). Missing: unchanged,
  // false. openKey may be null (then keyPath is opened per read).
  bool ReadForecastRecord(HKEY openKey, const wchar_t* keyPath, int index, const wchar_t* prefix);
  // "MDC" for station -2, else "MD" + station (with its "TD" TAF). A missing station 0 reads the
  // first forecast period instead; any other missing one is cleared and gives false. A present
  // value always gives a valid record.
  bool ReadCurrentRecord(const wchar_t* keyPath, int station, HKEY openKey = nullptr);
  // Parse a forecast/historical or a current-conditions text into this (cleared) record.
  void ParseForecastText(const wchar_t* text);
  void ParseCurrentText(const wchar_t* text);

  SYSTEMTIME time{};
  bool hasTime = false;
  bool isForecast = false;
  CMeasurement high;
  CMeasurement low;
  CMeasurement temperature;
  CMeasurement dewPoint;
  int conditionCode = 0;
  int rainProbability = -1;
  CDistance rainfall;
  float rainDays = -1.0f;
  float sunshineHours = -1.0f;
  int iconCode = -1;
  CMeasurement wind;
  int windDirection = -1;
  CMeasurement gust;
  CDistance visibility;
  CMeasurement pressure;
  int uvIndex = -9999;
  int humidity = -9999;
  double previousPressure = 0.0;
  bool valid = false;

 private:
  std::unique_ptr<wchar_t[]> metarText_;
  std::unique_ptr<wchar_t[]> tafText_;
  std::unique_ptr<wchar_t[]> forecastText_;
};

// "%d%%(%s %s)": humidity, the dew point label (string 30050, "dp") and the dew point in the
// user's temperature unit; "-" when the humidity is unknown.
wchar_t* FormatHumidityWithDewPoint(const CWeatherRecord& record, wchar_t* buffer, int capacity);

// The record texts as the updater writes them (every empty field a single blank), for fixtures,
// demo data and the stand-in updater. Round-trips through ParseForecastText / ParseCurrentText
// (rainfall in whole mm; an unset rainfall before set rain days or sunshine is written as 0).
std::wstring FormatForecastRecordText(const CWeatherRecord& record);
std::wstring FormatCurrentRecordText(const CWeatherRecord& record);

// The warning time before an update rate runs out: longer in scheduled update mode.
constexpr DWORD kAgeWarningSeconds = 600;
constexpr DWORD kAgeWarningSecondsScheduled = 1800;
// kAgeWarningSecondsScheduled when UpdateType bit 0x800 is set, else kAgeWarningSeconds: the
// warning time of every age state.
DWORD GetAgeWarningSeconds();
