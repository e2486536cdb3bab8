// Power supplies, memory and interface addresses read from the host, each behind a test seam.
#include "platform/sys/device_state.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {

// Where each reading comes from: a fixed value when its optional is set, else the host source. The
// mutex guards the fields; readers copy what they need and unlock before touching the host.
struct Seams {
  std::mutex mutex;
  std::optional<SYSTEM_POWER_STATUS_EX2> power;
  bool powerReadable = true;
  std::string powerRoot = "/sys/class/power_supply";
  std::optional<MEMORYSTATUS> memory;
  std::string memInfoPath = "/proc/meminfo";
  std::optional<std::vector<std::uint32_t>> addresses;
  bool addressesUnavailable = false;
};

Seams& State() {
  static Seams seams;
  return seams;
}

// Atomic and outside Seams, so counting needs no lock; ResetDeviceStateForTesting leaves it as it
// is.
std::atomic<long> g_idleResets{0};

// First line of a small sysfs attribute, trimmed; empty when missing.
std::string ReadAttribute(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
  if (line.size() > 256) line.resize(256);
  return line;
}

// Leaves *out untouched on failure, so a caller that reuses one variable must test the result.
// Text after the digits is accepted.
bool ReadNumber(const std::filesystem::path& file, long long* out) {
  const std::string text = ReadAttribute(file);
  if (text.empty()) return false;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str()) return false;
  *out = v;
  return true;
}

// The starting point for a reading: what the host does not report keeps its unknown marker, while
// voltage, current and temperature stay 0.
SYSTEM_POWER_STATUS_EX2 UnknownPower() {
  SYSTEM_POWER_STATUS_EX2 s{};
  s.ACLineStatus = AC_LINE_UNKNOWN;
  s.BatteryFlag = BATTERY_FLAG_UNKNOWN;
  s.BatteryLifePercent = BATTERY_PERCENTAGE_UNKNOWN;
  s.BatteryLifeTime = BATTERY_LIFE_UNKNOWN;
  s.BatteryFullLifeTime = BATTERY_LIFE_UNKNOWN;
  s.BackupBatteryFlag = BATTERY_FLAG_UNKNOWN;
  s.BackupBatteryLifePercent = BATTERY_PERCENTAGE_UNKNOWN;
  s.BackupBatteryLifeTime = BATTERY_LIFE_UNKNOWN;
  s.BackupBatteryFullLifeTime = BATTERY_LIFE_UNKNOWN;
  s.BatteryChemistry = BATTERY_CHEMISTRY_UNKNOWN;
  return s;
}

