// Clock, time zone (tz database files and POSIX TZ rules, read by our own parser so that a
// test zone never touches the process-wide TZ) and file-time conversions.
#include "platform/sys/system_time.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace plat {

// Counts years from 1 March, which puts the leap day at the end of a year, in eras of 400 years or
// 146097 days. 719468 is the distance from 0000-03-01 to 1970-01-01: for that date era is 4, yoe
// 369, doy 306 and doe 135080, so the result is 0.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2 ? 1 : 0;
  // Division truncates toward zero; taking off 399 first rounds negative years down.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // The fraction gives the days before a month counted from March: 0, 31, 61, 92 and so on.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same March-based years and eras.
void CivilFromDays(std::int64_t z, std::int64_t* year, unsigned* month, unsigned* day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365. On the last day of an era, 146096, this gives
  // 145999 / 365 = 399; a plain division would give 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  // January and February are months 10 and 11 of the March year, so they belong to the next
  // calendar year, added below.
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  *year = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
  *month = m;
  *day = d;
}

int DayOfWeekFromDays(std::int64_t days) {
  // 1970-01-01 was a Thursday.
  const std::int64_t r = (days + 4) % 7;
  // 0 is Sunday. The remainder is negative for days before -4: day -5 gives -1, which becomes 6,
  // Saturday.
  return static_cast<int>(r < 0 ? r + 7 : r);
}

// m must be 1 to 12, as it indexes the table; callers check the month first.
unsigned DaysInMonth(std::int64_t y, unsigned m) {
  static constexpr unsigned kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kLengths[m - 1];
}

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// FILETIME ticks (100 ns) from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kFileTimeUnixEpoch = 116444736000000000LL;
constexpr std::int64_t kTicksPerMs = 10000;

bool IsLeap(std::int64_t y) { return DaysInMonth(y, 2) == 29; }

unsigned MonthLength(std::int64_t y, unsigned m) { return DaysInMonth(y, m); }

// --- Clock -----------------------------------------------------------------------------------

std::int64_t SystemUtcMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// While replaced is unset the host clock counts. A replaced clock stands at baseUtcMs, or with
// advancing adds the steady time passed since baseSteadyMs. The mutex guards all of these fields
// together.
struct ClockState {
  std::mutex mutex;
  bool replaced = false;
  bool advancing = false;
  std::int64_t baseUtcMs = 0;
  std::int64_t baseSteadyMs = 0;
};

ClockState& Clock() {
  static ClockState state;
  return state;
}

// Added to the steady clock by GetTickCount. It is atomic because it lies outside the ClockState
// mutex.
std::atomic<std::int64_t> g_tickOffset{0};

// --- Time zone rules ---------------------------------------------------------------------------

// One end of daylight saving in the "month, week (5 = last), day of week, time" form.
struct TransitionRule {
  bool valid = false;
  bool julian = false;  // Jn / n forms: day of year, kept for the offsets only
  bool julianSkipsLeap = false;
  int month = 0;
  int week = 0;
  int dayOfWeek = 0;
  // 1 to 365 in the Jn form, 0 to 365 in the n form.
  int dayOfYear = 0;
  // May be negative or exceed a day, as the parser accepts a sign and up to 167 hours.
  int seconds = 7200;  // local wall time of the change
};

struct PosixRule {
  std::string stdName;
  std::string dstName;
  int stdOffset = 0;  // seconds east of UTC
  int dstOffset = 0;
  bool hasDst = false;
  TransitionRule start;  // daylight begins
  TransitionRule end;    // daylight ends
};

struct LocalType {
  int offset = 0;
  bool dst = false;
};

// transitions and typeIndex run in parallel: from transitions[i] on, types[typeIndex[i]] applies.
// The rule, if there is one, takes over at the last transition.
struct Zone {
  bool available = true;
  std::vector<std::int64_t> transitions;  // UTC seconds
  std::vector<std::uint8_t> typeIndex;
  std::vector<LocalType> types;
  bool hasRule = false;
  PosixRule rule;
};

