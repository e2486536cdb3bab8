// The list of configured locations, the selection and the home location. Every operation except
// GetHomeCityIndex runs under the re-entrant g_csLocations.
#pragma once

#include "platform/sys/critical_section.h"
#include "platform/types.h"
#include "weatherdata/weather_forecast.h"

constexpr int kMaxCities = 200;

extern CWeatherForecast** g_Cities;  // g_NumCities objects; owned by the list
extern int g_NumCities;
extern int g_NumAutoUpdateCities;
extern int g_CurrentSelectedCity;  // -1 while none is selected
extern CRITICAL_SECTION g_csLocations;

// (Re)builds the list from "CityCode1".."CityCode200"; with no code at all asks the updater to
// configure default locations and waits 10 s.
void LoadCityIDs();
void ClearLocationData();
int GetSelectedCity(bool force);
int SelectCity(int index);
// Inside the list, object present, AutoUpdate set (the home location always is).
bool IsCityActive(int index);
int FindNextActiveCity(int from, bool backward);
bool GetNextCity(bool backward);
// "HomeCity"; 0 when missing or outside the list. Takes no lock.
int GetHomeCityIndex();
void ShutdownLocations();

// What the list calls outside itself, replaceable for tests. Each null member gives the
// built-in call: StartUpdater with its missing-file check, Sleep, LoadEarthquakes and
// DestroyNotifications.
struct LocationListServices {
  bool (*startUpdater)(const wchar_t* switchText) = nullptr;
  void (*sleep)(DWORD milliseconds) = nullptr;
  void (*loadEarthquakes)() = nullptr;         // LoadEarthquakes
  void (*freeNotificationEvents)() = nullptr;  // empties the 20 notification event slots
};
void SetLocationListServices(const LocationListServices& services);
