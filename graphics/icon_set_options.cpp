/*
 * Ties the four size classes to the global icon sets and carries out the option record's requests
 * on them through one configurator object. Automatic configuration searches the registered sizes
 * in a range that widens round by round, and gives the class the first set that can be selected.
 * The comparisons tell whether a class's set differs from those of its neighbours.
 */
#include "graphics/icon_set_options.h"

#include <algorithm>
#include <cwchar>

#include "core/nimbrel_options.h"
#include "core/nimbrel_options_icons.h"
#include "graphics/icon_registry.h"
#include "graphics/selected_icon_attributes.h"
#include "platform/registry/scoped_key.h"

namespace {

constexpr DWORD kMaxSizeNameChars = 260;
constexpr int kAutoConfigureRounds = 10;
constexpr int kSmallestIconSize = 16;

// Indexed by IconSizeClass, so the order must match that enum; GetIconSet and GetIconSetClass both
// rely on it.
CSelectedIconAttributes* const kClassSets[] = {&g_iconSetSmall, &g_iconSetNormal, &g_iconSetLarge,
                                               &g_iconSetLargest};

// CNimbrelOptionsIcons's calls into the icon sets.
class IconSetConfigurator final : public IIconSetConfigurator {
 public:
  void UnloadLibraries() override {
    for (CSelectedIconAttributes* set : kClassSets) set->UnloadDll(false);
  }
  bool Select(int sizeClass, const wchar_t* name) override { return GetIconSet(sizeClass)->Select(name); }
  bool CanSelect(const wchar_t* name) override {
    // The trial runs on a scratch object, so the set of no size class is changed.
    CSelectedIconAttributes scratch;
    return scratch.Select(name, true);
  }
  bool AutoConfigure(int sizeClass) override {
    const int wanted = WantedIconSize(sizeClass);
    for (int k = 0; k < kAutoConfigureRounds; ++k) {
      // Round 0 accepts just the wanted size, and each later round reaches further down than up.
      // Where ScaleX leaves values unchanged, a wanted size of 32 is searched as 32 to 32, then 24
      // to 36, then 16 to 40, with the lower end held at 16 from there on.
      const int largest = wanted + k * ScaleX(4);
      const int smallest = std::max(kSmallestIconSize, wanted - k * ScaleX(8));
      CSelectedIconAttributes scratch;
      CSharedString name;
      if (!FindIconSetBySize(&scratch, largest, smallest, &name)) continue;
      GetIconSet(sizeClass)->Select(name);
      return true;
    }
    return false;
  }
  void SetIconSet(int sizeClass, const wchar_t* name) override {
    CSelectedIconAttributes* set = GetIconSet(sizeClass);
    if (set->Select(name)) return;
    // Not selectable by name (yet): the set keeps the folder the name stands for.
    set->Reset();
    set->folder = GetIconSetFolder(name);
  }
};

IconSetConfigurator g_configurator;

}  // namespace

CSelectedIconAttributes* GetIconSet(int sizeClass) {
  return sizeClass >= 0 && sizeClass < CNimbrelOptionsIcons::kClassCount ? kClassSets[sizeClass]
                                                                         : &g_iconSetNormal;
}

// Compares addresses, not contents: a scratch object holding the same set as a class still gives
// -1.
int GetIconSetClass(const CSelectedIconAttributes* set) {
  for (int i = 0; i < CNimbrelOptionsIcons::kClassCount; ++i)
    if (kClassSets[i] == set) return i;
  return -1;
}

// The search selects into the caller's object, so on success `set` already holds the set that was
// found.
bool FindIconSetBySize(CSelectedIconAttributes* set, int largest, int smallest, CSharedString* outName) {
  plat::ScopedKey key;
  if (set == nullptr ||
      RegOpenKeyExW(HKEY_CURRENT_USER, NB_ICON_SIZES_KEY, 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
    return false;
  for (DWORD index = 0;; ++index) {
    wchar_t name[kMaxSizeNameChars + 1] = L"";
    DWORD nameChars = kMaxSizeNameChars;
    DWORD type = 0;
    DWORD size = 0;
    // In and out parameter: it goes in as the buffer size and comes back as the data size, so
    // every pass starts afresh.
    DWORD dataBytes = sizeof size;
    const LONG result = RegEnumValueW(key.Get(), index, name, &nameChars, nullptr, &type,
                                      reinterpret_cast<BYTE*>(&size), &dataBytes);
    if (result == ERROR_NO_MORE_ITEMS) return false;
    // A value that is not a DWORD is skipped and does not end the search.
    if (result != ERROR_SUCCESS || type != REG_DWORD) continue;
    // Compared as 64-bit numbers so that a stored 0xFFFFFFFF counts as 4294967295 and falls above
    // the range, not as -1.
    if (static_cast<long long>(size) < smallest || static_cast<long long>(size) > largest) continue;
    if (!set->Select(name)) continue;
    if (outName != nullptr) *outName = name;
    return true;
  }
}

bool IsSameIconSet(const CSelectedIconAttributes& reference, const CSelectedIconAttributes& other) {
  // The folder test is one of containment, so the order of the arguments matters.
  return reference.size == other.size && reference.type == other.type &&
         std::wcsstr(reference.GetFolder(), other.GetFolder()) != nullptr;
}

bool IsIconSetDifferent(int sizeClass) {
  switch (sizeClass) {
    case kIconClassSmall:
      return !IsSameIconSet(g_iconSetNormal, g_iconSetSmall);
    case kIconClassLarge:
      return !IsSameIconSet(g_iconSetNormal, g_iconSetLarge);
    case kIconClassLargest:
      // The largest set counts as different only when it matches neither the normal nor the large
      // one.
      return !IsSameIconSet(g_iconSetNormal, g_iconSetLargest) &&
             !IsSameIconSet(g_iconSetLarge, g_iconSetLargest);
    default:
      return true;
  }
}

int WantedIconSize(int sizeClass) {
  static const int kSizes[] = {16, 32, 64, 96};
  const int size = sizeClass >= 0 && sizeClass < 4 ? kSizes[sizeClass] : 16;
  return ScaleX(size);
}

void InstallIconSetConfigurator() { SetIconSetConfigurator(&g_configurator); }