// Local wall seconds since 1970 of a rule's change in a given year.
std::int64_t RuleLocalSeconds(const TransitionRule& r, std::int64_t year) {
  std::int64_t day;
  if (r.julian) {
    const std::int64_t jan1 = DaysFromCivil(year, 1, 1);
    int n = r.dayOfYear;
    if (r.julianSkipsLeap) {
      // J1..J365, 29 February never counted.
      day = jan1 + n - 1;
      // J60 means 1 March. In a leap year jan1 + 59 is 29 February, so days from 60 on move by
      // one.
      if (IsLeap(year) && n >= 60) ++day;
    } else {
      day = jan1 + n;
    }
  } else {
    const std::int64_t first = DaysFromCivil(year, static_cast<unsigned>(r.month), 1);
    const int firstDow = DayOfWeekFromDays(first);
    // First matching weekday of the month, plus whole weeks. For M10.5.0 in 2025, 1 October is a
    // Wednesday, giving 1 + 4 + 28 = 33, which the loop below takes back to 26.
    int dom = 1 + (r.dayOfWeek - firstDow + 7) % 7 + (r.week - 1) * 7;
    const auto len = static_cast<int>(MonthLength(year, static_cast<unsigned>(r.month)));
    while (dom > len) dom -= 7;
    day = first + dom - 1;
  }
  return day * kSecondsPerDay + r.seconds;
}

LocalType RuleTypeAt(const PosixRule& rule, std::int64_t utc) {
  // Also guards RuleLocalSeconds, which needs a usable month.
  if (!rule.hasDst || !rule.start.valid || !rule.end.valid) return {rule.stdOffset, false};
  std::int64_t y;
  unsigned m, d;
  // The year is that of local standard time. The extra term rounds the day down for moments before
  // 1970.
  CivilFromDays(
      (utc + rule.stdOffset) / kSecondsPerDay - ((utc + rule.stdOffset) % kSecondsPerDay < 0 ? 1 : 0), &y, &m,
      &d);
  // A change is written in the wall time in force just before it, so the start is converted with
  // the standard offset and the end with the daylight offset. For EST5EDT in 2024 that is 10 March
  // 07:00 UTC and 3 November 06:00 UTC.
  const std::int64_t startUtc = RuleLocalSeconds(rule.start, y) - rule.stdOffset;
  const std::int64_t endUtc = RuleLocalSeconds(rule.end, y) - rule.dstOffset;
  bool dst;
  if (startUtc < endUtc) {
    dst = utc >= startUtc && utc < endUtc;
  } else {
    // Southern hemisphere: daylight spans the turn of the year.
    dst = utc >= startUtc || utc < endUtc;
  }
  return dst ? LocalType{rule.dstOffset, true} : LocalType{rule.stdOffset, false};
}

// Picks the offset for a UTC second: the rule after the recorded changes, the table between them,
// a standard type before them.
LocalType ZoneTypeAt(const Zone& z, std::int64_t utc) {
  if (z.transitions.empty() || utc >= z.transitions.back()) {
    if (z.hasRule) return RuleTypeAt(z.rule, utc);
    // Without a rule the last recorded type stays in force.
    if (!z.typeIndex.empty()) return z.types[z.typeIndex.back()];
    return z.types.empty() ? LocalType{} : z.types.front();
  }
  // Finds the first change later than utc, so the one before it governs; a moment equal to a
  // change already has the new type.
  const auto it = std::upper_bound(z.transitions.begin(), z.transitions.end(), utc);
  if (it == z.transitions.begin()) {
    // Before the first change: the first standard type.
    for (const LocalType& t : z.types)
      if (!t.dst) return t;
    return z.types.front();
  }
  return z.types[z.typeIndex[static_cast<std::size_t>(it - z.transitions.begin() - 1)]];
}

// --- POSIX TZ parsing ---------------------------------------------------------------------------

class RuleParser {
 public:
  explicit RuleParser(const std::string& s) : s_(s) {}

  // Reads name, offset and optionally a daylight name, its offset and two rules, and must use up
  // the text. "CET-1CEST,M3.5.0,M10.5.0/3" gives offsets 3600 and 7200, with changes at 02:00 and
  // 03:00. On failure *out may be partly filled, so callers must not use it.
  bool Parse(PosixRule* out) {
    if (!Name(&out->stdName) || !Offset(&out->stdOffset)) return false;
    out->stdOffset = -out->stdOffset;  // POSIX offsets are west of UTC
    if (AtEnd()) return true;
    if (!Name(&out->dstName)) return false;
    out->hasDst = true;
    // Daylight time is one hour ahead unless the text gives its own offset.
    out->dstOffset = out->stdOffset + 3600;
    if (!AtEnd() && Peek() != ',') {
      int off;
      if (!Offset(&off)) return false;
      out->dstOffset = -off;
    }
    if (AtEnd()) {
      // The customary default when a daylight name comes without rules.
      out->start = {true, false, false, 3, 2, 0, 0, 7200};
      // Together these are the second Sunday in March and the first Sunday in November, both at
      // 02:00.
      out->end = {true, false, false, 11, 1, 0, 0, 7200};
      return true;
    }
    if (Peek() != ',') return false;
    ++pos_;
    if (!Rule(&out->start)) return false;
    if (AtEnd() || Peek() != ',') return false;
    ++pos_;
    if (!Rule(&out->end)) return false;
    return AtEnd();
  }

