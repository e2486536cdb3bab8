/*
 * Answers small status questions: the kind of connection, today's download count, how stale data
 * is, and whether a file exists. Nothing is cached here, so each call reads the stored values or
 * the file system afresh. GetDownloadCounterToday may also write, because it clears both counters
 * after a change of day. GetDataAgeState works from its arguments alone.
 */
#include "core/connection_state.h"

#include <cmath>
#include <memory>

#include "core/date_time.h"
#include "core/option_store.h"
#include "core/processes.h"
#include "core/registry_access.h"
#include "platform/sys/files.h"
#include "platform/sys/handle.h"
#include "platform/sys/scoped.h"
#include "platform/sys/system_time.h"

namespace {

constexpr DWORD kLongExpiryMinutes = 535680;  // 372 days
constexpr DWORD kShortExpiryBelow = 15;

DWORD StateCount(const wchar_t* keyPath, const wchar_t* valueName) {
  DWORD value = 0;
  return RegReadDword(HKEY_LOCAL_MACHINE, keyPath, valueName, &value) ? value : 0;
}

}  // namespace

bool IsOnCellular() {
  const DWORD cellular = StateCount(L"System\\State\\Connections\\Cellular", L"Count");
  const DWORD network = StateCount(L"System\\State\\Connections\\Network", L"Count");
  const DWORD cradled = StateCount(L"System\\State\\Hardware", L"Cradled");
  bool candidate = cellular > 0;
  // The overall count is read only when the other three are 0. A value that cannot be read also
  // gives 0, so a device with none of these values counts as cellular.
  if (!candidate && network == 0 && cradled == 0) {
    candidate = StateCount(L"System\\State\\Connections", L"Count") == 0;
  }
  return candidate && network == 0 && cradled == 0;
}

DWORD GetDownloadCounterToday(bool cellular) {
  if (std::optional<std::wstring> text = ReadOptionString(L"LastNetworkAccess")) {
    SYSTEMTIME stamp{};
    if (ParseDateTime(text->c_str(), &stamp)) {
      // The stamp is UTC; "today" is the user's local day.
      UtcToLocal(&stamp);
      SYSTEMTIME today{};
      GetLocalTime(&today);
      if (!IsSameDate(&stamp, &today)) {
        WriteOptionDword(NB_REG_KEY, L"DownloadCounterCellularToday", 0);
        WriteOptionDword(NB_REG_KEY, L"DownloadCounterToday", 0);
      }
    }
  }
  return ReadOptionDword(cellular ? L"DownloadCounterCellularToday" : L"DownloadCounterToday").value_or(0);
}

int GetDataAgeState(const SYSTEMTIME& now, const SYSTEMTIME& stamp, DWORD updateRateMinutes,
                    DWORD expiryMinutes, DWORD warningSeconds) {
  if (updateRateMinutes == 0) return NB_AGE_NO_RATE;
  // A stamp in the future counts as just written.
  // The difference is whole seconds held in a float of hours: round back to the second.
  const double seconds = static_cast<double>(HoursBetween(&now, &stamp)) * 3600.0;
  // Rounding keeps the limits exact: 20 minutes comes back as about 0.33333334 hours, a trace over
  // 1200 seconds, and would otherwise count as old at a 20-minute rate.
  const double whole = seconds > 0.0 ? static_cast<double>(std::llround(seconds)) : 0.0;
  // An expiry below 15 minutes, 0 included, is replaced by the long one.
  const double expiry =
      static_cast<double>(expiryMinutes < kShortExpiryBelow ? kLongExpiryMinutes : expiryMinutes);
  const double rate = static_cast<double>(updateRateMinutes) * 60.0;
  // Tested from the oldest state down, so expiry wins even when it is shorter than the rate. With
  // a rate of 30 minutes and a warning of 300 seconds, 1501 to 1800 seconds is due soon and 1801
  // is old.
  if (whole > expiry * 60.0) return NB_AGE_EXPIRED;
  if (whole > rate) return NB_AGE_OLD;
  if (whole > rate - static_cast<double>(warningSeconds)) return NB_AGE_DUE_SOON;
  return NB_AGE_FRESH;
}

bool PathExists(const wchar_t* path) {
  if (path == nullptr || *path == L'\0') return false;
  WIN32_FIND_DATAW data{};
  const plat::ScopedFindHandle find(FindFirstFileW(path, &data));
  return static_cast<bool>(find);
}

bool GetFileLastWriteTime(const wchar_t* path, SYSTEMTIME* out) {
  if (path == nullptr || out == nullptr) return false;
  const plat::ScopedHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  FILETIME written{};
  return GetFileTime(file.Get(), nullptr, nullptr, &written) && FileTimeToSystemTime(&written, out);
}
