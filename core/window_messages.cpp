/*
 * Gives the programs a common set of broadcast messages, identified by name, and builds the update
 * and abort signals on them. A table ties each name to a global id; registration fills the ids
 * that are still 0, and every broadcast registers first, so callers need no set-up step. The ids
 * are shared between threads: a lock covers registering and resetting, while readers use atomic
 * loads.
 */
#include "core/window_messages.h"

#include <atomic>
#include <mutex>

#include "core/core_profile.h"
#include "core/debug_log.h"
#include "core/option_store.h"
#include "core/processes.h"
#include "core/updater_contract.h"
#include "platform/ipc/message.h"
#include "platform/sys/system_time.h"

// An id of 0 means not registered, and nothing is posted for it. RegisterWindowMessageW gives
// programs that register the same text the same id.
UINT m_NB_Msg_Update_Started = 0;
UINT m_NB_Msg_Updating = 0;
UINT m_NB_Msg_Update_Finished = 0;
UINT m_NB_Msg_HomeForecastUpdated = 0;
UINT m_NB_Msg_ReloadWeatherData = 0;
UINT m_NB_Msg_ShutdownNow = 0;
UINT m_NB_Msg_AbortDownload = 0;
UINT m_NB_Msg_Options_Changed = 0;
UINT m_NB_Msg_Default_Location_Changed = 0;
UINT m_NB_Msg_Location_Changed = 0;
UINT m_NB_Msg_Device_Wakeup = 0;
UINT m_NB_Msg_RedrawAllViews = 0;
UINT m_BX_Msg_LocationAndSelectedTabChanged = 0;
UINT m_BX_Msg_LocationAndSkinChanged = 0;
UINT m_NB_Msg_GPSPositionUpdate = 0;
UINT m_NB_Msg_NotifyAlertsHaveBeenUpdated = 0;
UINT m_NB_Msg_UnloadDLLResources = 0;

namespace {

struct MessageName {
  const wchar_t* name;
  UINT* id;
  // True for names that are registered only when the core profile has registerBrevixMessages set.
  bool mainProgramOnly;
};

// The texts are the contract between the programs: changing one here cuts this program off from
// those still using the old text.
const MessageName kMessages[] = {
    {L"Nimbrel Update Process Has Been Started", &m_NB_Msg_Update_Started, false},
    {L"Nimbrel Updating", &m_NB_Msg_Updating, false},
    {L"Nimbrel Update Finished", &m_NB_Msg_Update_Finished, false},
    {L"Nimbrel Home Location Forecast Updated", &m_NB_Msg_HomeForecastUpdated, false},
    {L"Nimbrel Reload", &m_NB_Msg_ReloadWeatherData, false},
    {L"Nimbrel Shutdown Now", &m_NB_Msg_ShutdownNow, false},
    {L"Nimbrel Abort Download", &m_NB_Msg_AbortDownload, false},
    {L"Nimbrel Options Changed", &m_NB_Msg_Options_Changed, false},
    {L"Nimbrel Default Location Changed", &m_NB_Msg_Default_Location_Changed, false},
    {L"Nimbrel Local Location Changed", &m_NB_Msg_Location_Changed, false},
    {L"Nimbrel Device Wakeup", &m_NB_Msg_Device_Wakeup, false},
    {L"Nimbrel Redraw all views now", &m_NB_Msg_RedrawAllViews, false},
    {L"Brevix Location and Selected Tab Changed", &m_BX_Msg_LocationAndSelectedTabChanged, true},
    {L"Brevix Location and Skin Changed", &m_BX_Msg_LocationAndSkinChanged, true},
    {L"Nimbrel GPS Position Update", &m_NB_Msg_GPSPositionUpdate, true},
    {L"Nimbrel Notify Alert Updated", &m_NB_Msg_NotifyAlertsHaveBeenUpdated, false},
    {L"Nimbrel Unload DLL Resources", &m_NB_Msg_UnloadDLLResources, false},
};

std::mutex g_registerLock;

// std::atomic_ref<UINT> needs a non-const object, hence the cast; the id is only read.
UINT ReadId(const UINT& id) { return std::atomic_ref<UINT>(const_cast<UINT&>(id)).load(); }

// ProcID_ values stopped by an abort, each with the program it must name.
struct ProcessValue {
  const wchar_t* valueName;
  const wchar_t* program;
};
const ProcessValue kAbortedProcesses[] = {
    {NB_PROCID_UPDATER_DOWNLOAD, L"nbupdater"},
    {NB_PROCID_UPDATER_ONLINECHECK, L"nbupdater"},
    {NB_PROCID_UPDATER_ICONSEARCH, L"nbupdater"},
    {NB_PROCID_UPDATER_TESTCOMMS, L"nbupdater"},
    {NB_PROCID_UPDATER_LOCALPROCESSING, L"nbupdater"},
    {NB_PROCID_UPDATER_REBUILDIMAGEICONS, L"nbupdater"},
    {NB_PROCID_ABOUT, L"about"},
    {NB_PROCID_UPDATER_ADDLOCATIONUSINGGPS, L"nbupdater"},
    {NB_PROCID_UPDATER_ADDNEARESTLOCATION, L"nbupdater"},
    {NB_PROCID_NBWAKE, L"nbwake"},
};

constexpr DWORD kAbortSettleMs = 1000;

}  // namespace