 private:
  bool AtEnd() const { return pos_ >= s_.size(); }
  // Callers must check AtEnd() first.
  char Peek() const { return s_[pos_]; }

  bool Name(std::string* out) {
    if (AtEnd()) return false;
    // Angle brackets allow names with digits and signs, as in "<+03>-3"; a bare name needs at
    // least three letters.
    if (Peek() == '<') {
      const std::size_t close = s_.find('>', pos_);
      if (close == std::string::npos) return false;
      *out = s_.substr(pos_ + 1, close - pos_ - 1);
      pos_ = close + 1;
      return out->size() >= 1;
    }
    const std::size_t begin = pos_;
    while (!AtEnd() && ((Peek() >= 'A' && Peek() <= 'Z') || (Peek() >= 'a' && Peek() <= 'z'))) ++pos_;
    *out = s_.substr(begin, pos_ - begin);
    return out->size() >= 3;
  }

  // Takes at most four digits, which keeps v small; a fifth is left over and fails the next check.
  // *out is written only on success.
  bool Number(int* out, int maxValue) {
    const std::size_t begin = pos_;
    long v = 0;
    while (!AtEnd() && Peek() >= '0' && Peek() <= '9' && pos_ - begin < 4) {
      v = v * 10 + (Peek() - '0');
      ++pos_;
    }
    if (pos_ == begin || v > maxValue) return false;
    *out = static_cast<int>(v);
    return true;
  }

  // [+-]hh[:mm[:ss]] in seconds.
  bool Offset(int* out) {
    // The sign covers the whole value: "-5:30" gives -19800 seconds.
    int sign = 1;
    if (!AtEnd() && (Peek() == '+' || Peek() == '-')) {
      sign = Peek() == '-' ? -1 : 1;
      ++pos_;
    }
    int h = 0, m = 0, sec = 0;
    if (!Number(&h, 167)) return false;
    if (!AtEnd() && Peek() == ':') {
      ++pos_;
      if (!Number(&m, 59)) return false;
      if (!AtEnd() && Peek() == ':') {
        ++pos_;
        if (!Number(&sec, 59)) return false;
      }
    }
    *out = sign * (h * 3600 + m * 60 + sec);
    return true;
  }

  // Accepts Mm.w.d, Jn or n, with an optional "/time" that defaults to 02:00.
  bool Rule(TransitionRule* r) {
    if (AtEnd()) return false;
    r->valid = true;
    if (Peek() == 'M') {
      ++pos_;
      if (!Number(&r->month, 12) || r->month < 1) return false;
      if (AtEnd() || Peek() != '.') return false;
      ++pos_;
      if (!Number(&r->week, 5) || r->week < 1) return false;
      if (AtEnd() || Peek() != '.') return false;
      ++pos_;
      if (!Number(&r->dayOfWeek, 6)) return false;
    } else if (Peek() == 'J') {
      ++pos_;
      r->julian = true;
      r->julianSkipsLeap = true;
      if (!Number(&r->dayOfYear, 365) || r->dayOfYear < 1) return false;
    } else {
      r->julian = true;
      if (!Number(&r->dayOfYear, 365)) return false;
    }
    r->seconds = 7200;
    if (!AtEnd() && Peek() == '/') {
      ++pos_;
      if (!Offset(&r->seconds)) return false;
    }
    return true;
  }

  // A reference, so the string must outlive the parser.
  const std::string& s_;
  std::size_t pos_ = 0;
};

// The zone has no transitions, so ZoneTypeAt goes straight to the rule. Text that does not parse
// gives no zone.
std::optional<Zone> ZoneFromRule(const std::string& text) {
  Zone z;
  if (!RuleParser(text).Parse(&z.rule)) return std::nullopt;
  z.hasRule = true;
  z.types.push_back({z.rule.stdOffset, false});
  return z;
}

