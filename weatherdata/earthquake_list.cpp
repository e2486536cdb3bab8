/*
 * Keeps downloaded earthquakes in a growing array of preallocated elements and merges reports of
 * the same quake. LoadEarthquakes parses the registry values into a local vector, then refills the
 * list through AddOrUpdate under one lock. AddOrUpdate finds an earlier report through an index
 * keyed by minute, and falls back to a full scan once DropIndex has run. The index only saves
 * comparisons: both ways give the same result.
 */
#include "weatherdata/earthquake_list.h"

#include <algorithm>
#include <new>
#include <typeinfo>
#include <vector>

#include "core/date_time.h"
#include "core/registry_access.h"
#include "platform/registry/registry.h"
#include "platform/registry/scoped_key.h"
#include "platform/sys/wformat.h"

CEarthquakeList g_earthquakes;

CEarthquakeList::~CEarthquakeList() { Clear(); }

CArrayElement* CEarthquakeList::CreateElement() { return new (std::nothrow) CEarthquake(); }

CArrayElement** CEarthquakeList::AllocPointers(int n) {
  if (n <= 0) return nullptr;
  return new (std::nothrow) CArrayElement*[static_cast<size_t>(n)]();
}

void CEarthquakeList::Clear() {
  CAutoLock lock(m_lock);
  if (m_elements) {
    // Spare slots beyond m_count hold elements too, so the loop covers the whole capacity.
    for (int i = 0; i < m_capacity; ++i) delete m_elements[i];
    delete[] m_elements;
  }
  m_elements = nullptr;
  m_count = 0;
  m_capacity = 0;
  m_byMinute.clear();
  m_minuteOf.clear();
  // An empty list can be indexed again, even after DropIndex.
  m_indexed = true;
}

bool CEarthquakeList::Grow() {
  const int newCapacity = m_capacity + kEarthquakeListStep;
  CArrayElement** grown = AllocPointers(newCapacity);
  if (!grown) return false;
  // The new slots are filled before the old pointers are copied, so a failure leaves the current
  // array untouched.
  for (int i = m_capacity; i < newCapacity; ++i) {
    grown[i] = CreateElement();
    if (grown[i]) continue;
    // Every slot must hold an element: give up on the whole step.
    for (int k = m_capacity; k < i; ++k) delete grown[k];
    delete[] grown;
    return false;
  }
  for (int i = 0; i < m_capacity; ++i) grown[i] = m_elements[i];
  delete[] m_elements;
  m_elements = grown;
  m_capacity = newCapacity;
  return true;
}

namespace {

// The minute of a time as IsSame measures it (MinutesBetween is the difference of these totals):
// two quakes less than a minute apart are in the same or neighbouring minutes.
long long MinuteOf(const SYSTEMTIME& time) {
  // The third initialiser is the day of the week; the fourth is the day of the month.
  static const SYSTEMTIME kOrigin{2005, 1, 0, 1, 0, 0, 0, 0};
  const long long seconds = static_cast<long long>(DaysBetween(&time, &kOrigin)) * 86400 +
                            time.wHour * 3600LL + time.wMinute * 60LL + time.wSecond;
  // Rounds down for times before the origin too: -1 and -60 seconds give minute -1, and -61 gives
  // -2. Plain division would put -59 to 59 into minute 0.
  return seconds >= 0 ? seconds / 60 : -((-seconds + 59) / 60);
}

}  // namespace

void CEarthquakeList::IndexElement(int index) {
  if (!m_indexed) return;
  const CArrayElement& element = *m_elements[index];
  // The exact type is required, because a derived class could override IsSame with a rule that the
  // minute buckets do not fit.
  if (typeid(element) != typeid(CEarthquake)) {
    DropIndex();
    return;
  }
  try {
    const long long minute = MinuteOf(static_cast<const CEarthquake&>(element).time);
    if (m_minuteOf.size() <= static_cast<size_t>(index)) m_minuteOf.resize(static_cast<size_t>(index) + 1);
    // Remembering the key lets UnindexElement find the bucket without reading the element's time.
    m_minuteOf[static_cast<size_t>(index)] = minute;
    m_byMinute[minute].push_back(index);
  } catch (const std::bad_alloc&) {
    // Running out of memory here costs speed, not data: later calls compare every element.
    DropIndex();
  }
}

void CEarthquakeList::UnindexElement(int index) {
  if (!m_indexed) return;
  const auto bucket = m_byMinute.find(m_minuteOf[static_cast<size_t>(index)]);
  if (bucket == m_byMinute.end()) return;
  std::vector<int>& indices = bucket->second;
  indices.erase(std::remove(indices.begin(), indices.end(), index), indices.end());
  if (indices.empty()) m_byMinute.erase(bucket);
}

