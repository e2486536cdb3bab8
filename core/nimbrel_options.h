// Display and debug options, screen resolution and the locale id.
#pragma once

#include <atomic>

#include "platform/types.h"

class CNimbrelOptions {
 public:
  CNimbrelOptions();
  ~CNimbrelOptions();
  CNimbrelOptions(const CNimbrelOptions&) = delete;
  CNimbrelOptions& operator=(const CNimbrelOptions&) = delete;

  // Registers the messages, reads the values with their defaults, points the log at
  // DebugFolder and unloads the language library. Returns true.
  bool Load();

  bool DisplayFullTimeStampDate = false;
  int TempMaxMinLayout = 7;
  DWORD Options = 0;
  int DownloadedIconSize = 40;
  int ThumbnailSize = 24;
  std::atomic<bool> Debug{false};
  // Never null. A reload leaves the previous text readable until exit (other threads may
  // still be reading it).
  const wchar_t* DebugFolder;
};

extern CNimbrelOptions g_options;

// Screen resolution, set once by InitScreenDpi.
extern int g_dpiX;
extern int g_dpiY;
extern int g_dpiBase;
extern bool g_isHighDpi;
void InitScreenDpi();
// (n x dpi + 48) / 96.
inline int ScaleX(int n) { return (n * g_dpiX + 48) / 96; }
inline int ScaleY(int n) { return (n * g_dpiY + 48) / 96; }
// For tests: lets the next InitScreenDpi read the screen again.
void ResetScreenDpiForTest();

// LocaleFilename, else the user's default locale.
extern LCID g_LocaleId;
void LoadLocaleId();
