/*
 * Converts a distance between units and writes it as text, going through kilometres whenever the
 * unit changes. The height and visibility formatters only choose a unit from the user's
 * preference; Format does the writing, including the text for an invalid value and the cap.
 */
#include "weatherdata/distance.h"

#include "platform/sys/wformat.h"
#include "weatherdata/units.h"

namespace {

// Kilometres in one unit, indexed by unit number, so the order must match the unit constants.
constexpr double kKmPerUnit[7] = {1.609344, 1.0, 1.851999999848136, 0.001, 0.0003048, 0.0000254, 0.000001};
constexpr double kKmToNauticalMiles = 0.5399568035;

// A unit outside the table counts as kilometres.
double KmPerUnit(int u) { return (u >= 0 && u < 7) ? kKmPerUnit[u] : 1.0; }

bool IsMetricPreference(int p) { return p == 1 || p == 3 || p == 6; }
bool IsImperialPreference(int p) { return p == 0 || p == 2 || p == 4 || p == 5; }

}  // namespace

double CDistance::GetAs(int toUnit) const {
  if (!valid) return kInvalidDistance;
  // The same unit returns the stored value untouched, without rounding errors from a trip through
  // kilometres.
  if (toUnit == unit) return value;
  const double km = value * KmPerUnit(unit);
  if (toUnit == kNauticalMiles) return km * kKmToNauticalMiles;
  return km / KmPerUnit(toUnit);
}

wchar_t* CDistance::Format(int toUnit, bool oneDecimal, bool withUnitName, wchar_t* buffer,
                           int capacity) const {
  if (buffer == nullptr || capacity <= 0) return buffer;
  if (!valid) {
    plat::Format(buffer, capacity, L"%s", NB_INVALID_MEASUREMENT_TEXT);
    return buffer;
  }
  wchar_t name[64] = L"";
  if (withUnitName) GetDistanceUnitName(toUnit, name, 64);
  // The cap is in miles and 0 means none. With a cap of 10, 10.7 miles is not capped but 10.9 is,
  // shown in kilometres as >16.
  if (cap > 0 && TruncateToInt(GetAs(kMiles) + 0.2) > cap) {
    const int capped = TruncateToInt(CDistance(cap, kMiles).GetAs(toUnit) + 0.2);
    if (withUnitName) {
      plat::Format(buffer, capacity, L">%d%s", capped, name);
    } else {
      plat::Format(buffer, capacity, L">%d", capped);
    }
    return buffer;
  }
  const double v = GetAs(toUnit);
  if (oneDecimal) {
    if (withUnitName) {
      plat::Format(buffer, capacity, L"%2.1lf %s", v, name);
    } else {
      plat::Format(buffer, capacity, L"%2.1lf", v);
    }
  } else if (withUnitName) {
    // Adding 0.2 before truncating rounds up only near the next whole number: 9.7 shows as 9 and
    // 9.9 as 10.
    plat::Format(buffer, capacity, L"%d %s", TruncateToInt(v + 0.2), name);
  } else {
    plat::Format(buffer, capacity, L"%d", TruncateToInt(v + 0.2));
  }
  return buffer;
}

wchar_t* CDistance::FormatHeight(int preference, wchar_t* buffer, int capacity) const {
  int toUnit = preference;
  if (IsMetricPreference(preference)) {
    const double m = GetAs(kMetres);
    // Zero and negative heights stay in metres; 0.5 m becomes 500 millimetres.
    toUnit = m > 11000 ? kKilometres : (m > 0 && m < 1) ? kMillimetres : kMetres;
  } else if (IsImperialPreference(preference)) {
    const double ft = GetAs(kFeet);
    toUnit = ft > 40000 ? kMiles : (ft > 0 && ft < 1) ? kInches : kFeet;
  }
  return Format(toUnit, false, true, buffer, capacity);
}

wchar_t* CDistance::FormatVisibility(int preference, bool withUnitName, wchar_t* buffer, int capacity) const {
  int toUnit = preference;
  // Every imperial preference, nautical miles included, is shown in miles here.
  if (IsImperialPreference(preference)) toUnit = kMiles;
  if (IsMetricPreference(preference)) toUnit = kKilometres;
  return Format(toUnit, true, withUnitName, buffer, capacity);
}
