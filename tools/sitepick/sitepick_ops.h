// What the location set-up program changes in the location list ("CityCode1".., "HomeCity" and
// the names in the location keys). Each change is one registry transaction and ends with
// "Nimbrel Options Changed", so a running main program reloads its list.
#pragma once

#include <string>
#include <vector>

namespace sitepick {

struct Location {
  std::wstring code;
  std::wstring name;
  std::wstring country;
  bool home = false;
};

std::vector<Location> ListLocations();
// False for an index outside the list or an empty name.
bool RenameLocation(int index, const std::wstring& name);
// The codes after it move up one place; the home index follows its location (the home itself
// removed: the first location becomes home). The location's own key is left for the updater.
bool RemoveLocation(int index);
bool SetHomeLocation(int index);
// Asks the updater to add the place nearest to a position (longitude positive west).
bool AddLocationNear(double latitude, double longitudeWest);

}  // namespace sitepick
