// Install, main-memory install, icon, cache and data folders (device paths).
#pragma once

class CNBPaths {
 public:
  CNBPaths();
  ~CNBPaths();
  CNBPaths(const CNBPaths&) = delete;
  CNBPaths& operator=(const CNBPaths&) = delete;

  void Load();

  // Never null. A reload leaves the previous texts readable until exit.
  const wchar_t* InstallPath;
  const wchar_t* InstallMainMemoryPath;
  const wchar_t* IconPath;
  const wchar_t* CachePath;
  const wchar_t* DataPath;
};

extern CNBPaths g_paths;

#define NB_DEFAULT_INSTALL_PATH L"\\program files\\qorv\\nimbrel"
