/*
 * Turns the conventions shared with the updater into calls: it builds the path and command line,
 * probes the marker events, maps a switch to its process id value and sends the two progress
 * messages. The functions keep no state of their own; the path comes from g_paths at each call, so
 * InstallPath must be set before the updater is started.
 */
#include "core/updater_contract.h"

#include <cwchar>

#include "core/named_event.h"
#include "core/nb_paths.h"
#include "core/window_messages.h"

namespace {

// Both pointers refer to string literals, so entries need no cleanup.
struct SwitchValue {
  const wchar_t* switchText;
  const wchar_t* valueName;
};

// Which process id value each mode writes (the automatic and manual downloads share one, so that
// an abort of "the download" finds whichever of them runs).
const SwitchValue kSwitchValues[] = {
    {NB_SW_AUTOMATICDOWNLOAD, NB_PROCID_UPDATER_DOWNLOAD},
    {NB_SW_AUTOMATICACTIVESYNCDOWNLOAD, NB_PROCID_UPDATER_DOWNLOAD},
    {NB_SW_CMDOWNLOAD, NB_PROCID_UPDATER_DOWNLOAD},
    {NB_SW_MANUALDOWNLOAD, NB_PROCID_UPDATER_DOWNLOAD},
    {NB_SW_MANUALDOWNLOADWEATHER, NB_PROCID_UPDATER_DOWNLOAD},
    {NB_SW_MANUALDOWNLOADWEATHERCURRENTCONDITIONS, NB_PROCID_UPDATER_DOWNLOAD},
    {NB_SW_MANUALDOWNLOADWEATHERFORECAST, NB_PROCID_UPDATER_DOWNLOAD},
    {NB_SW_MANUALDOWNLOADHISTORICAL, NB_PROCID_UPDATER_DOWNLOAD},
    {NB_SW_MANUALDOWNLOADMAP, NB_PROCID_UPDATER_DOWNLOAD},
    {NB_SW_EARTHQUAKEDATA, NB_PROCID_UPDATER_DOWNLOAD},
    {NB_SW_CLEAR, NB_PROCID_UPDATER_LOCALPROCESSING},
    {NB_SW_CLEARWEATHER, NB_PROCID_UPDATER_LOCALPROCESSING},
    {NB_SW_CLEARMAP, NB_PROCID_UPDATER_LOCALPROCESSING},
    {NB_SW_CLEAREARTHQUAKES, NB_PROCID_UPDATER_LOCALPROCESSING},
    {NB_SW_RESETLOCATION, NB_PROCID_UPDATER_LOCALPROCESSING},
    {NB_SW_CONFIGUREDEFAULTLOCATIONS, NB_PROCID_UPDATER_LOCALPROCESSING},
    {NB_SW_UPDATESYSTEMTIME, NB_PROCID_UPDATER_ONLINECHECK},
    {NB_SW_TIMEZONEDLS, NB_PROCID_UPDATER_ONLINECHECK},
    {NB_SW_CHECKVERSIONS, NB_PROCID_UPDATER_ONLINECHECK},
    {NB_SW_TESTCOMMS, NB_PROCID_UPDATER_TESTCOMMS},
    {NB_SW_INSTALLICONS, NB_PROCID_UPDATER_ICONSEARCH},
    {NB_SW_INSTALLICONSQUIETLY, NB_PROCID_UPDATER_ICONSEARCH},
    {NB_SW_ADDLOCATIONFROMGPSPOSITION, NB_PROCID_UPDATER_ADDLOCATIONUSINGGPS},
    {NB_SW_ADDLOCATIONFROMIPADDRESS, NB_PROCID_UPDATER_ADDNEARESTLOCATION},
    {NB_SW_ADDLOCATIONCLOSETOTHESECOORDINATES, NB_PROCID_UPDATER_ADDNEARESTLOCATION},
};

}  // namespace

std::wstring GetUpdaterPath() {
  // The separator is added unconditionally, so InstallPath is expected without a trailing
  // backslash.
  std::wstring path = g_paths.InstallPath;
  path += L"\\";
  path += NB_UPDATER_EXE;
  return path;
}

bool IsUpdaterRunning() { return ProbeNamedEvent(NB_EVENT_UPDATER); }

bool IsUpdaterIconSearchRunning() { return ProbeNamedEvent(NB_EVENT_UPDATER_ICONSEARCH); }

bool StartUpdater(const wchar_t* switchText, const wchar_t* arguments, bool check, bool missingBox) {
  // A null switch becomes an empty command line.
  std::wstring line = switchText ? switchText : L"";
  // Empty arguments are treated like null, so no stray blank ends up behind the switch.
  if (arguments != nullptr && *arguments != L'\0') {
    line += L" ";
    line += arguments;
  }
  // The temporary path string lives until the call returns, so its pointer must not be kept beyond
  // that.
  return LaunchApplication(GetUpdaterPath().c_str(), line.c_str(), check, missingBox);
}

// The match is exact and case-sensitive, so pass the bare switch: one with arguments behind it
// yields null. The result points to static text that the caller must not free.
const wchar_t* UpdaterProcessIdValue(const wchar_t* switchText) {
  if (switchText == nullptr) return nullptr;
  for (const SwitchValue& entry : kSwitchValues) {
    if (std::wcscmp(entry.switchText, switchText) == 0) return entry.valueName;
  }
  return nullptr;
}

void BroadcastUpdaterReload(int locationOrReason) {
  // Going through the signed LPARAM keeps a negative code intact: -1 arrives with all bits set,
  // and a receiver gets -1 back by casting to int.
  BroadcastNimbrelMessage(m_NB_Msg_ReloadWeatherData,
                          static_cast<WPARAM>(static_cast<LPARAM>(locationOrReason)), 0);
}

void BroadcastUpdaterFinished() { BroadcastNimbrelMessage(m_NB_Msg_Update_Finished, 0, 0); }
