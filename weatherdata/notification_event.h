// Timed notices that other programs of the system leave in the registry, and the 20 slots
// (g_events) that the main program keeps them in.
//
// The UI thread and the data worker both load and read the slots: every operation below takes
// the slots' lock. An event pointer (GetEventToShow, a slot) is valid only while the caller holds
// that lock (CNotificationEventsLock); the Copy... functions hand out copies instead.
// A deletion takes the event out of its slot under the lock and does the rest (log, the 100 ms
// pauses, shell notification, registry value) after leaving it, so that a reader never waits out
// the pauses; a caller that itself holds the lock across a deletion keeps it through them.
#pragma once

#include <array>
#include <atomic>
#include <memory>

#include "core/auto_lock.h"
#include "core/shared_string.h"
#include "platform/sys/critical_section.h"
#include "platform/types.h"

inline constexpr const wchar_t* kNotificationsKey = L"SOFTWARE\\QORV\\Nimbrel\\Notifications";
inline constexpr const wchar_t* kNotificationEventsKey = L"SOFTWARE\\QORV\\Nimbrel\\Notifications\\Events";
constexpr int kMaxNotificationEvents = 20;
// Notices are left to the platform's shell notifications while this option bit is set.
constexpr DWORD kNotificationShellBit = 0x100;
constexpr DWORD kDefaultNotificationOptions = 0x1000E;

class CNotificationEvent {
 public:
  // Resets the fields, stores the id and reads the value named by the decimal id from the events
  // key, in one of the forms
  //   "YYYYMMDDhhmmss:YYYYMMDDhhmmss:kind:a:b:c:d:title|text"
  //   "YYYYMMDDhhmmss:YYYYMMDDhhmmss:a:b:c:d:title|text" (kind -1)
  // (event time, expiry time; without '|' the title is empty). True when the text is not empty.
  bool Parse(int id);
  // Frees an event that is not in a slot.
  static void Delete(CNotificationEvent* event);

  CSharedString title;
  CSharedString text;
  SYSTEMTIME eventTime{};   // UTC
  SYSTEMTIME expiryTime{};  // UTC; year 0: never expires
  int a = 0;
  int b = -1;
  int c = -1;
  int d = -1;
  int kind = -1;  // kinds 7 and 8 have no date in their caption
  int id = 0;     // the registry value name as a number; 0: none
};

struct CNotificationSlots {
  std::array<std::unique_ptr<CNotificationEvent>, kMaxNotificationEvents> slots;
  mutable CRITICAL_SECTION lock;
};

// Built empty during static initialisation; the events are freed at exit.
extern CNotificationSlots g_events;
// Re-read by the data worker while the UI thread tests it.
extern std::atomic<DWORD> g_NotificationOptions;

// Holds the slots' lock while it lives.
class CNotificationEventsLock : public CAutoLock {
 public:
  explicit CNotificationEventsLock(const CNotificationSlots& slots = g_events) : CAutoLock(&slots.lock) {}
};

// "Options" of the notifications key into g_NotificationOptions (missing: the default, written);
// the shell bit is cleared in memory and written back cleared.
void LoadNotificationOptions();
// Empties the slots and fills them from the events key, at most kMaxNotificationEvents; stops at
// the first value that does not parse. Then ExpireEvents.
void LoadNotificationEvents();
// Deletes the expired events (registry values too) and, when any was deleted, broadcasts
// "Nimbrel Notify Alert Updated".
void ExpireEvents();
// Deletes the expired events; returns the unexpired event with the latest expiry, else the most
// recent past event without one; null when none. Caller holds the lock for as long as it uses it.
CNotificationEvent* GetEventToShow();
// GetEventToShow into a copy; false (out untouched) when there is none.
bool CopyEventToShow(CNotificationEvent* out);
// A copy of the event in a slot with this id; false when none has it.
bool CopyEventById(int id, CNotificationEvent* out);
// Empties the slot, logs, removes the shell notification (shell bit set), deletes the registry
// value (id not 0) and frees the event. False for an index outside the slots or an empty slot.
bool DeleteEventByIndex(CNotificationSlots& slots, int index);
// DeleteEventByIndex of the slot holding this id (found and deleted under one lock); false when
// none holds it.
bool DeleteEventById(int id);
// "<event time>: <title>" for events dated 2008 or later whose kind is not 7 or 8; else the title;
// empty without an event.
CSharedString GetEventCaption(const CNotificationEvent* event);
// Frees every event of the slots (no registry change).
void DestroyNotifications();

// The shell's notification removal: the platform's SHNotificationRemove unless replaced (tests);
// null puts the platform's call back.
using ShellNotificationRemover = HRESULT (*)(const CLSID* clsid, DWORD id);
void SetShellNotificationRemover(ShellNotificationRemover remover);
// Class id of the notifications of this system.
extern const CLSID kNimbrelNotificationClsid;
