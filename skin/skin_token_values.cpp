/*
 * Supplies the unit choices, clock readings and derived weather values that skin text and
 * expressions draw on. Units come from the object's layout when it has one and from the global
 * options otherwise. Missing readings are reported as false or as an invalid measurement, so
 * callers must test before using a value.
 */
#include "skin/skin_token_values.h"

#include "core/units_options.h"
#include "platform/sys/device_state.h"
#include "platform/sys/system_time.h"
#include "skin/skin_layout.h"
#include "skin/skin_object.h"
#include "weatherdata/derived_weather.h"
#include "weatherdata/speed.h"
#include "weatherdata/temperature.h"
#include "weatherdata/weather_forecast.h"

namespace {

// A dew point below this (rounded, Celsius) is no reading.
constexpr int kLowestDewPointCelsius = -99;
constexpr DWORD kBatteryPercentUnknown = 255;

}  // namespace

SkinUnits GetSkinUnits(const CSkinObject* object) {
  const CSkinLayout* layout = object ? object->m_owner : nullptr;
  if (!layout)
    return SkinUnits{g_unitsOptions.TemperatureUnits, g_unitsOptions.PressureUnits, g_unitsOptions.SpeedUnits,
                     g_unitsOptions.DistanceUnits, g_unitsOptions.ElevationUnits};
  return SkinUnits{layout->GetRootTemperatureUnits(), layout->GetRootPressureUnits(),
                   layout->GetRootSpeedUnits(), layout->GetRootDistanceUnits(),
                   layout->GetRootElevationUnits()};
}

// Rainfall is shown in small units: any metric length choice becomes millimetres, any other listed
// one inches.
int RainfallUnit(int choice) {
  switch (choice) {
    case kKilometres:
    case kMetres:
    case kMillimetres:
      return kMillimetres;
    case kMiles:
    case kNauticalMiles:
    case kFeet:
    case kInches:
      return kInches;
    default:
      return choice;
  }
}

bool IsStoredTimeValid(const SYSTEMTIME& time) { return time.wYear >= 2004 && time.wYear < 3000; }

// Location time is derived from UTC. Without a location the device's local time is used, even if
// location time was asked for.
SYSTEMTIME SkinNow(CWeatherForecast* location, bool locationTime) {
  SYSTEMTIME now{};
  if (locationTime && location) {
    GetSystemTime(&now);
    location->ToLocationTime(&now);
  } else {
    GetLocalTime(&now);
  }
  return now;
}

// Null when the current record is given but today, by the location's date, has no forecast; other
// records come back as they are.
CWeatherRecord* HighLowRecord(CWeatherForecast* location, CWeatherRecord* record) {
  if (!location || !record || record != location->GetActiveCurrentRecord()) return record;
  const SYSTEMTIME today = SkinNow(location, true);
  return location->forecast.FindFirstForDate(&today);
}

CMeasurement ApparentTemperature(const CMeasurement& temperature, const CWeatherRecord& record) {
  return CalculateFeelsLike(temperature, record.wind, record.GetHumidity());
}

// The limit itself is accepted: a rounded -99 is kept, -100 gives an invalid measurement.
CMeasurement ShownDewPoint(const CWeatherRecord& record) {
  if (!record.temperature.IsValid()) return CMeasurement();
  const CMeasurement dewPoint = record.GetDewPoint();
  if (!dewPoint.IsValid() || CTemperature(dewPoint).GetRounded(kCelsius) < kLowestDewPointCelsius)
    return CMeasurement();
  return dewPoint;
}

// Calm means below 0.5 mph: 0.4 + 0.5 truncates to 0, while 0.5 + 0.5 gives 1.
bool IsCalmWind(const CMeasurement& wind) { return TruncateToInt(CSpeed(wind).Get(kMph) + 0.5) < 1; }

namespace {

bool ReadPowerStatus(SYSTEM_POWER_STATUS_EX2* status) {
  *status = SYSTEM_POWER_STATUS_EX2{};
  // TRUE asks for a fresh reading instead of cached information; the call returns 0 on failure.
  return GetSystemPowerStatusEx2(status, sizeof *status, TRUE) != 0;
}

}  // namespace

// A raw 0 counts as no reading, and celsius is then left untouched. A raw 253 gives 25.3.
bool ReadBatteryTemperature(double* celsius) {
  SYSTEM_POWER_STATUS_EX2 status;
  if (!ReadPowerStatus(&status) || status.BatteryTemperature == 0) return false;
  // Tenths of a degree; a cold battery reads as a negative value in the same bits.
  *celsius = static_cast<int>(status.BatteryTemperature) * 0.1;
  return true;
}

bool ReadBatteryPercent(int* percent) {
  SYSTEM_POWER_STATUS_EX2 status;
  if (!ReadPowerStatus(&status) || status.BatteryLifePercent == kBatteryPercentUnknown) return false;
  *percent = status.BatteryLifePercent;
  return true;
}