// Goes through the supplies in name order, taking battery figures from the first system battery
// and the line state from the other supplies' online flags.
SYSTEM_POWER_STATUS_EX2 ReadPowerSupplies(const std::string& root) {
  SYSTEM_POWER_STATUS_EX2 s = UnknownPower();
  // A machine with no system battery (desktops, virtual machines, containers without the
  // folder) runs on mains; calling that "unknown" would put it under the battery rules.
  SYSTEM_POWER_STATUS_EX2 mains = UnknownPower();
  mains.ACLineStatus = AC_LINE_ONLINE;
  mains.BatteryFlag = BATTERY_FLAG_NO_BATTERY;
  std::error_code ec;
  std::filesystem::directory_iterator it(root, ec);
  if (ec) return mains;
  bool anySupply = false, lineOnline = false, lineSeen = false, batterySeen = false;
  std::string batteryStatus;
  std::vector<std::filesystem::path> entries;
  for (const auto& e : it) entries.push_back(e.path());
  // Directory order is arbitrary; sorting makes the choice among several batteries, such as BAT0
  // before BAT1, the same each time.
  std::sort(entries.begin(), entries.end());
  for (const auto& dir : entries) {
    const std::string type = ReadAttribute(dir / "type");
    if (type.empty()) continue;
    anySupply = true;
    if (type == "Battery") {
      // Batteries of attached devices (mice, headsets) say so in their scope.
      if (ReadAttribute(dir / "scope") == "Device" || batterySeen) continue;
      batterySeen = true;
      batteryStatus = ReadAttribute(dir / "status");
      long long v = 0;
      if (ReadNumber(dir / "capacity", &v) && v >= 0 && v <= 100) {
        s.BatteryLifePercent = static_cast<BYTE>(v);
        // Over 66 is high, 33 to 66 sets no level bit, 5 to 32 is low and under 5 critical: 50
        // gives 0, 20 gives BATTERY_FLAG_LOW and 3 gives BATTERY_FLAG_CRITICAL.
        s.BatteryFlag =
            v > 66 ? BATTERY_FLAG_HIGH : (v >= 5 ? (v < 33 ? BATTERY_FLAG_LOW : 0) : BATTERY_FLAG_CRITICAL);
      } else {
        // Clears the unknown marker, whose bits are all set, so that the charging bit added below
        // means something.
        s.BatteryFlag = 0;
      }
      if (batteryStatus == "Charging") s.BatteryFlag |= BATTERY_FLAG_CHARGING;
      // The upper bound keeps a real time from equalling BATTERY_LIFE_UNKNOWN.
      if (ReadNumber(dir / "time_to_empty_now", &v) && v >= 0 && v < 0xFFFFFFFFLL)
        s.BatteryLifeTime = static_cast<DWORD>(v);
      // sysfs gives microvolts and microamperes, hence the divisions by 1000: 3850000 becomes 3850
      // mV.
      if (ReadNumber(dir / "voltage_now", &v) && v > 0) s.BatteryVoltage = static_cast<DWORD>(v / 1000);
      // The signed step keeps the sign in the DWORD's bits: -350000 becomes -350, stored as
      // 0xFFFFFEA2.
      if (ReadNumber(dir / "current_now", &v))
        s.BatteryCurrent = static_cast<DWORD>(static_cast<std::int32_t>(v / 1000));
      if (ReadNumber(dir / "temp", &v) && v > 0 && v < 2000) s.BatteryTemperature = static_cast<DWORD>(v);
      const std::string tech = ReadAttribute(dir / "technology");
      if (tech == "Li-ion" || tech == "Li-poly") s.BatteryChemistry = BATTERY_CHEMISTRY_LION;
    } else {
      long long online = 0;
      if (ReadNumber(dir / "online", &online)) {
        lineSeen = true;
        if (online != 0) lineOnline = true;
      }
    }
  }
  // Reached with an empty folder, or with supplies that gave neither a system battery nor an
  // online flag.
  if (!anySupply || (!batterySeen && !lineSeen)) return mains;
  if (!batterySeen) {
    s.BatteryFlag = BATTERY_FLAG_NO_BATTERY;
    s.BatteryLifePercent = BATTERY_PERCENTAGE_UNKNOWN;
  }
  // An online flag outranks the battery's own status, and one online supply is enough. Without a
  // flag the status decides; one such as "Not charging" leaves AC_LINE_UNKNOWN.
  if (lineSeen) {
    s.ACLineStatus = lineOnline ? AC_LINE_ONLINE : AC_LINE_OFFLINE;
  } else if (batteryStatus == "Discharging") {
    s.ACLineStatus = AC_LINE_OFFLINE;
  } else if (batteryStatus == "Charging" || batteryStatus == "Full") {
    s.ACLineStatus = AC_LINE_ONLINE;
  }
  return s;
}

// An unreadable status wins over a fixed one. The folder name is copied under the lock so that the
// sysfs reads run without it.
bool PowerStatus(SYSTEM_POWER_STATUS_EX2* out) {
  std::string root;
  {
    Seams& st = State();
    std::lock_guard lock(st.mutex);
    if (!st.powerReadable) return false;
    if (st.power) {
      *out = *st.power;
      return true;
    }
    root = st.powerRoot;
  }
  *out = ReadPowerSupplies(root);
  return true;
}

// Matters where SIZE_T is narrower than 64 bits: a larger figure becomes the maximum instead of
// wrapping.
SIZE_T Saturate(unsigned long long v) {
  return static_cast<SIZE_T>(std::min<unsigned long long>(v, static_cast<unsigned long long>(SIZE_MAX)));
}