// --- tz database files ----------------------------------------------------------------------------

std::uint32_t Be32(const unsigned char* p) {
  // The format stores the high byte first, whatever the host's byte order.
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::int64_t Be64(const unsigned char* p) {
  // The signed cast makes times before 1970 negative.
  return static_cast<std::int64_t>((std::uint64_t{Be32(p)} << 32) | Be32(p + 4));
}

// A file has a 44-byte header and a data block with 32-bit times. From version 2 a second header
// and block with 64-bit times follow, then a POSIX rule between two newlines. The second block is
// used when present.
std::optional<Zone> ZoneFromTzif(const std::vector<unsigned char>& b) {
  auto header = [&](std::size_t at, std::uint32_t c[6]) {
    // The size test comes first, so the reads behind it stay within the bytes.
    if (at + 44 > b.size() || std::memcmp(&b[at], "TZif", 4) != 0) return false;
    for (int i = 0; i < 6; ++i) c[i] = Be32(&b[at + 20 + 4 * static_cast<std::size_t>(i)]);
    return true;
  };
  std::uint32_t c[6];  // isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt
  if (!header(0, c)) return std::nullopt;
  const char version = static_cast<char>(b[4]);
  std::size_t at = 44;
  int timeSize = 4;
  if (version >= '2') {
    // Size of the 32-bit block, which is skipped: 5 bytes per transition (time and type index), 6
    // per type, 8 per leap second, 1 per indicator and name character. The sum is 64-bit so that
    // large counts cannot wrap.
    const std::uint64_t v1 =
        std::uint64_t{c[3]} * 5 + std::uint64_t{c[4]} * 6 + c[5] + std::uint64_t{c[2]} * 8 + c[1] + c[0];
    if (v1 > b.size()) return std::nullopt;
    at += static_cast<std::size_t>(v1);
    if (!header(at, c)) return std::nullopt;
    at += 44;
    timeSize = 8;
  }
  const std::uint32_t timecnt = c[3], typecnt = c[4], charcnt = c[5];
  // The same sum for the block in use; with 8-byte times a transition takes 9 bytes and a leap
  // second 12.
  const std::uint64_t need = std::uint64_t{timecnt} * (static_cast<unsigned>(timeSize) + 1) +
                             std::uint64_t{typecnt} * 6 + charcnt +
                             std::uint64_t{c[2]} * (static_cast<unsigned>(timeSize) + 4) + c[1] + c[0];
  // Bounds the reads of the tables below. A type index is one byte, hence at most 256 types; at
  // least one is needed as a fallback in ZoneTypeAt.
  if (typecnt == 0 || typecnt > 256 || at + need > b.size()) return std::nullopt;
  Zone z;
  z.transitions.reserve(timecnt);
  for (std::uint32_t i = 0; i < timecnt; ++i) {
    const unsigned char* p = &b[at + i * static_cast<unsigned>(timeSize)];
    // The signed cast extends 32-bit times before 1970 correctly.
    z.transitions.push_back(timeSize == 8 ? Be64(p) : static_cast<std::int32_t>(Be32(p)));
  }
  at += std::size_t{timecnt} * static_cast<unsigned>(timeSize);
  for (std::uint32_t i = 0; i < timecnt; ++i) {
    // Checked once here, so ZoneTypeAt can index types without a test.
    if (b[at + i] >= typecnt) return std::nullopt;
    z.typeIndex.push_back(b[at + i]);
  }
  at += timecnt;
  for (std::uint32_t i = 0; i < typecnt; ++i) {
    // Four bytes of offset, a daylight flag and a name index that is not read; zone names come
    // from the footer rule.
    const unsigned char* p = &b[at + i * 6];
    z.types.push_back({static_cast<std::int32_t>(Be32(p)), p[4] != 0});
  }
  // Skips what follows the transitions: types, names, leap seconds and indicators. That leaves at
  // on the footer's newline.
  at += static_cast<std::size_t>(need - std::uint64_t{timecnt} * (static_cast<unsigned>(timeSize) + 1));
  if (version >= '2' && at < b.size() && b[at] == '\n') {
    const auto endIt = std::find(b.begin() + static_cast<std::ptrdiff_t>(at) + 1, b.end(), '\n');
    const std::string footer(b.begin() + static_cast<std::ptrdiff_t>(at) + 1, endIt);
    // A footer that does not parse leaves hasRule unset, and the transitions alone are used.
    if (!footer.empty() && RuleParser(footer).Parse(&z.rule)) z.hasRule = true;
  }
  // The binary search in ZoneTypeAt needs ascending times.
  if (!std::is_sorted(z.transitions.begin(), z.transitions.end())) return std::nullopt;
  return z;
}

std::optional<Zone> ZoneFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<unsigned char> bytes;
  constexpr std::size_t kMaxZoneFile = 1 << 20;
  char buf[4096];
  // Stops soon after 1 MB, so a path to something endless does not fill memory.
  while (in && bytes.size() <= kMaxZoneFile) {
    in.read(buf, sizeof buf);
    bytes.insert(bytes.end(), buf, buf + in.gcount());
  }
  if (bytes.size() > kMaxZoneFile) return std::nullopt;
  return ZoneFromTzif(bytes);
}

