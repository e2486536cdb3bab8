// Power, memory and network state of the device; each source can be replaced in tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

using SIZE_T = std::size_t;

#define AC_LINE_OFFLINE 0x00
#define AC_LINE_ONLINE 0x01
#define AC_LINE_BACKUP_POWER 0x02
#define AC_LINE_UNKNOWN 0xFF
#define BATTERY_FLAG_HIGH 0x01
#define BATTERY_FLAG_LOW 0x02
#define BATTERY_FLAG_CRITICAL 0x04
#define BATTERY_FLAG_CHARGING 0x08
#define BATTERY_FLAG_NO_BATTERY 0x80
#define BATTERY_FLAG_UNKNOWN 0xFF
#define BATTERY_PERCENTAGE_UNKNOWN 0xFF
#define BATTERY_LIFE_UNKNOWN 0xFFFFFFFFu

struct SYSTEM_POWER_STATUS_EX {
  BYTE ACLineStatus;
  BYTE BatteryFlag;
  BYTE BatteryLifePercent;
  BYTE Reserved1;
  DWORD BatteryLifeTime;
  DWORD BatteryFullLifeTime;
  BYTE Reserved2;
  BYTE BackupBatteryFlag;
  BYTE BackupBatteryLifePercent;
  BYTE Reserved3;
  DWORD BackupBatteryLifeTime;
  DWORD BackupBatteryFullLifeTime;
};
using PSYSTEM_POWER_STATUS_EX = SYSTEM_POWER_STATUS_EX*;

// With the battery's electrical readings; the platform's second form of the call.
struct SYSTEM_POWER_STATUS_EX2 {
  BYTE ACLineStatus;
  BYTE BatteryFlag;
  BYTE BatteryLifePercent;
  BYTE Reserved1;
  DWORD BatteryLifeTime;
  DWORD BatteryFullLifeTime;
  BYTE Reserved2;
  BYTE BackupBatteryFlag;
  BYTE BackupBatteryLifePercent;
  BYTE Reserved3;
  DWORD BackupBatteryLifeTime;
  DWORD BackupBatteryFullLifeTime;
  DWORD BatteryVoltage;         // mV
  DWORD BatteryCurrent;         // mA, signed in the value's bits (negative: discharging)
  DWORD BatteryAverageCurrent;  // mA
  DWORD BatteryAverageInterval;
  DWORD BatterymAHourConsumed;
  DWORD BatteryTemperature;  // tenths of a degree Celsius; 0 when not known
  DWORD BackupBatteryVoltage;
  BYTE BatteryChemistry;
};
using PSYSTEM_POWER_STATUS_EX2 = SYSTEM_POWER_STATUS_EX2*;
#define BATTERY_CHEMISTRY_LION 0x05
#define BATTERY_CHEMISTRY_UNKNOWN 0xFF

// AC line from /sys/class/power_supply (a "Mains"/"USB" supply's online flag, a battery's
// status and capacity); AC_LINE_UNKNOWN when the host has no power supplies listed.
// FALSE only for a null argument or a status made unreadable by a test.
BOOL GetSystemPowerStatusEx(SYSTEM_POWER_STATUS_EX* status, BOOL update);
// Returns the bytes filled in (at most length), 0 on failure.
DWORD GetSystemPowerStatusEx2(SYSTEM_POWER_STATUS_EX2* status, DWORD length, BOOL update);

struct MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;  // percent in use
  SIZE_T dwTotalPhys;
  SIZE_T dwAvailPhys;
  SIZE_T dwTotalPageFile;
  SIZE_T dwAvailPageFile;
  SIZE_T dwTotalVirtual;
  SIZE_T dwAvailVirtual;
};
using LPMEMORYSTATUS = MEMORYSTATUS*;

// From /proc/meminfo (bytes); the virtual figures are those of this process's address space
// limit and of what it has not yet used. Zeros when the file cannot be read.
void GlobalMemoryStatus(MEMORYSTATUS* status);

// The local IPv4 address table (loopback included).
struct MIB_IPADDRROW {
  DWORD dwAddr;  // network byte order
  DWORD dwIndex;
  DWORD dwMask;
  DWORD dwBCastAddr;
  DWORD dwReasmSize;
  unsigned short unused1;
  unsigned short wType;
};
struct MIB_IPADDRTABLE {
  DWORD dwNumEntries;
  MIB_IPADDRROW table[1];
};
using PMIB_IPADDRTABLE = MIB_IPADDRTABLE*;
using PULONG = ULONG*;
// NO_ERROR, ERROR_INSUFFICIENT_BUFFER (with *size set to what is needed),
// ERROR_INVALID_PARAMETER, or ERROR_NOT_SUPPORTED when the interfaces cannot be listed.
DWORD GetIpAddrTable(PMIB_IPADDRTABLE table, PULONG size, BOOL order);

// Keeps the device awake; here it only counts the calls.
void SystemIdleTimerReset();

namespace plat {

// Number of local IPv4 addresses; 0 when they cannot be read.
int LocalIpv4AddressCount();

// Test replacements. An empty optional returns to the host source.
// Power: a fixed status, or with `readable` false a status that cannot be read.
void SetPowerStatusForTesting(std::optional<SYSTEM_POWER_STATUS_EX2> status, bool readable = true);
// Reads power supplies below another folder in place of /sys/class/power_supply.
void SetPowerSupplyRootForTesting(const std::string& folder);
void SetMemoryStatusForTesting(std::optional<MEMORYSTATUS> status);
// Reads another file in place of /proc/meminfo.
void SetMemInfoPathForTesting(const std::string& path);
// Addresses in host byte order (0x7F000001 = 127.0.0.1); nullopt: the host's; a list that
// cannot be read is given by SetIpv4AddressesUnavailableForTesting.
void SetIpv4AddressesForTesting(std::optional<std::vector<std::uint32_t>> addresses);
void SetIpv4AddressesUnavailableForTesting();
void ResetDeviceStateForTesting();

// How many times SystemIdleTimerReset was called in this process.
long IdleTimerResetCount();

}  // namespace plat
