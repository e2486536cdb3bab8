#include "weatherdata/earthquake_list.h"

#include <new>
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
    for (int i = 0; i < m_capacity; ++i) delete m_elements[i];
    delete[] m_elements;
  }
  m_elements = nullptr;
  m_count = 0;
  m_capacity = 0;
}

bool CEarthquakeList::Grow() {
  const int newCapacity = m_capacity + kEarthquakeListStep;
  CArrayElement** grown = AllocPointers(newCapacity);
  if (!grown) return false;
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

int CEarthquakeList::AddOrUpdate(const CArrayElement& element) {
  CAutoLock lock(m_lock);
  for (int i = 0; i < m_count; ++i) {
    if (m_elements[i]->IsSame(element)) {
      m_elements[i]->Assign(element);
      return 0;
    }
  }
  if (m_count + 1 >= m_capacity && !Grow()) {
    if (m_count >= m_capacity) return 0;  // not even the last slot is free
  }
  m_elements[m_count]->Assign(element);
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

CEarthquakeListReader::CEarthquakeListReader(const CEarthquakeList& list)
    : m_list(list), m_lock(list.GetLock()) {}

void DestroyEarthquakeList() { g_earthquakes.Clear(); }

bool LoadEarthquakes(CEarthquakeList& list) {
  // Read and parse outside the lock so that painting is not held up by the registry.
  std::vector<CEarthquake> quakes;
  plat::ScopedKey key;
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
    SYSTEMTIME parsed{};
    if (ParseDateTime(text, &parsed)) *out = parsed;
    delete[] text;
  }
  return out;
}