std::string ZoneInfoDir() {
  const char* dir = std::getenv("TZDIR");
  // An empty TZDIR counts as unset.
  return dir && *dir ? dir : "/usr/share/zoneinfo";
}

// Refuses absolute names and empty, "." or ".." parts, so the joined path has no step upward:
// "Europe/Berlin" passes, "../x" and "a//b" do not.
bool SafeZoneName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t slash = name.find('/', start);
    const std::string part =
        name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return true;
}

// A zone name, a file, or a POSIX rule, in the order the C library tries them.
std::optional<Zone> LoadZone(std::string spec) {
  if (!spec.empty() && spec.front() == ':') spec.erase(0, 1);
  if (spec.empty()) return ZoneFromRule("UTC0");
  if (spec.front() == '/') {
    if (auto z = ZoneFromFile(spec)) return z;
  } else if (SafeZoneName(spec)) {
    if (auto z = ZoneFromFile(ZoneInfoDir() + "/" + spec)) return z;
  }
  // Also reached when no file was found, so "EST5EDT" works as a rule on a host without zone
  // files.
  return ZoneFromRule(spec);
}

// A test zone wins over the host's, which is cached under hostKey. Zones are const and shared, so
// a caller can go on using one after the lock is released and the state has changed.
struct ZoneState {
  std::mutex mutex;
  bool replaced = false;
  std::shared_ptr<const Zone> testZone;
  std::shared_ptr<const Zone> hostZone;
  std::string hostKey;
  bool hostLoaded = false;
};

ZoneState& Zones() {
  static ZoneState state;
  return state;
}

std::shared_ptr<const Zone> CurrentZone() {
  ZoneState& s = Zones();
  std::lock_guard lock(s.mutex);
  if (s.replaced) return s.testZone;
  const char* tz = std::getenv("TZ");
  // The "=" keeps an empty TZ, which means UTC, apart from an unset one, which means
  // /etc/localtime.
  const std::string key = tz ? std::string("=") + tz : std::string();
  // The zone is loaded again when TZ changes; while the key stays the same no file is read.
  if (!s.hostLoaded || key != s.hostKey) {
    std::optional<Zone> z = tz ? LoadZone(tz) : ZoneFromFile("/etc/localtime");
    // Falls back to UTC, so the host zone is not null.
    if (!z) z = ZoneFromRule("UTC0");
    s.hostZone = std::make_shared<const Zone>(std::move(*z));
    s.hostKey = key;
    s.hostLoaded = true;
  }
  return s.hostZone;
}

// --- SYSTEMTIME <-> milliseconds ------------------------------------------------------------------

void MsToSystemTime(std::int64_t ms, SYSTEMTIME* st) {
  std::int64_t days = ms / (kSecondsPerDay * 1000);
  std::int64_t rest = ms % (kSecondsPerDay * 1000);
  // Moves the remainder into 0 to one day: -1 ms becomes day -1 with 86399999 ms, that is
  // 1969-12-31 23:59:59.999.
  if (rest < 0) {
    rest += kSecondsPerDay * 1000;
    --days;
  }
  std::int64_t y;
  unsigned m, d;
  CivilFromDays(days, &y, &m, &d);
  st->wYear = static_cast<WORD>(y);
  st->wMonth = static_cast<WORD>(m);
  st->wDay = static_cast<WORD>(d);
  st->wDayOfWeek = static_cast<WORD>(DayOfWeekFromDays(days));
  st->wHour = static_cast<WORD>(rest / 3600000);
  st->wMinute = static_cast<WORD>(rest / 60000 % 60);
  st->wSecond = static_cast<WORD>(rest / 1000 % 60);
  st->wMilliseconds = static_cast<WORD>(rest % 1000);
}