// A small /proc file read whole (the paint reads the memory figures every time).
std::string ReadSmallFile(const char* path) {
  std::string text;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[8192];
  ssize_t got = 0;
  // Files in /proc report no size up front, so reading goes on until end of file; no new read
  // starts once 65536 bytes are held.
  while (text.size() < 65536 && (got = ::read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<size_t>(got));
  ::close(fd);
  return text;
}

// The number after "key" at a line start of text, in kB; false when the key is missing.
bool FieldKb(const std::string& text, const char* key, unsigned long long* out) {
  const size_t length = std::strlen(key);
  // Only line starts are compared, so "Cached:" does not match inside "SwapCached:". strtoull
  // skips the padding and stops at the unit.
  for (size_t at = 0; at < text.size();) {
    if (text.compare(at, length, key) == 0) {
      const char* start = text.c_str() + at + length;
      char* end = nullptr;
      const unsigned long long value = std::strtoull(start, &end, 10);
      if (end == start) return false;
      *out = value;
      return true;
    }
    const size_t next = text.find('\n', at);
    if (next == std::string::npos) break;
    at = next + 1;
  }
  return false;
}

MEMORYSTATUS ReadMemory(const std::string& path) {
  MEMORYSTATUS m{};
  m.dwLength = sizeof(MEMORYSTATUS);
  const std::string info = ReadSmallFile(path.c_str());
  if (info.empty()) return m;
  unsigned long long total = 0, avail = 0, freeMem = 0, buffers = 0, cached = 0, swapTotal = 0, swapFree = 0;
  FieldKb(info, "MemTotal:", &total);
  const bool haveAvail = FieldKb(info, "MemAvailable:", &avail);
  FieldKb(info, "MemFree:", &freeMem);
  FieldKb(info, "Buffers:", &buffers);
  FieldKb(info, "Cached:", &cached);
  FieldKb(info, "SwapTotal:", &swapTotal);
  FieldKb(info, "SwapFree:", &swapFree);
  // Kernels that lack MemAvailable get an estimate from free memory plus buffers and page cache.
  if (!haveAvail) avail = freeMem + buffers + cached;
  // Keeps total - avail below from wrapping, as both are unsigned.
  avail = std::min(avail, total);
  m.dwTotalPhys = Saturate(total * 1024);
  m.dwAvailPhys = Saturate(avail * 1024);
  m.dwTotalPageFile = Saturate((total + swapTotal) * 1024);
  m.dwAvailPageFile = Saturate((avail + std::min(swapFree, swapTotal)) * 1024);
  // With 8000 kB in total and 6000 available the load is 2000 * 100 / 8000 = 25; the test for zero
  // avoids dividing by it.
  m.dwMemoryLoad = total ? static_cast<DWORD>((total - avail) * 100 / total) : 0;

  // The process's own address space: its limit, less what it has mapped.
  unsigned long long vTotal = 1ULL << 47;
  rlimit lim{};
  // The limit is in bytes, VmSize in kB. With no limit set the total stays at 128 TiB.
  if (getrlimit(RLIMIT_AS, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY) vTotal = lim.rlim_cur;
  unsigned long long vUsedKb = 0;
  FieldKb(ReadSmallFile("/proc/self/status"), "VmSize:", &vUsedKb);
  const unsigned long long vUsed = vUsedKb * 1024;
  m.dwTotalVirtual = Saturate(vTotal);
  m.dwAvailVirtual = Saturate(vTotal > vUsed ? vTotal - vUsed : 0);
  return m;
}

// Host byte order addresses with their masks and interface indices.
struct Address {
  std::uint32_t addr;
  std::uint32_t mask;
  DWORD index;
};

// Appends to *out. A test list gets made-up /24 masks and indices from 1; the unavailable switch
// is checked before it.
bool ReadAddresses(std::vector<Address>* out) {
  {
    Seams& st = State();
    std::lock_guard lock(st.mutex);
    if (st.addressesUnavailable) return false;
    if (st.addresses) {
      DWORD i = 1;
      for (std::uint32_t a : *st.addresses) out->push_back({a, 0xFFFFFF00u, i++});
      return true;
    }
  }
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    // An interface without an address has a null ifa_addr, and getifaddrs also lists IPv6 and
    // link-layer entries.
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    Address row{};
    row.addr = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
    if (a->ifa_netmask)
      row.mask = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr);
    row.index = a->ifa_name ? if_nametoindex(a->ifa_name) : 0;
    out->push_back(row);
  }
  freeifaddrs(list);
  return true;
}

}  // namespace

DWORD GetSystemPowerStatusEx2(SYSTEM_POWER_STATUS_EX2* status, DWORD length, BOOL) {
  if (!status || length == 0) return 0;
  SYSTEM_POWER_STATUS_EX2 s;
  if (!PowerStatus(&s)) return 0;
  // A shorter caller buffer gets the leading bytes only, and the return value says how many.
  const DWORD n = std::min<DWORD>(length, sizeof s);
  std::memcpy(status, &s, n);
  return n;
}

