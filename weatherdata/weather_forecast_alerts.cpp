// Alerts and user messages that the updater leaves under a location's key.
#include <climits>
#include <cwchar>
#include <string>

#include "core/auto_lock.h"
#include "core/connection_state.h"
#include "core/date_time.h"
#include "core/language.h"
#include "core/registry_access.h"
#include "core/string_ids.h"
#include "core/update_options.h"
#include "platform/sys/system_time.h"
#include "platform/sys/wformat.h"
#include "weatherdata/alert_flags.h"
#include "weatherdata/weather_forecast.h"
#include "weatherdata/weather_forecast_freshness.h"

namespace {

constexpr int kAlertMsgCount = 3;
constexpr int kUserMsgCount = 16;
// Length without the terminator; the buffer that receives the word is one character larger.
constexpr int kDateWordChars = 63;
constexpr int kDateTextChars = 64;
constexpr int kTimeTextChars = 64;
// A station alert time before this year counts as no time.
constexpr WORD kFirstAlertYear = 2007;
constexpr int kDateFormatDate = 6;
constexpr int kDateFormatAlertTime = 5;

constexpr const wchar_t* kAlertForecastMsg = L"AlertForecastMsg";
constexpr const wchar_t* kAlertForecastMsgExpiry = L"AlertForecastMsgExpiryUTC";

// The REG_SZ value of the location key; empty when missing.
CSharedString ReadText(const std::wstring& key, const wchar_t* valueName) {
  // The pointer starts as null so that the delete[] below is harmless when the read fails and
  // nothing was allocated.
  wchar_t* text = nullptr;
  CSharedString result;
  if (RegReadString(HKEY_CURRENT_USER, key.c_str(), valueName, &text)) result = text;
  delete[] text;
  return result;
}

CSharedString ReadNumbered(const std::wstring& key, const wchar_t* prefix, int index) {
  wchar_t name[32];
  // The index is padded to two digits, so prefix "AlertMsg" with index 2 reads the value
  // "AlertMsg02".
  plat::Format(name, 32, L"%s%02d", prefix, index);
  return ReadText(key, name);
}

// line after the text so far, "%s\n%s".
void AppendLine(CSharedString& all, const CSharedString& line) {
  // The first line is taken as it is, so the joined text never begins with a line break.
  if (all.IsEmpty()) {
    all = line;
    return;
  }
  CSharedString joined;
  joined.Format(L"%s\n%s", all.GetBuffer(), line.GetBuffer());
  all = joined;
}

// One message by index, or (index outside 0..count-1) every non-empty one joined by "\n".
CSharedString NumberedMessage(const std::wstring& key, const wchar_t* prefix, int index, int count) {
  // An index in range returns its message even when that is empty. With -1 all are joined and gaps
  // leave no blank line: "A", empty, "C" gives "A\nC".
  if (index >= 0 && index < count) return ReadNumbered(key, prefix, index);
  CSharedString all;
  for (int i = 0; i < count; ++i) {
    const CSharedString one = ReadNumbered(key, prefix, i);
    if (!one.IsEmpty()) AppendLine(all, one);
  }
  return all;
}

// The message of an alert text when the mask selects it, else empty.
CSharedString SelectedMessage(const CSharedString& text, int mask) {
  DWORD flags = 0;
  // The message pointer points into the text, so the return line copies it into a string of its
  // own while the text still exists.
  const wchar_t* message = SplitAlertFlags(text, &flags);
  return AlertMaskSelects(mask, flags) ? CSharedString(message) : CSharedString();
}

}  // namespace