// Accepts years 1601 to 30827 and ignores wDayOfWeek. The month is tested before the day because
// MonthLength needs a valid one. On failure *ms is left alone.
bool SystemTimeToMs(const SYSTEMTIME& st, std::int64_t* ms) {
  if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
      st.wDay > MonthLength(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 ||
      st.wMilliseconds > 999)
    return false;
  const std::int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay);
  *ms = ((days * 24 + st.wHour) * 60 + st.wMinute) * 60000 + st.wSecond * 1000LL + st.wMilliseconds;
  return true;
}

std::int64_t FileTimeTicks(const FILETIME& ft) {
  return static_cast<std::int64_t>((std::uint64_t{ft.dwHighDateTime} << 32) | ft.dwLowDateTime);
}

void SetFileTimeTicks(std::int64_t ticks, FILETIME* ft) {
  const auto u = static_cast<std::uint64_t>(ticks);
  ft->dwLowDateTime = static_cast<DWORD>(u & 0xFFFFFFFFu);
  ft->dwHighDateTime = static_cast<DWORD>(u >> 32);
}

// Offset east of UTC in minutes that the device applies now (current standard/daylight state).
bool CurrentBiasOffsetMinutes(int* offset) {
  TIME_ZONE_INFORMATION tz;
  const DWORD id = GetTimeZoneInformation(&tz);
  if (id == TIME_ZONE_ID_INVALID) return false;
  // Bias is UTC minus local time, hence the sign change. Central European summer time has -60 +
  // -60 = -120, an offset of 120.
  const LONG bias = tz.Bias + (id == TIME_ZONE_ID_DAYLIGHT ? tz.DaylightBias : tz.StandardBias);
  *offset = -bias;
  return true;
}

void CopyName(const std::string& from, WCHAR (&to)[32]) {
  std::size_t n = 0;
  // Leaves room for the terminator and cuts longer names. Bytes go through unsigned char so that
  // high ones do not turn negative.
  for (; n < from.size() && n < 31; ++n) to[n] = static_cast<unsigned char>(from[n]);
  to[n] = 0;
}

// Writes the yearly recurring form: wYear 0, wDay the week with 5 for the last. Day-of-year rules
// do not fit it and give a zeroed date.
SYSTEMTIME RuleToSystemTime(const TransitionRule& r) {
  SYSTEMTIME st{};
  if (!r.valid || r.julian) return st;
  st.wMonth = static_cast<WORD>(r.month);
  st.wDay = static_cast<WORD>(r.week);
  st.wDayOfWeek = static_cast<WORD>(r.dayOfWeek);
  // The time fields cannot go outside one day, so a negative change time becomes 00:00:00.
  const int secs = std::clamp(r.seconds, 0, 86399);
  st.wHour = static_cast<WORD>(secs / 3600);
  st.wMinute = static_cast<WORD>(secs / 60 % 60);
  st.wSecond = static_cast<WORD>(secs % 60);
  return st;
}

}  // namespace

std::int64_t UtcNowMilliseconds() {
  ClockState& c = Clock();
  std::lock_guard lock(c.mutex);
  if (!c.replaced) return SystemUtcMs();
  if (!c.advancing) return c.baseUtcMs;
  return c.baseUtcMs + (SteadyMs() - c.baseSteadyMs);
}

void SetClockForTesting(const SYSTEMTIME& utc, bool advancing) {
  std::int64_t ms = 0;
  // An invalid date leaves the clock as it was.
  if (!SystemTimeToMs(utc, &ms)) return;
  ClockState& c = Clock();
  std::lock_guard lock(c.mutex);
  c.replaced = true;
  c.advancing = advancing;
  c.baseUtcMs = ms;
  c.baseSteadyMs = SteadyMs();
}

void AdvanceClockForTesting(std::int64_t milliseconds) {
  ClockState& c = Clock();
  std::lock_guard lock(c.mutex);
  // From the host clock this first switches to a replaced clock that starts now and runs on. A
  // frozen clock stays frozen and just jumps.
  if (!c.replaced) {
    c.replaced = true;
    c.advancing = true;
    c.baseUtcMs = SystemUtcMs();
    c.baseSteadyMs = SteadyMs();
  }
  c.baseUtcMs += milliseconds;
}

