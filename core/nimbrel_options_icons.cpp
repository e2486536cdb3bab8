#include "core/nimbrel_options_icons.h"

#include <atomic>

#include "core/nb_paths.h"
#include "core/nimbrel_options.h"
#include "core/option_store.h"
#include "platform/sys/wformat.h"

CNimbrelOptionsIcons g_iconOptions;

namespace {
std::atomic<IIconSetConfigurator*> g_configurator{nullptr};
}  // namespace

void SetIconSetConfigurator(IIconSetConfigurator* configurator) { g_configurator.store(configurator); }

const wchar_t* IconClassWord(int sizeClass) {
  static const wchar_t* const kWords[CNimbrelOptionsIcons::kClassCount] = {L"small", L"normal", L"large",
                                                                           L"largest"};
  return sizeClass >= 0 && sizeClass < CNimbrelOptionsIcons::kClassCount ? kWords[sizeClass] : L"normal";
}

void CNimbrelOptionsIcons::Clear() {
  if (IIconSetConfigurator* configurator = g_configurator.load()) configurator->UnloadLibraries();
}

void CNimbrelOptionsIcons::Load() {
  InitScreenDpi();
  Clear();
  for (int i = 0; i < kClassCount; ++i) {
    const std::wstring name = plat::FormatString(L"%s%d", L"SelectedIcons", i);
    if (std::optional<std::wstring> stored = ReadOptionString(name.c_str()))
      SelectedIcons[i] = stored->c_str();
  }
  if (IIconSetConfigurator* configurator = g_configurator.load()) configurator->SelectSets(*this);
}

CSharedString GetIconSetFolder(const wchar_t* name) {
  const wchar_t* setName = name ? name : L"";
  if (*setName != L'\0') {
    if (std::optional<std::wstring> folder = ReadOptionString(setName, L"Software\\QORV\\Nimbrel\\Icons")) {
      return CSharedString(folder->c_str());
    }
  }
  CSharedString folder;
  folder.Format(L"%s\\%s", g_paths.IconPath, setName);
  return folder;
}
