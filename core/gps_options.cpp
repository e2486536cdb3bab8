/*
 * Reads the GPS settings that outside programs leave in the option store and tells whether a point
 * lies near the stored position. Load fills the record, and IsNearPosition measures from it
 * through g_distance, an atomic pointer that SetGpsDistanceFunction can swap while another thread
 * is measuring. Load must have run first, since the nearness bit starts at 0.
 */
#include "core/gps_options.h"

#include <atomic>
#include <cmath>
#include <numbers>

#include "core/date_time.h"
#include "core/option_store.h"
#include "platform/sys/wformat.h"

CGPSOptions g_gpsOptions;

namespace {

constexpr double kNearKm = 200.0;
constexpr double kEarthRadiusKm = 6371.0;

// Haversine on the sphere; the weather computations install their own at start-up.
double SphereDistanceKm(double lat1, double lon1, double lat2, double lon2) {
  const double rad = std::numbers::pi / 180.0;
  const double dLat = (lat2 - lat1) * rad;
  const double dLon = (lon2 - lon1) * rad;
  const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dLon / 2) * std::sin(dLon / 2);
  return 2.0 * std::atan2(std::sqrt(a), std::sqrt(1.0 - a)) * kEarthRadiusKm;
}

std::atomic<GpsDistanceFn> g_distance{&SphereDistanceKm};

double ReadDouble(const wchar_t* name, double fallback) {
  std::optional<std::wstring> text = ReadOptionString(name);
  double value = 0.0;
  // Text that does not start with a number scans no value, so it counts as missing and gives the
  // fallback.
  if (text && plat::ScanW(text->c_str(), L"%lf", &value) == 1) return value;
  return fallback;
}

}  // namespace

void SetGpsDistanceFunction(GpsDistanceFn fn) { g_distance.store(fn ? fn : &SphereDistanceKm); }

void CGPSOptions::Load() {
  GPSOptions = ReadOptionDword(L"GPSOptions").value_or(0);
  GPSLongitude = ReadDouble(L"GPSLongitude", 0.0);
  GPSLatitude = ReadDouble(L"GPSLatitude", 0.0);
  GPSElevation = ReadDouble(L"GPSElevation", -1000.0);
  // Unlike the numbers above, a missing or unparsable stamp keeps the previous value on a reload,
  // and so does a missing port.
  if (std::optional<std::wstring> stamp = ReadOptionString(L"GPSTimeStamp")) {
    SYSTEMTIME parsed{};
    if (ParseDateTime(stamp->c_str(), &parsed)) GPSTimeStamp = parsed;
  }
  if (std::optional<std::wstring> port = ReadOptionString(L"GPSCommsPort")) GPSCommsPort = port->c_str();
}

bool CGPSOptions::IsNearPosition(double latitude, double longitude) const {
  if ((GPSOptions & NB_GPS_USE_FOR_NEARNESS) == 0) return false;
  // One degree of latitude is about 111 km on the default sphere, so a point 1 degree north is
  // near and one 2 degrees north (222 km) is not.
  return g_distance.load()(latitude, longitude, GPSLatitude, GPSLongitude) < kNearKm;
}