void ResetClockForTesting() {
  ClockState& c = Clock();
  std::lock_guard lock(c.mutex);
  c.replaced = false;
}

bool SetTimeZoneForTesting(const std::string& zone) {
  // Loaded before taking the lock, so file reading does not hold up other threads; on failure the
  // current zone stays.
  std::optional<Zone> z = LoadZone(zone);
  if (!z) return false;
  ZoneState& s = Zones();
  std::lock_guard lock(s.mutex);
  s.replaced = true;
  s.testZone = std::make_shared<const Zone>(std::move(*z));
  return true;
}

// Built as a rule without daylight time, so GetTimeZoneInformation reports the bias too: 120 gives
// Bias -120.
void SetTimeZoneForTesting(int offsetMinutes) {
  Zone z;
  z.types.push_back({offsetMinutes * 60, false});
  z.rule.stdOffset = offsetMinutes * 60;
  z.rule.stdName = "UTC";
  z.hasRule = true;
  ZoneState& s = Zones();
  std::lock_guard lock(s.mutex);
  s.replaced = true;
  s.testZone = std::make_shared<const Zone>(std::move(z));
}

void SetTimeZoneUnavailableForTesting() {
  Zone z;
  // CurrentZone still returns this zone; its users must test available.
  z.available = false;
  ZoneState& s = Zones();
  std::lock_guard lock(s.mutex);
  s.replaced = true;
  s.testZone = std::make_shared<const Zone>(std::move(z));
}

void ResetTimeZoneForTesting() {
  ZoneState& s = Zones();
  std::lock_guard lock(s.mutex);
  s.replaced = false;
  s.testZone.reset();
}

void SetTickCountForTesting(DWORD value) {
  // Stores the distance to the steady clock, so the count runs on from value: set to 0xFFFFFFF0,
  // it wraps to 0 after 16 ms.
  g_tickOffset.store(static_cast<std::int64_t>(value) - SteadyMs());
}

bool LocalOffsetAt(std::int64_t utcSeconds, int* offsetMinutes, bool* daylight) {
  const std::shared_ptr<const Zone> z = CurrentZone();
  if (!z || !z->available) return false;
  const LocalType t = ZoneTypeAt(*z, utcSeconds);
  // Whole minutes: an offset of 3208 seconds gives 53. Both out pointers may be null.
  if (offsetMinutes) *offsetMinutes = t.offset / 60;
  if (daylight) *daylight = t.dst;
  return true;
}

}  // namespace plat

void GetSystemTime(SYSTEMTIME* utc) {
  if (!utc) return;
  plat::MsToSystemTime(plat::UtcNowMilliseconds(), utc);
}