BOOL GetSystemPowerStatusEx(SYSTEM_POWER_STATUS_EX* status, BOOL update) {
  if (!status) return FALSE;
  SYSTEM_POWER_STATUS_EX2 s;
  if (GetSystemPowerStatusEx2(&s, sizeof s, update) == 0) return FALSE;
  // The first form is the leading part of the second.
  static_assert(offsetof(SYSTEM_POWER_STATUS_EX2, BackupBatteryFullLifeTime) ==
                offsetof(SYSTEM_POWER_STATUS_EX, BackupBatteryFullLifeTime));
  std::memcpy(status, &s, sizeof *status);
  return TRUE;
}

void GlobalMemoryStatus(MEMORYSTATUS* status) {
  if (!status) return;
  std::string path;
  {
    Seams& st = State();
    std::lock_guard lock(st.mutex);
    if (st.memory) {
      *status = *st.memory;
      // The caller sees the true size whatever the test left in this field.
      status->dwLength = sizeof(MEMORYSTATUS);
      return;
    }
    path = st.memInfoPath;
  }
  *status = ReadMemory(path);
}

DWORD GetIpAddrTable(PMIB_IPADDRTABLE table, PULONG size, BOOL order) {
  if (!size) return ERROR_INVALID_PARAMETER;
  std::vector<Address> rows;
  if (!ReadAddresses(&rows)) return ERROR_NOT_SUPPORTED;
  if (order)
    std::sort(rows.begin(), rows.end(), [](const Address& a, const Address& b) { return a.addr < b.addr; });
  // Room for at least one row is asked even when there are none, because table[1] is part of the
  // declared struct.
  const std::size_t needed =
      offsetof(MIB_IPADDRTABLE, table) + std::max<std::size_t>(rows.size(), 1) * sizeof(MIB_IPADDRROW);
  // A null table with a valid size is how a caller asks for the size; the rows are read again on
  // the next call, so the need may have grown.
  if (!table || *size < needed) {
    *size = static_cast<ULONG>(needed);
    return ERROR_INSUFFICIENT_BUFFER;
  }
  table->dwNumEntries = static_cast<DWORD>(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    MIB_IPADDRROW& r = table->table[i];
    r = MIB_IPADDRROW{};
    r.dwAddr = htonl(rows[i].addr);
    r.dwMask = htonl(rows[i].mask);
    r.dwBCastAddr = htonl(rows[i].addr | ~rows[i].mask);
    r.dwIndex = rows[i].index;
    r.dwReasmSize = 65535;
    r.wType = 1;
  }
  return NO_ERROR;
}

void SystemIdleTimerReset() { g_idleResets.fetch_add(1); }

namespace plat {

int LocalIpv4AddressCount() {
  std::vector<Address> rows;
  if (!ReadAddresses(&rows)) return 0;
  return static_cast<int>(std::min<std::size_t>(rows.size(), 0x7FFFFFFF));
}

void SetPowerStatusForTesting(std::optional<SYSTEM_POWER_STATUS_EX2> status, bool readable) {
  Seams& st = State();
  std::lock_guard lock(st.mutex);
  st.power = status;
  st.powerReadable = readable;
}

void SetPowerSupplyRootForTesting(const std::string& folder) {
  Seams& st = State();
  std::lock_guard lock(st.mutex);
  st.powerRoot = folder;
}

void SetMemoryStatusForTesting(std::optional<MEMORYSTATUS> status) {
  Seams& st = State();
  std::lock_guard lock(st.mutex);
  st.memory = status;
}

void SetMemInfoPathForTesting(const std::string& path) {
  Seams& st = State();
  std::lock_guard lock(st.mutex);
  st.memInfoPath = path;
}

void SetIpv4AddressesForTesting(std::optional<std::vector<std::uint32_t>> addresses) {
  Seams& st = State();
  std::lock_guard lock(st.mutex);
  st.addresses = std::move(addresses);
  // A later list undoes SetIpv4AddressesUnavailableForTesting, since that switch would otherwise
  // win in ReadAddresses.
  st.addressesUnavailable = false;
}

void SetIpv4AddressesUnavailableForTesting() {
  Seams& st = State();
  std::lock_guard lock(st.mutex);
  st.addresses.reset();
  st.addressesUnavailable = true;
}

void ResetDeviceStateForTesting() {
  Seams& st = State();
  std::lock_guard lock(st.mutex);
  st.power.reset();
  st.powerReadable = true;
  // This path and the meminfo one repeat the defaults in Seams and must change with them.
  st.powerRoot = "/sys/class/power_supply";
  st.memory.reset();
  st.memInfoPath = "/proc/meminfo";
  st.addresses.reset();
  st.addressesUnavailable = false;
}

long IdleTimerResetCount() { return g_idleResets.load(); }

}  // namespace plat