void RegisterNimbrelMessages() {
  const bool all = GetCoreProfile().registerBrevixMessages;
  std::lock_guard<std::mutex> guard(g_registerLock);
  for (const MessageName& message : kMessages) {
    if (message.mainProgramOnly && !all) continue;
    std::atomic_ref<UINT> id(*message.id);
    // An id already set is kept, so repeated calls are cheap; one whose registration returned 0 is
    // tried again next time.
    if (id.load() == 0) id.store(RegisterWindowMessageW(message.name));
  }
}

void ResetNimbrelMessagesForTest() {
  std::lock_guard<std::mutex> guard(g_registerLock);
  for (const MessageName& message : kMessages) std::atomic_ref<UINT>(*message.id).store(0);
}

// The id is taken by reference because the registration below may only now fill it in; passed by
// value, the first broadcast would still see 0.
void BroadcastNimbrelMessage(const UINT& messageId, WPARAM wParam, LPARAM lParam) {
  RegisterNimbrelMessages();
  const UINT id = ReadId(messageId);
  if (id != 0) PostMessageW(HWND_BROADCAST, id, wParam, lParam);
  Sleep(0);
}

void BroadcastUpdateProcessStarted() { BroadcastNimbrelMessage(m_NB_Msg_Update_Started, 0, 0); }

void Signal_Unload_DLL_Resources() {
  Log(L"Signal_Unload_DLL_Resources");
  BroadcastNimbrelMessage(m_NB_Msg_UnloadDLLResources, 0, 0);
}

void Signal_AbortDownload() {
  Log(L"Signal_AbortDownload");
  BroadcastNimbrelMessage(m_NB_Msg_AbortDownload, 0, 0);
  // Gives running programs a second to act on the abort message before the remaining ones are
  // terminated.
  Sleep(kAbortSettleMs);
  for (const ProcessValue& value : kAbortedProcesses) {
    if (std::optional<DWORD> pid = ReadOptionDword(value.valueName)) {
      // A stored process id can outlive its process and be reused by the system, so the expected
      // program name goes with it.
      TerminateProcessById(*pid, value.program);
    }
  }
  // A process terminated above can no longer announce its own end, so the finish is broadcast from
  // here, before the reload.
  BroadcastNimbrelMessage(m_NB_Msg_Update_Finished, 0, 0);
  // WPARAM is unsigned, so -1 travels as a value with all bits set.
  BroadcastNimbrelMessage(m_NB_Msg_ReloadWeatherData, static_cast<WPARAM>(-1), 0);
}