void GetLocalTime(SYSTEMTIME* local) {
  if (!local) return;
  const std::int64_t ms = plat::UtcNowMilliseconds();
  int offset = 0;
  // Rounds down, so -1 ms belongs to second -1.
  const std::int64_t seconds = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
  // Without a usable zone, local time equals UTC.
  if (!plat::LocalOffsetAt(seconds, &offset, nullptr)) offset = 0;
  plat::MsToSystemTime(ms + offset * 60000LL, local);
}

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return TIME_ZONE_ID_INVALID;
  }
  *info = TIME_ZONE_INFORMATION{};
  const std::shared_ptr<const plat::Zone> z = plat::CurrentZone();
  if (!z || !z->available) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return TIME_ZONE_ID_INVALID;
  }
  const std::int64_t ms = plat::UtcNowMilliseconds();
  const plat::LocalType now = plat::ZoneTypeAt(*z, ms / 1000);
  if (z->hasRule) {
    const plat::PosixRule& r = z->rule;
    info->Bias = -r.stdOffset / 60;
    plat::CopyName(r.stdName, info->StandardName);
    if (r.hasDst) {
      plat::CopyName(r.dstName, info->DaylightName);
      info->DaylightBias = -(r.dstOffset - r.stdOffset) / 60;
      // Standard time begins where daylight ends, hence the crossed names.
      info->StandardDate = plat::RuleToSystemTime(r.end);
      info->DaylightDate = plat::RuleToSystemTime(r.start);
      return now.dst ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
    }
    return TIME_ZONE_ID_UNKNOWN;
  }
  // A zone file without a rule for the future: describe the offset in force now.
  info->Bias = -now.offset / 60;
  return TIME_ZONE_ID_UNKNOWN;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* time, FILETIME* fileTime) {
  std::int64_t ms = 0;
  if (!time || !fileTime || !plat::SystemTimeToMs(*time, &ms)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The year limit in SystemTimeToMs keeps this within a signed 64-bit value.
  plat::SetFileTimeTicks(ms * plat::kTicksPerMs + plat::kFileTimeUnixEpoch, fileTime);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* time) {
  // With the top bit set the ticks would be negative as a signed number.
  if (!fileTime || !time || (fileTime->dwHighDateTime & 0x80000000u)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::int64_t ticks = plat::FileTimeTicks(*fileTime);
  // Rounds down to the millisecond, so the tick before 1970 falls in the last millisecond of 1969.
  plat::MsToSystemTime((ticks - plat::kFileTimeUnixEpoch) / plat::kTicksPerMs -
                           ((ticks - plat::kFileTimeUnixEpoch) % plat::kTicksPerMs < 0 ? 1 : 0),
                       time);
  return TRUE;
}

namespace {

// Applies the offset in force now, not the one at the file's date: a winter time converted in
// summer gets the summer offset. With no zone available the time is copied unshifted.
BOOL ShiftFileTime(const FILETIME* from, FILETIME* to, int sign) {
  if (!from || !to) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int offset = 0;
  if (!plat::CurrentBiasOffsetMinutes(&offset)) offset = 0;
  const std::int64_t ticks = plat::FileTimeTicks(*from) + sign * offset * 60LL * 10000000LL;
  // A shift to before 1601 has no file time.
  if (ticks < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  plat::SetFileTimeTicks(ticks, to);
  return TRUE;
}

}  // namespace

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local) { return ShiftFileTime(utc, local, +1); }

BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc) { return ShiftFileTime(local, utc, -1); }

BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* utc,
                                     SYSTEMTIME* local) {
  std::int64_t ms = 0;
  if (!utc || !local || !plat::SystemTimeToMs(*utc, &ms)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::int64_t seconds = ms / 1000;
  int offsetMinutes = 0;
  if (!zone) {
    if (!plat::LocalOffsetAt(seconds, &offsetMinutes, nullptr)) {
      SetLastError(ERROR_NOT_SUPPORTED);
      return FALSE;
    }
  } else {
    plat::PosixRule r;
    // The bias fields are minutes of UTC minus local time; the rule wants seconds east of UTC.
    r.stdOffset = -(zone->Bias + zone->StandardBias) * 60;
    r.dstOffset = -(zone->Bias + zone->DaylightBias) * 60;
    auto toRule = [](const SYSTEMTIME& st) {
      plat::TransitionRule t;
      // Takes the yearly form alone. A zeroed date or one with a year is invalid, and without two
      // valid dates standard time applies all year.
      t.valid = st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 && st.wDay <= 5 && st.wDayOfWeek <= 6 &&
                st.wYear == 0;
      t.month = st.wMonth;
      t.week = st.wDay;
      t.dayOfWeek = st.wDayOfWeek;
      t.seconds = st.wHour * 3600 + st.wMinute * 60 + st.wSecond;
      return t;
    };
    r.start = toRule(zone->DaylightDate);
    r.end = toRule(zone->StandardDate);
    r.hasDst = r.start.valid && r.end.valid;
    offsetMinutes = plat::RuleTypeAt(r, seconds).offset / 60;
  }
  plat::MsToSystemTime(ms + offsetMinutes * 60000LL, local);
  return TRUE;
}

// Compares the two halves as one unsigned number. Neither pointer may be null.
LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  const auto x = (std::uint64_t{a->dwHighDateTime} << 32) | a->dwLowDateTime;
  const auto y = (std::uint64_t{b->dwHighDateTime} << 32) | b->dwLowDateTime;
  return x < y ? -1 : (x > y ? 1 : 0);
}

DWORD GetTickCount() {
  // Cut to 32 bits, the count wraps about every 49.7 days, so measure spans by unsigned
  // subtraction.
  return static_cast<DWORD>(static_cast<std::uint64_t>(plat::SteadyMs() + plat::g_tickOffset.load()));
}

void Sleep(DWORD milliseconds) {
  // Zero gives up the rest of the time slice without a timed wait.
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  if (milliseconds == INFINITE) {
    // Does not return.
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
