/*
 * Picks an icon set for each size class from stored names. The work on the sets goes through the
 * registered IIconSetConfigurator, so this code needs no knowledge of the sets themselves. Load
 * first reads the names, then walks the classes and stops at the first step that succeeds: the
 * stored name, configuration by size, the name once more, a built-in set.
 */
#include "core/nimbrel_options_icons.h"

#include <atomic>

#include "core/debug_log.h"
#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/option_store.h"
#include "platform/sys/wformat.h"

CNimbrelOptionsIcons g_iconOptions;

namespace {
// Not owned: nothing here deletes it, so it must outlive its registration. Each user loads the
// pointer once and tests that copy, so a change in between cannot turn it null.
std::atomic<IIconSetConfigurator*> g_configurator{nullptr};
}  // namespace

void SetIconSetConfigurator(IIconSetConfigurator* configurator) { g_configurator.store(configurator); }

const wchar_t* IconClassWord(int sizeClass) {
  static const wchar_t* const kWords[CNimbrelOptionsIcons::kClassCount] = {L"small", L"normal", L"large",
                                                                           L"largest"};
  return sizeClass >= 0 && sizeClass < CNimbrelOptionsIcons::kClassCount ? kWords[sizeClass] : L"normal";
}

const wchar_t* FallbackIconSet(int sizeClass, bool highDpi) {
  switch (sizeClass) {
    case 0:
      return highDpi ? L"Default" : L"Tiny";
    case 1:
      return highDpi ? L"VGA" : L"Default";
    default:
      return L"VGA";
  }
}

void CNimbrelOptionsIcons::Clear() {
  // Only the libraries are released; the names in SelectedIcons stay.
  if (IIconSetConfigurator* configurator = g_configurator.load()) configurator->UnloadLibraries();
}

bool CNimbrelOptionsIcons::AutoConfigure(int sizeClass) {
  IIconSetConfigurator* configurator = g_configurator.load();
  return configurator != nullptr && configurator->AutoConfigure(sizeClass);
}

void CNimbrelOptionsIcons::SetIconSet(int sizeClass, const wchar_t* name) {
  if (IIconSetConfigurator* configurator = g_configurator.load()) configurator->SetIconSet(sizeClass, name);
}

void CNimbrelOptionsIcons::Load() {
  // The resolution must be known before the fallback is chosen: class 0 falls back to "Default" on
  // a high-resolution screen and to "Tiny" otherwise.
  InitScreenDpi();
  Clear();
  for (int i = 0; i < kClassCount; ++i) {
    const std::wstring name = plat::FormatString(L"%s%d", L"SelectedIcons", i);
    // A missing value keeps the name the class already had.
    if (std::optional<std::wstring> stored = ReadOptionString(name.c_str()))
      SelectedIcons[i] = stored->c_str();
  }
  IIconSetConfigurator* configurator = g_configurator.load();
  if (configurator == nullptr) return;
  for (int i = 0; i < kClassCount; ++i) {
    if (configurator->Select(i, SelectedIcons[i].GetBuffer())) continue;
    Log(L"CNimbrelOptionsIcons::Load - auto configuring %s icons", IconClassWord(i));
    // After a failed configuration, Select runs again with whatever name the class holds by then.
    if (AutoConfigure(i) || configurator->Select(i, SelectedIcons[i].GetBuffer())) continue;
    Log(L"CNimbrelOptionsIcons::Load - auto configure failed for %s icons", IconClassWord(i));
    const wchar_t* fallback = FallbackIconSet(i, g_isHighDpi);
    // Probing first means a class is never switched to a built-in set that cannot be selected.
    if (configurator->CanSelect(fallback)) SetIconSet(i, fallback);
  }
}

CSharedString GetIconSetFolder(const wchar_t* name) {
  const wchar_t* setName = name ? name : L"";
  // An empty name skips the lookup, because in the registry it would address the key's default
  // value.
  if (*setName != L'\0') {
    if (std::optional<std::wstring> folder = ReadOptionString(setName, L"Software\\QORV\\Nimbrel\\Icons")) {
      return CSharedString(folder->c_str());
    }
  }
  CSharedString folder;
  folder.Format(L"%s\\%s", g_paths.IconPath, setName);
  return folder;
}
