/*
 * Answers one expand or value request for a location from the device's stored list.
 * RunLocationVerb loads the options, installs the list services and the data source, and loads the
 * list under its lock. Show then loads the location's weather, picks the starting record and
 * evaluates the text through a text object of an empty layout. The shutdown undoes the set-up in
 * reverse order.
 */
#include "tools/nbskin/nbskin_location.h"

#include <memory>

#include "core/auto_lock.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/units_options.h"
#include "core/update_options.h"
#include "platform/sys/system_time.h"
#include "platform/sys/utf.h"
#include "platform/sys/wformat.h"
#include "skin/skin_kinds.h"
#include "skin/skin_layout.h"
#include "skin/skin_object.h"
#include "skin/skin_object_factory.h"
#include "skin/skin_record_usable.h"
#include "skin/skin_tokens.h"
#include "weatherdata/location_list.h"
#include "weatherdata/update_data_source.h"
#include "weatherdata/weather_forecast.h"

namespace nbskin {

namespace {

// A tool never starts the updater, nor waits for it.
bool NoUpdater(const wchar_t*) { return false; }
void NoSleep(DWORD) {}

// %g gives up to six significant digits and drops trailing zeros: 20 prints as "20", 21.5 as
// "21.5".
std::string ShowValue(float value) {
  return plat::WideToUtf8(plat::FormatString(L"%g", static_cast<double>(value)));
}

CliResult Show(LocationVerb verb, const std::wstring& text, CWeatherForecast* location) {
  location->LoadWeatherData(false);
  SYSTEMTIME now{};
  GetSystemTime(&now);
  // The sun times have to be worked out before IsDaytime is asked.
  location->CalcSunTimes(now);
  const bool day = location->IsDaytime(&now);
  // A copy is converted to the location's time, as the record choice needs both that and the
  // unconverted now.
  SYSTEMTIME shown = now;
  location->ToLocationTime(&shown);
  bool isForecast = false;
  CWeatherRecord* record = ChooseSkinStartRecord(location, shown, now, &isForecast);

  // A top layout shows values in the user's units.
  CSkinLayout layout(nullptr, 0, nullptr);
  // Declared after the layout it is given, so it is destroyed before it.
  const std::unique_ptr<CSkinObject> object = CreateSkinObject(kSkinKindText, &layout, 0, false);
  CliResult result;
  if (verb == LocationVerb::Expand) {
    const CSharedString expanded =
        ExpandSkinTokens(object.get(), text.c_str(), location, record, day, isForecast);
    // GetBuffer can return null, in which case just the line end is printed.
    result.out = plat::WideToUtf8(expanded.GetBuffer() ? expanded.GetBuffer() : L"") + "\n";
  } else {
    result.out = ShowValue(CSkinObject::GetTokenValue(object.get(), text.c_str(), location, record)) + "\n";
  }
  return result;
}

}  // namespace

void LoadDeviceOptions() {
  g_options.Load();
  // Must follow Load, which could otherwise turn the log on again from the stored options.
  g_options.Debug = false;
  LoadLocaleId();
  g_paths.Load();
  g_unitsOptions.Load();
  g_updateOptions.Load();
}

CliResult RunLocationVerb(LocationVerb verb, const std::string& text, int index) {
  LoadDeviceOptions();
  LocationListServices services;
  services.startUpdater = &NoUpdater;
  services.sleep = &NoSleep;
  SetLocationListServices(services);
  InstallWeatherUpdateDataSource();

  CliResult result;
  {
    // Held until Show is done, since the location pointer comes from the shared list. The block
    // releases it before ShutdownLocations.
    CAutoLock lock(&g_csLocations);
    LoadCityIDs();
    // An empty slot in the list counts as no location, just like an index out of range.
    if (index < 0 || index >= g_NumCities || !g_Cities[index]) {
      result.exitCode = 1;
      result.err = "nbskin: no location " + std::to_string(index) + " on the device (it has " +
                   std::to_string(g_NumCities) + ", counted from 0)\n";
    } else {
      result = Show(verb, plat::Utf8ToWide(text), g_Cities[index]);
    }
  }
  ShutdownLocations();
  UninstallWeatherUpdateDataSource();
  SetLocationListServices(LocationListServices{});
  return result;
}

}  // namespace nbskin
