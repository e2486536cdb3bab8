/*
 * Starts the updater to install icon sets and remembers when it last tried.
 * RequestIconInstallation checks the time since that attempt, then the marker event, and only then
 * launches. The time and the pause are atomics shared by the whole process.
 */
#include "graphics/icon_install_request.h"

#include <atomic>
#include <cstdint>
#include <string>

#include "core/named_event.h"
#include "core/processes.h"
#include "core/updater_contract.h"
#include "graphics/selected_icon_attributes.h"
#include "platform/ipc/process.h"
#include "platform/sys/system_time.h"

namespace {

// Tested before the subtraction, because now - INT64_MIN would overflow.
constexpr std::int64_t kNeverRequested = INT64_MIN;
std::atomic<std::int64_t> g_lastRequestUtcMs{kNeverRequested};
std::atomic<DWORD> g_pauseMs{kIconInstallPauseMs};

}  // namespace

bool RequestIconInstallation(const wchar_t* folder) {
  const std::int64_t now = plat::UtcNowMilliseconds();
  const std::int64_t last = g_lastRequestUtcMs.load();
  if (last != kNeverRequested && now - last <= kIconInstallIntervalMinutes * 60000LL) return false;
  if (ProbeNamedEvent(NB_EVENT_UPDATER_ICONSEARCH)) return false;
  // The folder comes from the registry: quoted, it stays one argument whatever it holds.
  const std::wstring arguments =
      std::wstring(NB_SW_INSTALLICONSQUIETLY) + L" " + plat::QuoteArgument(folder != nullptr ? folder : L"");
  const std::wstring updater = GetUpdaterPath();
  const bool started = LaunchApplication(updater.c_str(), arguments.c_str(), true);
  // The time is stored even if the launch failed, so a failed attempt also has to wait out the
  // interval.
  g_lastRequestUtcMs.store(now);
  return started;
}

DWORD IconInstallPauseMs() { return g_pauseMs.load(); }

void ResetIconInstallThrottleForTest() { g_lastRequestUtcMs.store(kNeverRequested); }

void SetIconInstallPauseForTest(DWORD milliseconds) { g_pauseMs.store(milliseconds); }
