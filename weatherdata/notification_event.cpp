/*
 * Keeps notices read from registry values in a fixed set of slots, picks the one to show and
 * deletes those that have run out. LoadNotificationEvents fills the slots through Parse and then
 * starts an expiry pass. A deletion first moves the event out of its slot, which leaves the slot
 * empty and makes the deleting call the sole owner; FinishDeletion then does the slow part and
 * frees it. The two functions that find the event to show delete expired ones first and choose
 * under a separate hold of the lock, so the choice tests expiry again.
 */
#include "weatherdata/notification_event.h"

#include <atomic>
#include <cwchar>
#include <tuple>
#include <vector>

#include "core/date_time.h"
#include "core/debug_log.h"
#include "core/registry_access.h"
#include "core/window_messages.h"
#include "platform/registry/registry.h"
#include "platform/registry/scoped_key.h"
#include "platform/sys/numbers.h"
#include "platform/sys/system_time.h"
#include "platform/sys/wformat.h"
#include "platform/win/shell.h"

CNotificationSlots g_events;
std::atomic<DWORD> g_NotificationOptions{kDefaultNotificationOptions};

// {2168A8A2-2BA4-4560-9ACC-39C3AF5B9EE3}
const CLSID kNimbrelNotificationClsid = {
    0x2168A8A2, 0x2BA4, 0x4560, {0x9A, 0xCC, 0x39, 0xC3, 0xAF, 0x5B, 0x9E, 0xE3}};

