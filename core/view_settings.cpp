/*
 * Holds the view settings in one global object and moves them between memory and the registry.
 * Load replaces the custom view list by appending through SetCustomView, then reads the icon, map
 * and delay values and the calibration. Save writes everything back except the calibration, which
 * is only ever read here. Changes to the custom views stay in memory until Save, while
 * SetEarthquakeMap writes its value at once.
 */
#include "core/view_settings.h"

#include <string>

#include "core/connection_state.h"
#include "core/nb_paths.h"
#include "core/option_store.h"
#include "core/registry_access.h"
#include "platform/sys/wformat.h"

CBXViewSettings g_viewSettings;

namespace {

// Together these make 0x11D5000A, which is what a fresh object holds after a Load that finds no
// BXViewSettings value.
constexpr DWORD kViewSettingsDefaultBits =
    0x10000000u | 0x1000000u | 0x800000u | 0x400000u | 0x100000u | 0x40000u | 0x10000u | 0x8u | 0x2u;
constexpr DWORD kViewSettingsClearedWhenMissing = 0x80000000u;
constexpr DWORD kViewSettings2ClearedWhenMissing = 0x2u;
// Dropped on every Load, even from a stored value, so this bit does not carry over to the next run
// although Save may write it.
constexpr DWORD kViewSettingsClearedAfterLoad = 0x04000000u;
constexpr int kCustomViewScanLimit = 100;
constexpr int kCustomViewFailureLimit = 6;
constexpr DWORD kMaxAnimatedDelay = 60000;

// The columns follow the struct: XOffset, XScaler, YOffset, YScaler, Projection. The table must
// stay constexpr: g_viewSettings is defined above it, and its constructor copies the table during
// static initialisation.
constexpr CEarthquakeMapCalibration kDefaultCalibration[CBXViewSettings::kMapCount] = {
    {11.0f, 1.0f, -2.55f, -0.197f, 0},
    {12.5f, 1.0f, -2.27f, -0.232f, 0},
    {10.0f, 1.0f, -2.0f, -0.25f, 0},
};

// The map picks a calibration record: a value that names none counts as map 0.
int ValidEarthquakeMap(long long map) {
  // The long long parameter takes both callers' values unchanged: a stored 0xFFFFFFFF arrives as
  // 4294967295, a -1 from SetEarthquakeMap as -1, and both give 0.
  return map >= 0 && map < CBXViewSettings::kMapCount ? static_cast<int>(map) : 0;
}

std::wstring CustomViewName(int index) { return plat::FormatString(L"%s%d", L"BXCustView", index); }

// Scans into a local, so a missing value or a text without a number leaves the field at the
// default the caller has put there.
void ReadFloat(const std::wstring& name, float* field) {
  std::optional<std::wstring> text = ReadOptionString(name.c_str(), NB_REG_KEY_BREVIX);
  float value = 0.0f;
  if (text && plat::ScanW(text->c_str(), L"%f", &value) == 1) *field = value;
}

}  // namespace

// Defaults only: the registry is not read before the program's start-up has chosen its device.
CBXViewSettings::CBXViewSettings() {
  for (int map = 0; map < kMapCount; ++map) calibration[map] = kDefaultCalibration[map];
}

void CBXViewSettings::LoadEarthquakeMapCalibration() {
  // Starting from the defaults means that a value since removed from the registry does not linger
  // from an earlier load. Map 2 keeps these numbers.
  for (int map = 0; map < kMapCount; ++map) calibration[map] = kDefaultCalibration[map];
  // Only the first two maps can be recalibrated; their value names count from 1.
  for (int map = 0; map < 2; ++map) {
    const std::wstring prefix = plat::FormatString(L"BXEarthquakeMap%d", map + 1);
    ReadFloat(prefix + L"XOffset", &calibration[map].XOffset);
    ReadFloat(prefix + L"XScaler", &calibration[map].XScaler);
    ReadFloat(prefix + L"YOffset", &calibration[map].YOffset);
    ReadFloat(prefix + L"YScaler", &calibration[map].YScaler);
    if (std::optional<DWORD> projection =
            ReadOptionDword((prefix + L"Projection").c_str(), NB_REG_KEY_BREVIX)) {
      calibration[map].Projection = static_cast<int>(*projection);
    }
  }
}

