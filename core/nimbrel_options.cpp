/*
 * Loads the display and debug options, the screen resolution and the locale id.
 * CNimbrelOptions::Load reads the resolution before the icon sizes, whose defaults depend on it,
 * and drops the language library last so that the next text request picks it anew. The locale id
 * is read separately by LoadLocaleId.
 */
#include "core/nimbrel_options.h"

#include <algorithm>

#include "core/date_time.h"
#include "core/debug_log.h"
#include "core/language.h"
#include "core/option_store.h"
#include "core/units_options.h"
#include "core/window_messages.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/scoped_gdi.h"
#include "platform/sys/locale.h"

CNimbrelOptions g_options;

// Zero until InitScreenDpi has read the screen; ScaleX and ScaleY return 0 until then.
int g_dpiX = 0;
int g_dpiY = 0;
int g_dpiBase = 96;
bool g_isHighDpi = false;

LCID g_LocaleId = 0;

namespace {

constexpr int kMinIconSize = 16;
constexpr int kHighDpiFrom = 140;

LCID CurrentLocaleId() { return g_LocaleId; }
bool CurrentDateFormat() { return g_unitsOptions.DateFormat; }
bool CurrentFullTimeStampDate() { return g_options.DisplayFullTimeStampDate; }

// The date utilities read these options through accessors (they sit below the records).
void InstallDateTimeOptionSource() {
  // The date code gets functions rather than values, so it sees later option changes without a new
  // installation.
  DateTimeOptionSource source;
  source.localeId = &CurrentLocaleId;
  source.dateFormat = &CurrentDateFormat;
  source.fullTimeStampDate = &CurrentFullTimeStampDate;
  source.loadString = &LoadStringRes;
  SetDateTimeOptionSource(source);
}

}  // namespace

CNimbrelOptions::CNimbrelOptions() : DebugFolder(L"\\") {}
CNimbrelOptions::~CNimbrelOptions() = default;

bool CNimbrelOptions::Load() {
  InstallDateTimeOptionSource();
  RegisterNimbrelMessages();
  InitScreenDpi();

  DisplayFullTimeStampDate = ReadOptionDword(L"DisplayFullTimeStampDate").value_or(0) != 0;
  TempMaxMinLayout = static_cast<int>(ReadOptionDword(L"TempMaxMinLayout").value_or(7));
  // Adding 48 rounds to the nearest pixel: 96 dpi gives 40, 131 dpi gives 55 and 192 dpi gives 80.
  // Without a known resolution the size is 40.
  const int iconDefault = g_dpiX > 0 ? (40 * g_dpiX + 48) / 96 : 40;
  // The lower limit also catches stored values that turn negative in the cast to int.
  DownloadedIconSize =
      std::max(kMinIconSize, static_cast<int>(ReadOptionDword(L"DownloadedIconSize").value_or(iconDefault)));
  ThumbnailSize = std::max(
      kMinIconSize, static_cast<int>(ReadOptionDword(L"ThumbnailSize").value_or(g_isHighDpi ? 40 : 24)));
  Debug = ReadOptionDword(L"Debug").value_or(0) != 0;
  DebugFolder = KeepOptionText(ReadOptionString(L"DebugFolder").value_or(L"\\"));
  g_debugLog.SetPath(DebugFolder);
  const DWORD maxSize = ReadOptionDword(L"DebugMaxSize").value_or(0);
  // A stored 0 counts as missing and selects the default size.
  g_debugLog.SetMaxSize(maxSize != 0 ? maxSize : CDebugLog::kDefaultMaxSize);
  Options = ReadOptionDword(L"Options").value_or(0);
  FreeLanguageModule();
  return true;
}

void InitScreenDpi() {
  // If no device context could be made, g_dpiX stays 0 and a later call tries again.
  if (g_dpiX != 0) return;
  const plat::ScopedDC dc(CreateCompatibleDC(nullptr));
  if (!dc) return;
  g_dpiX = GetDeviceCaps(dc.Get(), LOGPIXELSX);
  g_dpiY = GetDeviceCaps(dc.Get(), LOGPIXELSY);
  g_dpiBase = 96;
  g_isHighDpi = g_dpiX >= kHighDpiFrom;
}

void ResetScreenDpiForTest() {
  g_dpiX = 0;
  g_dpiY = 0;
  g_isHighDpi = false;
}

void LoadLocaleId() {
  InstallDateTimeOptionSource();
  // A stored 0 is kept; GetLanguageModule then skips it and starts with the user's default locale.
  g_LocaleId = ReadOptionDword(L"LocaleFilename").value_or(GetUserDefaultLCID());
}