void CEarthquakeList::DropIndex() {
  m_indexed = false;
  m_byMinute.clear();
  m_minuteOf.clear();
}

int CEarthquakeList::AddOrUpdate(const CArrayElement& element) {
  CAutoLock lock(m_lock);
  int same = -1;
  if (!m_indexed) {
    for (int i = 0; i < m_count && same < 0; ++i)
      if (m_elements[i]->IsSame(element)) same = i;
  } else if (const auto* quake = dynamic_cast<const CEarthquake*>(&element)) {
    // The first element that IsSame wins, as in a scan from the start.
    const long long minute = MinuteOf(quake->time);
    // Reports 31 seconds apart can lie in different minutes, such as 12:00:59 and 12:01:30, so
    // both neighbouring buckets are searched.
    for (long long key = minute - 1; key <= minute + 1; ++key) {
      const auto bucket = m_byMinute.find(key);
      if (bucket == m_byMinute.end()) continue;
      // An updated element is appended to its bucket again, so indices there need not ascend and
      // the smallest match must be picked explicitly.
      for (const int i : bucket->second)
        if ((same < 0 || i < same) && m_elements[i]->IsSame(element)) same = i;
    }
  }
  if (same >= 0) {
    // Must run before IndexElement overwrites the remembered key, or the old bucket would keep a
    // stale index.
    UnindexElement(same);
    m_elements[same]->Assign(element);
    IndexElement(same);
    return 0;
  }
  // With 10 slots, the tenth element (count 9) already triggers growth to 20. If that fails, slot
  // 9 is still used; the next new quake is then refused unless growing succeeds.
  if (m_count + 1 >= m_capacity && !Grow()) {
    if (m_count >= m_capacity) return 0;  // not even the last slot is free
  }
  m_elements[m_count]->Assign(element);
  IndexElement(m_count);
  ++m_count;
  return 1;
}

const CEarthquake* CEarthquakeList::At(int index) const {
  if (index < 0 || index >= m_count) return nullptr;
  return dynamic_cast<const CEarthquake*>(m_elements[index]);
}

bool CEarthquakeList::CopyAt(int index, CEarthquake* out) const {
  CAutoLock lock(m_lock);
  const CEarthquake* quake = At(index);
  if (!quake || !out) return false;
  out->Assign(*quake);
  return true;
}

int CEarthquakeList::GetCount() const {
  CAutoLock lock(m_lock);
  return m_count;
}

int CEarthquakeList::GetCapacity() const {
  CAutoLock lock(m_lock);
  return m_capacity;
}

// The lock is a member, so it is released when the reader is destroyed.
CEarthquakeListReader::CEarthquakeListReader(const CEarthquakeList& list)
    : m_list(list), m_lock(list.GetLock()) {}

void DestroyEarthquakeList() { g_earthquakes.Clear(); }

bool LoadEarthquakes(CEarthquakeList& list) {
  // Read and parse outside the lock so that painting is not held up by the registry.
  std::vector<CEarthquake> quakes;
  plat::ScopedKey key;
  // If the key cannot be opened, the vector stays empty and the list ends up empty.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kEarthquakesKey, 0, KEY_READ, key.Receive()) == ERROR_SUCCESS) {
    for (int n = 0; n < kMaxEarthquakeValues; ++n) {
      wchar_t name[16];
      plat::Format(name, std::size(name), L"%04d", n);
      wchar_t* text = nullptr;
      if (!RegReadStringFromKey(key.Get(), HKEY_CURRENT_USER, kEarthquakesKey, name, &text)) break;
      quakes.emplace_back();
      quakes.back().Parse(text);
      delete[] text;
    }
  }
  // Held across Clear and all the adds, so no reader sees a half-filled list. Those methods take
  // the same lock again, which a critical section allows on one thread.
  CAutoLock lock(list.GetLock());
  list.Clear();
  for (const CEarthquake& quake : quakes) list.AddOrUpdate(quake);
  return true;
}

SYSTEMTIME* GetEarthquakeDownloadTimeStamp(SYSTEMTIME* out) {
  if (!out) return out;
  *out = SYSTEMTIME{};
  wchar_t* text = nullptr;
  if (RegReadString(HKEY_CURRENT_USER, kEarthquakesKey, L"EarthquakeDownloadTimeStamp", &text)) {
    // Parsing into a local keeps a failed parse from leaving partial fields in the result.
    SYSTEMTIME parsed{};
    if (ParseDateTime(text, &parsed)) *out = parsed;
    delete[] text;
  }
  return out;
}
