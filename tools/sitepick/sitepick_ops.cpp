/*
 * Reads and edits a numbered list of locations in the current user's registry. ListLocations
 * rebuilds the list on each call, and the rename, remove and set-home operations check their index
 * against such a fresh copy, so an index is good only while the stored list stays the same. After
 * a successful write these three broadcast the options change. Adding a place writes nothing here
 * and is passed to the updater as a command.
 */
#include "tools/sitepick/sitepick_ops.h"

#include "core/registry_access.h"
#include "core/updater_contract.h"
#include "core/window_messages.h"
#include "platform/registry/registry.h"
#include "platform/sys/wformat.h"

namespace sitepick {

namespace {

// Copies the text into a string and frees the array at once, so callers own nothing; a value that
// can't be read gives an empty string.
std::wstring Read(const std::wstring& key, const wchar_t* name) {
  wchar_t* text = nullptr;
  if (!RegReadString(HKEY_CURRENT_USER, key.c_str(), name, &text)) return L"";
  std::wstring value = text;
  delete[] text;
  return value;
}

// Value numbers start at 1 while list indexes start at 0: the location at index i is stored under
// number i + 1.
std::wstring CodeName(int n) { return plat::FormatString(L"CityCode%d", n); }

void Changed() { BroadcastNimbrelMessage(m_NB_Msg_Options_Changed, 0, 0); }

}  // namespace

std::vector<Location> ListLocations() {
  std::vector<Location> list;
  DWORD home = 0;
  RegReadDword(HKEY_CURRENT_USER, NB_REG_KEY, L"HomeCity", &home);
  // The first number without a value ends the list, so the numbering must have no gaps; at most
  // 200 entries are read.
  for (int n = 1; n <= 200; ++n) {
    wchar_t* code = nullptr;
    if (!RegReadString(HKEY_CURRENT_USER, NB_REG_KEY, CodeName(n).c_str(), &code)) break;
    Location l;
    l.code = code;
    delete[] code;
    const std::wstring key = std::wstring(NB_REG_KEY) + L"\\" + l.code;
    l.name = Read(key, L"CityName");
    l.country = Read(key, L"CityCountry");
    list.push_back(l);
  }
  // A stored home index past the end counts as 0, so a list that isn't empty has exactly one home.
  if (!list.empty()) list[home < list.size() ? home : 0].home = true;
  return list;
}

bool RenameLocation(int index, const std::wstring& name) {
  const std::vector<Location> list = ListLocations();
  if (index < 0 || index >= static_cast<int>(list.size()) || name.empty() ||
      list[static_cast<size_t>(index)].code.empty())
    return false;
  const std::wstring key = std::wstring(NB_REG_KEY) + L"\\" + list[static_cast<size_t>(index)].code;
  if (!RegWriteString(key.c_str(), L"CityName", name.c_str())) return false;
  Changed();
  return true;
}

bool RemoveLocation(int index) {
  const std::vector<Location> list = ListLocations();
  const int count = static_cast<int>(list.size());
  if (index < 0 || index >= count) return false;
  int home = 0;
  for (int i = 0; i < count; ++i) home = list[static_cast<size_t>(i)].home ? i : home;
  plat::RegistryTransaction transaction;
  // Removing index 1 of 4 writes the third code to CityCode2 and the fourth to CityCode3; the last
  // number, CityCode4, is then deleted.
  for (int i = index; i + 1 < count; ++i)
    RegWriteString(NB_REG_KEY, CodeName(i + 1).c_str(), list[static_cast<size_t>(i + 1)].code.c_str());
  RegDeleteValueHKCU(NB_REG_KEY, CodeName(count).c_str());
  // With index 1 removed, home 3 becomes 2 and home 0 stays 0.
  const int newHome = home == index ? 0 : (home > index ? home - 1 : home);
  RegCreateWriteDword(NB_REG_KEY, L"HomeCity", static_cast<DWORD>(newHome));
  // Listeners are told only after the commit succeeded, as they would otherwise reload an
  // unchanged list.
  if (transaction.Commit() != ERROR_SUCCESS) return false;
  Changed();
  return true;
}

bool SetHomeLocation(int index) {
  if (index < 0 || index >= static_cast<int>(ListLocations().size())) return false;
  if (!RegCreateWriteDword(NB_REG_KEY, L"HomeCity", static_cast<DWORD>(index))) return false;
  Changed();
  return true;
}

bool AddLocationNear(double latitude, double longitudeWest) {
  // Latitude 35.5 and longitude 139.25 east give "35.500000 -139.250000".
  return StartUpdater(NB_SW_ADDLOCATIONCLOSETOTHESECOORDINATES,
                      plat::FormatString(L"%f %f", latitude, longitudeWest).c_str(), true);
}

}  // namespace sitepick