// Splits an optional leading number closed by "|" from an alert text. "12|Storm" gives flags 12
// and "Storm"; "10 cm of snow" has no "|" after its digits and comes back whole with the default
// flags. The result points into the caller's buffer, or to a constant empty string for null, so it
// must not be freed or outlive the text.
const wchar_t* SplitAlertFlags(const wchar_t* text, DWORD* flags) {
  DWORD unused = 0;
  if (flags == nullptr) flags = &unused;
  *flags = kAlertFlagsDefault;
  if (text == nullptr) return L"";
  int i = 0;
  while (i < kAlertFlagSearchChars && (text[i] == L' ' || text[i] == L'\t')) ++i;
  bool negative = false;
  if (i < kAlertFlagSearchChars && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
  const int digitsStart = i;
  long long value = 0;
  while (i < kAlertFlagSearchChars && text[i] >= L'0' && text[i] <= L'9') {
    // Digits are no longer added once the value has passed INT_MAX, so it stays below about 21.5
    // billion and cannot overflow the long long. The index still advances, so the closing "|" is
    // found behind an overlong number.
    if (value <= INT_MAX) value = value * 10 + (text[i] - L'0');
    ++i;
  }
  // Only a number closed by '|' is a flag word: other text that begins with a number
  // ("10 cm of snow") is kept whole.
  if (i == digitsStart || i >= kAlertFlagSearchChars || text[i] != L'|') return text;
  // The sign is applied before the clamp so that both ends are limited correctly: 9999999999
  // becomes 2147483647 and -9999999999 becomes INT_MIN. "-1|" ends up as 0xFFFFFFFF, which has
  // every flag bit set.
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  *flags = static_cast<DWORD>(static_cast<int>(value));
  return text + i + 1;
}

bool AlertMaskSelects(int mask, DWORD flags) {
  if (mask == 0) return false;
  // This case comes before the bit test because -1 must also select alerts that carry none of the
  // flag bits, which the test below would turn down.
  if (mask == -1) return true;
  // Mask, flags and kAlertFlagBits must have a bit in common: mask 0x400000 selects flags 0xC00000
  // but not 0x800000, and mask 1 selects nothing.
  return (flags & static_cast<DWORD>(mask) & kAlertFlagBits) != 0;
}

CSharedString CWeatherForecast::GetAlertMsg(int index) {
  return NumberedMessage(GetRegistryKey(), L"AlertMsg", index, kAlertMsgCount);
}

CSharedString CWeatherForecast::GetUserMsg(int index) {
  return NumberedMessage(GetRegistryKey(), L"UserMsg", index, kUserMsgCount);
}

bool CWeatherForecast::CheckAlertForecastMsgExpiry() {
  const std::wstring key = GetRegistryKey();
  wchar_t* text = nullptr;
  // Without an expiry value the result is false but the alert text stays in the registry; just an
  // expired or unparsable expiry goes on to the deletion below.
  if (!RegReadString(HKEY_CURRENT_USER, key.c_str(), kAlertForecastMsgExpiry, &text)) return false;
  SYSTEMTIME expiry{};
  const bool parsed = ParseDateTime(text, &expiry);
  delete[] text;
  SYSTEMTIME now{};
  GetSystemTime(&now);
  // Both times are UTC. An expiry equal to the current time already counts as passed.
  if (parsed && MinutesBetween(&expiry, &now) > 0.0f) return true;
  // Empty text makes SetAlertForecastMsg delete the message and its expiry together, so a stale
  // expiry cannot meet a later message.
  SetAlertForecastMsg(L"");
  return false;
}

void CWeatherForecast::SetAlertForecastMsg(const wchar_t* text) {
  const std::wstring key = GetRegistryKey();
  if (text == nullptr || *text == L'\0') {
    RegDeleteValueHKCU(key.c_str(), kAlertForecastMsg);
    RegDeleteValueHKCU(key.c_str(), kAlertForecastMsgExpiry);
    return;
  }
  // Only the text is written here. GetAlertForecastMsg returns it just while an expiry that is
  // still ahead stands under the same key, so that value has to be stored as well.
  RegWriteString(key.c_str(), kAlertForecastMsg, text);
}

CSharedString CWeatherForecast::GetAlertForecastMsg(bool replaceDates, int mask) {
  // Mask 0 is tested first, so such a call returns before the expiry check, which can delete
  // registry values.
  if (mask == 0 || !CheckAlertForecastMsgExpiry()) return CSharedString();
  const CSharedString text = ReadText(GetRegistryKey(), kAlertForecastMsg);
  if (text.IsEmpty()) return CSharedString();
  // The flag word is split off before the dates are replaced, so the replacement works on the
  // visible message alone.
  const CSharedString message = SelectedMessage(text, mask);
  return replaceDates ? ReplaceDateWords(message) : message;
}

CSharedString CWeatherForecast::ReplaceDateWords(const wchar_t* text) {
  if (text == nullptr) return CSharedString();
  struct DateWord {
    UINT wordId;
    int dayOffset;
    wchar_t date[kDateTextChars];
    wchar_t word[kDateWordChars + 1];
    size_t dateLength;
  };
  // Checked in this order.
  DateWord dates[] = {
      {IDS_TODAY, 0, {}, {}, 0}, {IDS_YESTERDAY, -1, {}, {}, 0}, {IDS_TOMORROW, 1, {}, {}, 0}};
  SYSTEMTIME today{};
  // The three days are counted from the local date of this computer, not from the time zone of the
  // location.
  GetLocalTime(&today);
  for (DateWord& d : dates) {
    SYSTEMTIME day = today;
    AddToSystemTime(&day, 0, 0, d.dayOffset, 0, 0);
    FormatDateTime(&day, d.date, kDateTextChars, kDateFormatDate);
    // Without its word a date is left as it stands rather than dropped from the text; an empty
    // date text would match everywhere.
    if (!LoadStringRes(d.wordId, d.word, kDateWordChars + 1)) d.date[0] = L'\0';
    // A date blanked above gets length 0, and the search loop skips it.
    d.dateLength = std::wcslen(d.date);
  }

  std::wstring out;
  // Ordinary characters do not reset this, so a date is dropped as a repeat even when other text
  // lies between the two. With D standing for today's date, "D rain, D snow" keeps the word for
  // the first D only; a different date in between would let the word appear again.
  const DateWord* last = nullptr;
  for (const wchar_t* p = text; *p != L'\0';) {
    const DateWord* found = nullptr;
    for (const DateWord& d : dates) {
      if (d.dateLength > 0 && std::wcsncmp(p, d.date, d.dateLength) == 0) {
        found = &d;
        break;
      }
    }
    if (found == nullptr) {
      out += *p++;
      continue;
    }
    if (found != last) out += found->word;
    last = found;
    // The date is skipped in the input even when its word was left out as a repeat.
    p += found->dateLength;
  }
  return CSharedString(out.c_str());
}

CSharedString CWeatherForecast::GetAlertCurrentMsg(int stationIndex, SYSTEMTIME* time, int mask) {
  if (mask == 0) return CSharedString();
  const std::wstring key = GetRegistryKey();
  SYSTEMTIME now{};
  GetSystemTime(&now);

  // One station's alert while its report has an age to show.
  auto stationAlert = [&](int index, SYSTEMTIME* reportTime) -> CSharedString {
    SYSTEMTIME observed{};
    {
      // The lock covers only the copy of the report time. The record pointer is not used after it
      // is released, because a load may replace the records, and the registry is read without
      // holding the lock.
      CAutoLock lock(dataLock);
      const CWeatherRecord* record = GetStationRecord(index);
      if (record == nullptr) return CSharedString();
      observed = record->time;
    }
    // The age is measured from this station's own report time, so one station can drop out while
    // others still show their alerts.
    const int state = GetDataAgeState(now, observed, g_updateOptions.GetUpdateRate(),
                                      g_updateOptions.ExpireCurrentConditions.load(), GetAgeWarningSeconds());
    if (!IsShownAgeState(state)) return CSharedString();
    const CSharedString message = SelectedMessage(ReadNumbered(key, L"AlertCurrentMsg", index), mask);
    if (!message.IsEmpty() && reportTime) *reportTime = observed;
    return message;
  };

  // A single station skips the location-wide state check below, and the caller's time stays
  // untouched when there is no message.
  if (stationIndex >= 0 && stationIndex < stationCount) return stationAlert(stationIndex, time);

  // Cleared before the first possible return, so the caller gets a zero time when no alert is
  // found.
  if (time) *time = SYSTEMTIME{};
  // This check goes by the download stamp, not the observation time. The call can also load the
  // weather data, so it has to come before the loop that reads the station records.
  if (!IsShownAgeState(GetCurrentConditionsState(now, false))) return CSharedString();
  CSharedString all;
  bool haveLatest = false;
  SYSTEMTIME latest{};
  for (int i = 0; i < stationCount; ++i) {
    SYSTEMTIME observed{};
    const CSharedString message = stationAlert(i, &observed);
    if (message.IsEmpty()) continue;
    wchar_t when[kTimeTextChars] = {};
    FormatUtcDateTime(&observed, when, kTimeTextChars, kDateFormatAlertTime);
    CSharedString name;
    {
      // The name is copied under the lock, with the station code in its place when the name is
      // empty.
      CAutoLock lock(dataLock);
      const CICAOStation* station = GetStation(i);
      if (station) name = station->name.IsEmpty() ? CSharedString(station->code) : station->name;
    }
    CSharedString line;
    line.Format(L"%s:%s: %s", when, name.GetBuffer(), message.GetBuffer());
    AppendLine(all, line);
    // A report from before kFirstAlertYear still adds its line but cannot become the latest time.
    // The haveLatest flag avoids comparing the first usable time with an all-zero one.
    if (observed.wYear >= kFirstAlertYear && (!haveLatest || MinutesBetween(&observed, &latest) > 0.0f)) {
      latest = observed;
      haveLatest = true;
    }
  }
  if (time) *time = latest;
  return all;
}