bool CBXViewSettings::Load() {
  if (std::optional<DWORD> bits = ReadOptionDword(L"BXViewSettings", NB_REG_KEY_BREVIX)) {
    BXViewSettings = *bits;
  } else {
    // Only the named bits change; any other bit already set in memory stays.
    BXViewSettings = (BXViewSettings & ~kViewSettingsClearedWhenMissing) | kViewSettingsDefaultBits;
  }
  if (std::optional<DWORD> bits = ReadOptionDword(L"BXViewSettings2", NB_REG_KEY_BREVIX)) {
    BXViewSettings2 = *bits;
  } else {
    BXViewSettings2 &= ~kViewSettings2ClearedWhenMissing;
  }
  BXViewSettings &= ~kViewSettingsClearedAfterLoad;

  // SetCustomView appends at customViewCount, so a repeated Load has to empty the list first or it
  // would add the same views again.
  for (CSharedString& path : customViewPath) path.Release();
  customViewCount = 0;

  int failures = 0;
  for (int index = 0; index < kCustomViewScanLimit; ++index) {
    std::optional<std::wstring> stored = ReadOptionString(CustomViewName(index).c_str(), NB_REG_KEY_BREVIX);
    if (!stored) break;
    bool appended = false;
    // The stored text is tried as a path first, then as a name below the skins folder. In the
    // second case the full path is kept, and the next Save writes that.
    if (PathExists(stored->c_str())) {
      appended = SetCustomView(stored->c_str(), -1);
    } else {
      const std::wstring inSkins =
          plat::FormatString(L"%s\\%s\\%s\\%s", g_paths.InstallPath, L"Skins", L"47002", stored->c_str());
      if (PathExists(inSkins.c_str())) appended = SetCustomView(inSkins.c_str(), -1);
    }
    // Counts failures in total, not in a row: the sixth entry that has no file or finds the list
    // full ends the scan.
    if (!appended && ++failures >= kCustomViewFailureLimit) break;
  }

  // With no usable stored view the installed default skin becomes the first one, if its file
  // exists; otherwise the list stays empty.
  if (customViewCount == 0) {
    const std::wstring skin =
        plat::FormatString(L"%s\\%s\\%s\\%s.%s", g_paths.InstallPath, L"Skins", L"47002", L"47139", L"nbc");
    if (PathExists(skin.c_str())) SetCustomView(skin.c_str(), -1);
  }

  BXSelectedIcons = static_cast<int>(ReadOptionDword(L"BXSelectedIcons", NB_REG_KEY_BREVIX).value_or(1));
  BXMETARMapSelectedIcons =
      static_cast<int>(ReadOptionDword(L"BXMETARMapSelectedIcons", NB_REG_KEY_BREVIX).value_or(0));
  BXEarthquakeMapSelectedIcons =
      static_cast<int>(ReadOptionDword(L"BXEarthquakeMapSelectedIcons", NB_REG_KEY_BREVIX).value_or(0));
  BXEarthquakeMapSelectedMap =
      ValidEarthquakeMap(ReadOptionDword(L"BXEarthquakeMapSelectedMap", NB_REG_KEY_BREVIX).value_or(0));
  // The delay the user picked survives a restart.
  if (std::optional<DWORD> delay = ReadOptionDword(L"AnimatedDelay", NB_REG_KEY_BREVIX)) {
    // A missing value, 0 or anything above 60000 leaves AnimatedDelay as it was, 500 in a fresh
    // object.
    if (*delay > 0 && *delay <= kMaxAnimatedDelay) AnimatedDelay = static_cast<int>(*delay);
  }
  LoadEarthquakeMapCalibration();
  return true;
}

void CBXViewSettings::Save() {
  WriteOptionDword(NB_REG_KEY_BREVIX, L"BXSelectedIcons", static_cast<DWORD>(BXSelectedIcons));
  WriteOptionDword(NB_REG_KEY_BREVIX, L"BXMETARMapSelectedIcons",
                   static_cast<DWORD>(BXMETARMapSelectedIcons));
  WriteOptionDword(NB_REG_KEY_BREVIX, L"BXEarthquakeMapSelectedIcons",
                   static_cast<DWORD>(BXEarthquakeMapSelectedIcons));
  WriteOptionDword(NB_REG_KEY_BREVIX, L"BXEarthquakeMapSelectedMap",
                   static_cast<DWORD>(BXEarthquakeMapSelectedMap));
  WriteOptionDword(NB_REG_KEY_BREVIX, L"BXViewSettings", BXViewSettings);
  WriteOptionDword(NB_REG_KEY_BREVIX, L"BXViewSettings2", BXViewSettings2);
  WriteOptionDword(NB_REG_KEY_BREVIX, L"AnimatedDelay", static_cast<DWORD>(AnimatedDelay));
  // Entries skipped by Load close up here: if the second of three stored files is gone, the two
  // kept paths go to BXCustView0 and BXCustView1.
  for (int i = 0; i < customViewCount; ++i) {
    RegWriteString(NB_REG_KEY_BREVIX, CustomViewName(i).c_str(), customViewPath[i].GetBuffer());
  }
  // Load stops at the first missing name, so deleting the one after the last view ends the list.
  // With two views BXCustView2 goes, and any higher leftovers are not reached.
  if (customViewCount > 0) RegDeleteValueHKCU(NB_REG_KEY_BREVIX, CustomViewName(customViewCount).c_str());
}

void CBXViewSettings::SetEarthquakeMap(int map) {
  BXEarthquakeMapSelectedMap = ValidEarthquakeMap(map);
  WriteOptionDword(NB_REG_KEY_BREVIX, L"BXEarthquakeMapSelectedMap",
                   static_cast<DWORD>(BXEarthquakeMapSelectedMap));
}

// A negative slot, or the one just past the end, appends; an existing slot is replaced; anything
// further out is refused, as is an append to a full list. With firstViewFromCommandLine set and
// two stored views, index 1 replaces slot 0 and index 3 appends at slot 2. A null path is stored
// as empty text.
bool CBXViewSettings::SetCustomView(const wchar_t* path, int index) {
  const int i = firstViewFromCommandLine ? index - 1 : index;
  if (i < 0 || i == customViewCount) {
    if (customViewCount >= kMaxCustomViews) return false;
    customViewPath[customViewCount++] = path ? path : L"";
    return true;
  }
  if (i < customViewCount) {
    customViewPath[i] = path ? path : L"";
    return true;
  }
  return false;
}

const wchar_t* CBXViewSettings::GetCustomView(int index) const {
  const int i = firstViewFromCommandLine ? index - 1 : index;
  if (i < 0 || i >= customViewCount || i >= kMaxCustomViews) return nullptr;
  // This points at the slot's own text, so do not hold it across a Load or SetCustomView.
  return customViewPath[i].GetBuffer();
}