namespace {

constexpr DWORD kDeleteSettleMs = 100;
constexpr DWORD kEnumNameChars = 260;

// Never null, because SetShellNotificationRemover puts the platform call in place of null;
// FinishDeletion can therefore call it without a check.
std::atomic<ShellNotificationRemover> g_shellRemover{&SHNotificationRemove};

// Field order gives time order for the normalised times the notices carry.
auto Key(const SYSTEMTIME& t) {
  // wDayOfWeek stays out of the key: SetTime leaves it 0 while GetSystemTime fills it in, so
  // comparing it would spoil the order.
  return std::make_tuple(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
}
bool IsBefore(const SYSTEMTIME& a, const SYSTEMTIME& b) { return Key(a) < Key(b); }

// The six numbers run from year to second and are stored without a range check. Weekday and
// milliseconds stay 0, and a year of 0 is read elsewhere as no time at all.
void SetTime(SYSTEMTIME* t, const int f[6]) {
  *t = SYSTEMTIME{};
  t->wYear = static_cast<WORD>(f[0]);
  t->wMonth = static_cast<WORD>(f[1]);
  t->wDay = static_cast<WORD>(f[2]);
  t->wHour = static_cast<WORD>(f[3]);
  t->wMinute = static_cast<WORD>(f[4]);
  t->wSecond = static_cast<WORD>(f[5]);
}

void WriteOptions(DWORD value) {
  if (!RegWriteDword(kNotificationsKey, L"Options", value))
    RegCreateWriteDword(kNotificationsKey, L"Options", value);
}

// The comparison is strict: an event that expires at 12:00:00 is still alive at 12:00:00.000 and
// expired one millisecond later.
bool IsExpired(const CNotificationEvent& event, const SYSTEMTIME& now) {
  return event.expiryTime.wYear != 0 && IsBefore(event.expiryTime, now);
}

void CopyEvent(const CNotificationEvent& from, CNotificationEvent* to) { *to = from; }

using TakenEvent = std::unique_ptr<CNotificationEvent>;

// Empties the slot and hands out its event (null for an index outside the slots or an empty
// slot). Brief: the slots' lock is held only for this.
TakenEvent TakeSlot(CNotificationSlots& slots, int index) {
  // Moving the pointer out leaves null in the slot, so of two callers deleting the same index only
  // one gets the event and the other sees an empty slot.
  CNotificationEventsLock lock(slots);
  if (index < 0 || index >= kMaxNotificationEvents) return nullptr;
  return std::move(slots.slots[static_cast<size_t>(index)]);
}

struct ExpiredEvent {
  int index;
  TakenEvent event;
};

// Takes every expired event out of its slot, under the lock.
std::vector<ExpiredEvent> TakeExpired(CNotificationSlots& slots) {
  CNotificationEventsLock lock(slots);
  // One reading of the clock, made after the lock is obtained, judges all slots against the same
  // instant.
  SYSTEMTIME now{};
  GetSystemTime(&now);
  std::vector<ExpiredEvent> expired;
  for (int i = 0; i < kMaxNotificationEvents; ++i) {
    auto& slot = slots.slots[static_cast<size_t>(i)];
    if (slot && IsExpired(*slot, now)) expired.push_back({i, std::move(slot)});
  }
  return expired;
}

// The rest of a deletion, on an event already out of its slot: log, pauses, shell notification,
// registry value. Runs without the slots' lock, so that readers (the UI thread) do not wait out
// the pauses.
void FinishDeletion(TakenEvent event) {
  // These references point into the event and end with the Delete call below, which therefore has
  // to stay last.
  const SYSTEMTIME& t = event->eventTime;
  const SYSTEMTIME& x = event->expiryTime;
  Log(L"DeleteEventByIndex - Event Time %04d/%02d/%02d %02d:%02d - Expire Time %04d/%02d/%02d %02d:%02d - %s "
      L"- %s",
      t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, x.wYear, x.wMonth, x.wDay, x.wHour, x.wMinute,
      event->title.GetBuffer(), event->text.GetBuffer());
  Sleep(kDeleteSettleMs);

  if (g_NotificationOptions & kNotificationShellBit) {
    g_shellRemover.load()(&kNimbrelNotificationClsid, static_cast<DWORD>(event->id));
    Log(L"DeleteEventByIndex - called SHNotificationRemove");
    Sleep(kDeleteSettleMs);
  }
  // The value name is the id in decimal, so id 42 removes the value "42". If the value stayed, the
  // next LoadNotificationEvents would bring the notice back.
  if (event->id != 0) {
    wchar_t name[16];
    plat::Format(name, std::size(name), L"%d", event->id);
    RegDeleteValueHKCU(kNotificationEventsKey, name);
  }
  CNotificationEvent::Delete(event.release());
}

// ExpireEvents with the slots' lock already given up.
bool DeleteExpired() {
  // The events leave their slots in a single hold of the lock and are then finished one after
  // another. Each costs at least one pause, so three expired events keep the calling thread for
  // 300 ms or more.
  std::vector<ExpiredEvent> expired = TakeExpired(g_events);
  for (ExpiredEvent& e : expired) {
    Log(L"ExpireEvents - deleting %d", e.index);
    FinishDeletion(std::move(e.event));
  }
  return !expired.empty();
}

// GetEventToShow's choice among the events in the slots; caller holds the lock. Expired events
// are passed over (DeleteExpired removes them).
CNotificationEvent* PickEventToShow() {
  // Events with an expiry come first, whatever their event time, and the latest expiry wins. With
  // one event expiring at 10:00, one at 12:00 and one without expiry, the second is chosen at
  // 09:00. On equal times the lower slot wins, since only a strictly later time replaces the
  // candidate.
  SYSTEMTIME now{};
  GetSystemTime(&now);
  CNotificationEvent* candidate = nullptr;
  for (const auto& slot : g_events.slots) {
    CNotificationEvent* event = slot.get();
    if (!event || event->expiryTime.wYear == 0 || IsExpired(*event, now)) continue;
    if (!candidate || IsBefore(candidate->expiryTime, event->expiryTime)) candidate = event;
  }
  if (candidate) return candidate;
  // Reached only when no unexpired event carries an expiry time. Events dated in the future are
  // passed over until their time has come.
  for (const auto& slot : g_events.slots) {
    CNotificationEvent* event = slot.get();
    if (!event || event->eventTime.wYear == 0 || IsExpired(*event, now) || !IsBefore(event->eventTime, now))
      continue;
    if (!candidate || IsBefore(candidate->eventTime, event->eventTime)) candidate = event;
  }
  return candidate;
}

}  // namespace

void SetShellNotificationRemover(ShellNotificationRemover remover) {
  g_shellRemover.store(remover ? remover : &SHNotificationRemove);
}

// The fields are reset before anything is read, so a failed call leaves an event with its id and
// otherwise empty values, not a mix with earlier contents.
bool CNotificationEvent::Parse(int newId) {
  title = L"";
  text = L"";
  eventTime = SYSTEMTIME{};
  expiryTime = SYSTEMTIME{};
  a = 0;
  b = c = d = -1;
  kind = -1;
  id = newId;

  // Sixteen characters hold the longest int, "-2147483648", with its terminator.
  wchar_t name[16];
  plat::Format(name, std::size(name), L"%d", newId);
  wchar_t* value = nullptr;
  if (!RegReadString(HKEY_CURRENT_USER, kNotificationEventsKey, name, &value)) return false;

  int ev[6] = {}, ex[6] = {};
  int n[5] = {0, -1, -1, -1, -1};
  bool fits = false;
  // The longer form is tried first and must yield all 17 numbers. In the form without a kind, a
  // title starting with a letter stops the scan after 16, and the second pattern takes over.
  if (plat::ScanW(value, L"%04d%02d%02d%02d%02d%02d:%04d%02d%02d%02d%02d%02d:%d:%d:%d:%d:%d", &ev[0], &ev[1],
                  &ev[2], &ev[3], &ev[4], &ev[5], &ex[0], &ex[1], &ex[2], &ex[3], &ex[4], &ex[5], &n[0],
                  &n[1], &n[2], &n[3], &n[4]) == 17) {
    kind = n[0];
    a = n[1];
    b = n[2];
    c = n[3];
    d = n[4];
    fits = true;
  } else if (plat::ScanW(value, L"%04d%02d%02d%02d%02d%02d:%04d%02d%02d%02d%02d%02d:%d:%d:%d:%d", &ev[0],
                         &ev[1], &ev[2], &ev[3], &ev[4], &ev[5], &ex[0], &ex[1], &ex[2], &ex[3], &ex[4],
                         &ex[5], &n[1], &n[2], &n[3], &n[4]) == 16) {
    // The failed first scan has already put the value's first small number into n[0], so kind is
    // set directly; n[1] to n[4] are written afresh by the second scan.
    kind = -1;
    a = n[1];
    b = n[2];
    c = n[3];
    d = n[4];
    fits = true;
  }
  if (fits) {
    SetTime(&eventTime, ev);
    SetTime(&expiryTime, ex);
    // The title and text follow the seventh ':' (the last one when there are fewer).
    const wchar_t* rest = nullptr;
    // In the form with a kind, exactly seven colons precede the title. Counting stops there, so
    // further colons in the title or text are kept.
    int colons = 0;
    for (const wchar_t* p = value; *p && colons < 7; ++p) {
      if (*p == L':') {
        rest = p + 1;
        ++colons;
      }
    }
    if (rest) {
      // Only the first bar separates: "a|b|c" gives the title "a" and the text "b|c".
      const wchar_t* bar = std::wcschr(rest, L'|');
      if (bar) {
        title = CSharedString(rest, static_cast<int>(bar - rest));
        text = bar + 1;
      } else {
        text = rest;
      }
    }
  }
  delete[] value;
  // Also false when neither pattern fitted, because the text is then still empty from the reset.
  return !text.IsEmpty();
}

void CNotificationEvent::Delete(CNotificationEvent* event) { delete event; }

void LoadNotificationOptions() {
  DWORD value = 0;
  if (!RegReadDword(HKEY_CURRENT_USER, kNotificationsKey, L"Options", &value)) {
    value = kDefaultNotificationOptions;
    WriteOptions(value);
  }
  if (value & kNotificationShellBit) {
    value &= ~kNotificationShellBit;
    WriteOptions(value);
  }
  // Published only after the shell bit is cleared, so another thread testing the options does not
  // see that bit from this load.
  g_NotificationOptions = value;
}

void LoadNotificationEvents() {
  {
    // The inner block ends the lock before ExpireEvents runs; otherwise the pauses of the
    // deletions would happen while it is held.
    CNotificationEventsLock lock;
    for (auto& slot : g_events.slots) slot.reset();
    plat::ScopedKey key;
    // Without the key the function returns with all slots empty and skips the expiry pass, which
    // would find nothing.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kNotificationEventsKey, 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
      return;
    size_t next = 0;
    for (DWORD index = 0;; ++index) {
      wchar_t name[kEnumNameChars];
      // RegEnumValueW overwrites this with the length of the name, so it must be set to the buffer
      // size again on each turn.
      DWORD nameChars = kEnumNameChars;
      if (RegEnumValueW(key.Get(), index, name, &nameChars, nullptr, nullptr, nullptr, nullptr) !=
          ERROR_SUCCESS)
        break;
      const int id = static_cast<int>(plat::ParseLong(name));
      // Id 0 means "no registry value" to FinishDeletion, so a value whose name yields 0 takes no
      // slot.
      if (id == 0) continue;
      // Further notices have no slot: they stay in the registry for a later load.
      if (next >= g_events.slots.size()) break;
      auto event = std::make_unique<CNotificationEvent>();
      if (!event->Parse(id)) break;
      g_events.slots[next++] = std::move(event);
    }
  }
  ExpireEvents();
}

// The message goes out after the deletions are finished, so receivers find the slots and the
// registry already updated.
void ExpireEvents() {
  if (DeleteExpired()) BroadcastNimbrelMessage(m_NB_Msg_NotifyAlertsHaveBeenUpdated, 0, 0);
}

// A thread may enter its own critical section again, so the caller's hold does not block this one.
// The hold taken here ends on return; only the caller's keeps the pointer usable.
CNotificationEvent* GetEventToShow() {
  DeleteExpired();
  CNotificationEventsLock lock;
  return PickEventToShow();
}

bool CopyEventToShow(CNotificationEvent* out) {
  DeleteExpired();
  CNotificationEventsLock lock;
  const CNotificationEvent* event = PickEventToShow();
  // With a null out the result is false, though expired events have been deleted by then.
  if (!event || !out) return false;
  CopyEvent(*event, out);
  return true;
}

bool CopyEventById(int id, CNotificationEvent* out) {
  CNotificationEventsLock lock;
  for (const auto& slot : g_events.slots) {
    if (slot && slot->id == id && out) {
      CopyEvent(*slot, out);
      return true;
    }
  }
  return false;
}

bool DeleteEventByIndex(CNotificationSlots& slots, int index) {
  TakenEvent event = TakeSlot(slots, index);
  if (!event) return false;
  FinishDeletion(std::move(event));
  return true;
}

bool DeleteEventById(int id) {
  TakenEvent event;
  {
    // Search and removal share one hold of the lock, so no other thread can refill or empty the
    // slot between them.
    CNotificationEventsLock lock;
    for (auto& slot : g_events.slots) {
      if (slot && slot->id == id) {
        event = std::move(slot);
        break;
      }
    }
  }
  if (!event) return false;
  FinishDeletion(std::move(event));
  return true;
}

CSharedString GetEventCaption(const CNotificationEvent* event) {
  if (!event) return CSharedString();
  // An event without a time has year 0 and fails this test too, so its caption is the bare title.
  if (event->eventTime.wYear >= 2008 && event->kind != 7 && event->kind != 8) {
    wchar_t when[128] = {};
    FormatUtcDateTime(&event->eventTime, when, static_cast<int>(std::size(when)), 9);
    CSharedString caption;
    caption.Format(L"%s: %s", when, event->title.GetBuffer());
    return caption;
  }
  return event->title;
}

// The registry values remain, so a later LoadNotificationEvents can restore the events; pointers
// into the slots are dead after this.
void DestroyNotifications() {
  CNotificationEventsLock lock;
  for (auto& slot : g_events.slots) slot.reset();
}
