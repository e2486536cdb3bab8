// The recent earthquakes the updater has downloaded: g_earthquakes, loaded from the registry.
//
// The data worker reloads the list while the UI thread paints from it: every operation takes the
// list's lock, and readers go through CEarthquakeListReader (holds the lock for its lifetime) or
// CEarthquakeList::CopyAt. Elements handed out by a reader are valid only while it lives.
//
// Lock order: the location list's lock (g_csLocations) first, then the earthquake list's lock;
// never g_csLocations while holding this one. LoadCityIDs loads the quakes inside g_csLocations,
// and a view that shows locations and quakes together takes them in the same order.
#pragma once

#include <unordered_map>
#include <vector>

#include "core/auto_lock.h"
#include "platform/sys/critical_section.h"
#include "platform/types.h"
#include "weatherdata/earthquake.h"

// HKEY_CURRENT_USER key of the quake values "0000", "0001", ... and the download stamp.
inline constexpr const wchar_t* kEarthquakesKey = L"SOFTWARE\\QORV\\Nimbrel\\Earthquakes";
// The array grows by this many slots.
constexpr int kEarthquakeListStep = 10;
// Values "0000" to "9999" are read at most.
constexpr int kMaxEarthquakeValues = 10000;

class CEarthquakeList {
 public:
  CEarthquakeList() = default;
  virtual ~CEarthquakeList();
  CEarthquakeList(const CEarthquakeList&) = delete;
  CEarthquakeList& operator=(const CEarthquakeList&) = delete;

  // The factory: a new cleared element for a new slot (null when out of memory), and an array of
  // n null pointers (null when out of memory). The list owns and frees both (delete, delete[]).
  virtual CArrayElement* CreateElement();
  virtual CArrayElement** AllocPointers(int n);

  // An element in use that IsSame as the new one takes its fields: 0. Else the next slot takes
  // them while count + 1 stays below the capacity, growing the array by kEarthquakeListStep slots
  // first when it does not: 1. When growing fails, the last free slot is still used (1);
  // without one nothing is added (0).
  int AddOrUpdate(const CArrayElement& element);
  // Deletes every element of every slot and the array.
  void Clear();

  // Under the lock; a copy of element index (false, out untouched, when index is not in use).
  bool CopyAt(int index, CEarthquake* out) const;
  // Snapshots; stable only while a reader holds the lock.
  int GetCount() const;
  int GetCapacity() const;

  CRITICAL_SECTION* GetLock() const { return &m_lock; }

 private:
  friend class CEarthquakeListReader;
  // Caller holds the lock.
  const CEarthquake* At(int index) const;
  bool Grow();
  // The elements in use by the minute of their time, so that AddOrUpdate compares a new quake
  // only with those within a minute of it; empty (every element compared) while an element in
  // use is not a quake.
  void IndexElement(int index);
  void UnindexElement(int index);
  void DropIndex();

  CArrayElement** m_elements = nullptr;
  int m_count = 0;     // elements in use
  int m_capacity = 0;  // slots allocated, each holding an element
  bool m_indexed = true;
  std::unordered_map<long long, std::vector<int>> m_byMinute;
  std::vector<long long> m_minuteOf;  // the key of each element in use
  mutable CRITICAL_SECTION m_lock;
};

// Holds the list's lock while it lives; GetAt is null outside 0..count-1.
class CEarthquakeListReader {
 public:
  explicit CEarthquakeListReader(const CEarthquakeList& list);
  int GetCount() const { return m_list.m_count; }
  const CEarthquake* GetAt(int index) const { return m_list.At(index); }

 private:
  const CEarthquakeList& m_list;
  CAutoLock m_lock;
};

// The one list (InitEarthquakeList builds it during static initialisation; DestroyEarthquakeList
// empties it at exit).
extern CEarthquakeList g_earthquakes;
void DestroyEarthquakeList();

// Replaces the list's contents with the values "0000", "0001", ... of the earthquake key up to the
// first missing one. Readers see the old list or the new one, never a part. Always true.
bool LoadEarthquakes(CEarthquakeList& list = g_earthquakes);

// "EarthquakeDownloadTimeStamp" of the earthquake key (UTC); all zero when missing or unreadable.
// Returns out.
SYSTEMTIME* GetEarthquakeDownloadTimeStamp(SYSTEMTIME* out);
