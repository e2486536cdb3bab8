/*
 * Holds the program's folders as plain text pointers. The constructor points them at literals, so
 * they are readable before Load; Load then publishes copies through KeepOptionText, with the
 * stored install folder as the base for the icon, cache and data defaults.
 */
#include "core/nb_paths.h"

#include <string>

#include "core/connection_state.h"
#include "core/core_profile.h"
#include "core/option_store.h"

CNBPaths g_paths;

namespace {

// Shorter paths keep a trailing backslash: "\Storage\" (9 characters) stays, while
// "\NB\citycodes\" (14) loses it.
constexpr size_t kDataPathKeepsBackslashBelow = 11;

std::wstring DefaultInstall() { return NB_DEFAULT_INSTALL_PATH; }

}  // namespace

CNBPaths::CNBPaths()
    : InstallPath(NB_DEFAULT_INSTALL_PATH),
      InstallMainMemoryPath(NB_DEFAULT_INSTALL_PATH),
      IconPath(NB_DEFAULT_INSTALL_PATH L"\\bmp"),
      CachePath(NB_DEFAULT_INSTALL_PATH L"\\cache"),
      DataPath(NB_DEFAULT_INSTALL_PATH L"\\citycodes") {}

CNBPaths::~CNBPaths() = default;

void CNBPaths::Load() {
  const std::wstring install = ReadOptionString(L"InstallPath").value_or(DefaultInstall());
  InstallPath = KeepOptionText(install);
  InstallMainMemoryPath =
      KeepOptionText(ReadOptionString(L"InstallMainMemoryPath").value_or(DefaultInstall()));
  IconPath = KeepOptionText(ReadOptionString(L"IconPath").value_or(install + L"\\bmp"));
  CachePath = KeepOptionText(ReadOptionString(L"CachePath").value_or(install + L"\\cache"));

  std::wstring data = install + L"\\citycodes";
  if (std::optional<std::wstring> stored = ReadOptionString(L"DataPath")) {
    std::wstring folder = *stored;
    while (folder.size() >= kDataPathKeepsBackslashBelow && folder.back() == L'\\') folder.pop_back();
    // When the profile asks for the test, a stored folder without locations.zrd is passed over and
    // the install default stays.
    if (!GetCoreProfile().dataPathFileTest || PathExists((folder + L"\\locations.zrd").c_str()))
      data = folder;
  }
  DataPath = KeepOptionText(data);
}
