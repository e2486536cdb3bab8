/*
 * Builds weather records and whole locations in memory through chained setters. A RecordBuilder
 * changes its record at once, and its Build hands out a copy with the valid flag worked out. A
 * LocationBuilder merely collects values; its Build creates the location and fills it in a fixed
 * order: identity, stations, record lists, stamps, maps, registry texts, and last the sun times
 * and day flag. The registry texts go to the store in use when Build runs, so the device root must
 * be set before that call.
 */
#include "tests/support/location_builder.h"

#include <cwchar>

#include "core/registry_access.h"
#include "platform/sys/system_time.h"
#include "platform/sys/wcrt.h"
#include "platform/sys/wformat.h"
#include "tests/support/system_time.h"
#include "weatherdata/nb_map_image.h"

namespace nbtest {

RecordBuilder RecordBuilder::Observation(const SYSTEMTIME& utc) {
  RecordBuilder b;
  b.record_.time = utc;
  b.record_.hasTime = true;
  return b;
}

RecordBuilder RecordBuilder::Hourly(const SYSTEMTIME& utc) {
  RecordBuilder b = Observation(utc);
  b.record_.isForecast = true;
  return b;
}

// Sets no time flag: hasTime keeps the record's default, which is what separates a day from an
// Hourly record here.
RecordBuilder RecordBuilder::Day(int year, int month, int day) {
  RecordBuilder b;
  b.record_.time = MakeSystemTime(year, month, day);
  b.record_.isForecast = true;
  return b;
}

// Going through Day marks the month as a forecast record too.
RecordBuilder RecordBuilder::Month(int month) { return Day(0, month, 0); }

RecordBuilder& RecordBuilder::Temperature(double celsius) {
  record_.temperature.Set(celsius, kCelsius);
  return *this;
}

RecordBuilder& RecordBuilder::HighLow(double highCelsius, double lowCelsius) {
  record_.high.Set(highCelsius, kCelsius);
  record_.low.Set(lowCelsius, kCelsius);
  return *this;
}

RecordBuilder& RecordBuilder::DewPoint(double celsius) {
  record_.dewPoint.Set(celsius, kCelsius);
  return *this;
}

RecordBuilder& RecordBuilder::Humidity(int percent) {
  record_.humidity = percent;
  return *this;
}

RecordBuilder& RecordBuilder::Wind(double kmh, int direction) {
  record_.wind.Set(kmh, kKmh);
  record_.windDirection = direction;
  return *this;
}

RecordBuilder& RecordBuilder::Gust(double kmh) {
  record_.gust.Set(kmh, kKmh);
  return *this;
}

// The record holds pascals, so 1013.25 hPa is stored as 101325. An earlier pressure of 0 stays 0
// after the scaling and keeps its meaning of none.
RecordBuilder& RecordBuilder::Pressure(double hectopascal, double previousHectopascal) {
  record_.pressure.Set(hectopascal * 100.0, kPascal);
  record_.previousPressure = previousHectopascal * 100.0;
  return *this;
}

RecordBuilder& RecordBuilder::Visibility(double km) {
  record_.visibility.Set(km, kKilometres);
  return *this;
}

RecordBuilder& RecordBuilder::Rain(int probabilityPercent, double millimetres) {
  record_.rainProbability = probabilityPercent;
  record_.rainfall.Set(millimetres, kMillimetres);
  return *this;
}

RecordBuilder& RecordBuilder::RainDaysAndSunshine(float rainDays, float sunshineHours) {
  record_.rainDays = rainDays;
  record_.sunshineHours = sunshineHours;
  return *this;
}

// One code serves as both condition and icon, so a test cannot give the two different values
// through this builder.
RecordBuilder& RecordBuilder::Condition(int code) {
  record_.conditionCode = code;
  record_.iconCode = code;
  return *this;
}

RecordBuilder& RecordBuilder::Uv(int index) {
  record_.uvIndex = index;
  return *this;
}

RecordBuilder& RecordBuilder::Metar(const wchar_t* text) {
  record_.SetMetarText(text);
  return *this;
}

RecordBuilder& RecordBuilder::Taf(const wchar_t* text) {
  record_.SetTafText(text);
  return *this;
}

RecordBuilder& RecordBuilder::ForecastText(const wchar_t* text) {
  record_.SetForecastText(text);
  return *this;
}

// Works on a copy, so the builder can be changed further and built again. Validity is judged here,
// once the fields are set, and not in the setters.
CWeatherRecord RecordBuilder::Build() const {
  CWeatherRecord record = record_;
  record.valid = record.IsValid();
  return record;
}

// A null text becomes an empty one, here and in the other setters, because a std::wstring must not
// be made from a null pointer. The stamps start at 1 January 2000, a real date, instead of all
// zeros.
LocationBuilder::LocationBuilder(const wchar_t* code) : code_(code ? code : L"") {
  for (SYSTEMTIME& stamp : stamps_) stamp = MakeSystemTime(2000, 1, 1);
}

LocationBuilder& LocationBuilder::Name(const wchar_t* name, const wchar_t* country) {
  name_ = name ? name : L"";
  country_ = country ? country : L"";
  return *this;
}

// Longitude counts positive to the west, so a place at 8.5 degrees east is passed as -8.5.
LocationBuilder& LocationBuilder::Position(double latitude, double longitudeWest, float timezoneHours) {
  latitude_ = latitude;
  longitudeWest_ = longitudeWest;
  timezone_ = timezoneHours;
  return *this;
}

LocationBuilder& LocationBuilder::TimeZone(const wchar_t* name, int id) {
  zoneName_ = name ? name : L"";
  zoneId_ = id;
  return *this;
}

LocationBuilder& LocationBuilder::ListIndex(int index) {
  listIndex_ = index;
  return *this;
}

// The slots are current conditions, forecast, historical; Build reads them back by the same
// positions.
LocationBuilder& LocationBuilder::Sources(int currentConditions, int forecast, int historical) {
  sources_[0] = currentConditions;
  sources_[1] = forecast;
  sources_[2] = historical;
  return *this;
}

LocationBuilder& LocationBuilder::Own(const CWeatherRecord& record) {
  own_ = record;
  return *this;
}

LocationBuilder& LocationBuilder::Station(const wchar_t* code, const wchar_t* name,
                                          const CWeatherRecord& record, float distanceKm) {
  stations_.push_back({code ? code : L"", name ? name : L"", record, distanceKm});
  return *this;
}

LocationBuilder& LocationBuilder::ActiveStation(int index) {
  activeStation_ = index;
  return *this;
}

LocationBuilder& LocationBuilder::Forecast(const CWeatherRecord& record) {
  forecast_.push_back(record);
  return *this;
}

LocationBuilder& LocationBuilder::Historical(const CWeatherRecord& record) {
  historical_.push_back(record);
  return *this;
}

// An index outside 0 to kStampCount - 1 is ignored, which keeps the write inside the array.
LocationBuilder& LocationBuilder::Stamp(int which, const SYSTEMTIME& utc) {
  if (which >= 0 && which < kStampCount) stamps_[which] = utc;
  return *this;
}

LocationBuilder& LocationBuilder::Stamps(const SYSTEMTIME& utc) {
  for (SYSTEMTIME& stamp : stamps_) stamp = utc;
  return *this;
}

LocationBuilder& LocationBuilder::Map(const wchar_t* address, bool enabled, bool radar) {
  maps_.push_back({address ? address : L"", enabled, radar});
  return *this;
}

// The index is padded to two digits: 3 gives the value name AlertMsg03.
LocationBuilder& LocationBuilder::Alert(int index, const wchar_t* text) {
  keyTexts_.push_back({plat::FormatString(L"AlertMsg%02d", index), text ? text : L""});
  return *this;
}

LocationBuilder& LocationBuilder::UserMessage(int index, const wchar_t* text) {
  keyTexts_.push_back({plat::FormatString(L"UserMsg%02d", index), text ? text : L""});
  return *this;
}

// Queues two values, the text and its expiry. The expiry is zero-padded text, so 5 March 2024,
// 07:08:09 becomes 2024/03/05 07:08:09.
LocationBuilder& LocationBuilder::ForecastAlert(const wchar_t* text, const SYSTEMTIME& expiryUtc) {
  keyTexts_.push_back({L"AlertForecastMsg", text ? text : L""});
  keyTexts_.push_back(
      {L"AlertForecastMsgExpiryUTC",
       plat::FormatString(L"%04d/%02d/%02d %02d:%02d:%02d", expiryUtc.wYear, expiryUtc.wMonth, expiryUtc.wDay,
                          expiryUtc.wHour, expiryUtc.wMinute, expiryUtc.wSecond)});
  return *this;
}

LocationBuilder& LocationBuilder::StationAlert(int station, const wchar_t* text) {
  keyTexts_.push_back({plat::FormatString(L"AlertCurrentMsg%02d", station), text ? text : L""});
  return *this;
}

// Makes a new location on each call and leaves the builder as it was, but queued alerts and
// messages are written to the registry again each time.
std::unique_ptr<CWeatherForecast> LocationBuilder::Build(const SYSTEMTIME* sunDate) const {
  auto location = std::make_unique<CWeatherForecast>();
  CWeatherForecast& l = *location;
  l.CityCode = code_.c_str();
  l.CityName = name_.c_str();
  l.CityCountry = country_.c_str();
  l.Latitude = latitude_;
  l.Longitude = longitudeWest_;
  l.Timezone = timezone_;
  l.TimeZoneName = zoneName_.c_str();
  l.TimeZoneID = zoneId_;
  l.listIndex = listIndex_;
  l.AutoUpdate = true;
  l.CurrentConditionsSource = sources_[0];
  l.ForecastSource = sources_[1];
  l.HistoricalSource = sources_[2];

  l.primaryRecord = own_;
  for (const StationEntry& s : stations_) {
    CICAOStation station;
    plat::CopyBounded(station.code, 5, s.code.c_str());
    station.name = s.name.c_str();
    station.distance = s.distanceKm;
    l.AddICAOStation(station);
    // The record is filled in place inside the location, so the station has to be added first. It
    // is looked up at the last index, and a null answer skips the copy.
    if (CWeatherRecord* record = l.GetStationRecord(l.stationCount - 1)) *record = s.record;
  }
  // Assigned after the loop, so the builder's choice holds whatever adding stations did to it.
  l.ActiveICAOStation = activeStation_;
  // Both lists are filled completely and then sorted, so the order of the builder calls need not
  // be by date. Forecasts pass false and historical records true, to AddOrMerge and Sort alike;
  // keep the two calls of a list in step.
  for (const CWeatherRecord& r : forecast_) l.forecast.AddOrMerge(r, nullptr, false);
  l.forecast.Sort(false);
  for (const CWeatherRecord& r : historical_) l.historical.AddOrMerge(r, nullptr, true);
  l.historical.Sort(true);
  for (int i = 0; i < kStampCount; ++i) l.stamps[i] = stamps_[i];

  if (!maps_.empty()) {
    const int count = static_cast<int>(maps_.size());
    // The array holds one pointer for each map, and the maps themselves are created in the loop.
    // NumberOfMaps must match the array's length.
    l.maps.reset(new std::unique_ptr<CNBMapImage>[static_cast<size_t>(count)]);
    l.NumberOfMaps = count;
    for (int i = 0; i < count; ++i) {
      l.maps[i].reset(new CNBMapImage);
      CNBMapImage* map = l.maps[i].get();
      // The location lives on the heap, so the address passed here is still good after Build
      // returns the owning pointer. The index is the order of the Map calls.
      map->SetKey(&l, i);
      map->RadarImageURL = maps_[static_cast<size_t>(i)].address.c_str();
      map->Enable = maps_[static_cast<size_t>(i)].enabled;
      map->DisplayRadarImage = maps_[static_cast<size_t>(i)].radar;
      // Counts disabled radar maps as well, since enabled is not looked at.
      if (map->DisplayRadarImage) ++l.radarMapCount;
    }
  }

  // Written in the order they were queued, so of two texts with the same value name the later one
  // stays.
  for (const KeyText& t : keyTexts_) RegCreateWriteString(l.GetRegistryKey(), t.name.c_str(), t.text.c_str());

  SYSTEMTIME date{};
  // Without a date, CalcSunTimes gets the current UTC time, while IsDaytime below is handed the
  // null pointer itself.
  if (sunDate)
    date = *sunDate;
  else
    GetSystemTime(&date);
  l.CalcSunTimes(date);
  l.isDay = l.IsDaytime(sunDate);
  l.loaded = true;
  return location;
}

}  // namespace nbtest
