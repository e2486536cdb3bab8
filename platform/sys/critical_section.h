// Re-entrant critical sections and interlocked counters.
#pragma once

#include <atomic>
#include <mutex>

#include "platform/types.h"

// A thread may enter again while it is inside, and must leave as many times as it entered.
struct CRITICAL_SECTION {
  std::recursive_mutex mutex;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

// The mutex is constructed and destroyed with the struct, so these have no work; the struct must
// be a constructed object, not raw memory.
inline void InitializeCriticalSection(CRITICAL_SECTION*) {}
inline void DeleteCriticalSection(CRITICAL_SECTION*) {}
inline void EnterCriticalSection(CRITICAL_SECTION* cs) { cs->mutex.lock(); }
inline void LeaveCriticalSection(CRITICAL_SECTION* cs) { cs->mutex.unlock(); }
inline BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs) { return cs->mutex.try_lock() ? TRUE : FALSE; }

// The counters are plain LONGs in the system's records; atomic_ref keeps them lock-free.
inline LONG InterlockedIncrement(LONG volatile* p) {
  return std::atomic_ref<LONG>(*const_cast<LONG*>(p)).fetch_add(1) + 1;
}
inline LONG InterlockedDecrement(LONG volatile* p) {
  return std::atomic_ref<LONG>(*const_cast<LONG*>(p)).fetch_sub(1) - 1;
}
inline LONG InterlockedExchange(LONG volatile* p, LONG v) {
  return std::atomic_ref<LONG>(*const_cast<LONG*>(p)).exchange(v);
}
// Returns the value before the addition, whereas InterlockedIncrement and InterlockedDecrement
// return the new one.
inline LONG InterlockedExchangeAdd(LONG volatile* p, LONG v) {
  return std::atomic_ref<LONG>(*const_cast<LONG*>(p)).fetch_add(v);
}
inline LONG InterlockedCompareExchange(LONG volatile* p, LONG exchange, LONG comparand) {
  // On a mismatch this stores the current value in comparand, so returning it gives the old value
  // either way: with 5 in *p and comparand 3, nothing is written and 5 comes back.
  std::atomic_ref<LONG>(*const_cast<LONG*>(p)).compare_exchange_strong(comparand, exchange);
  return comparand;
}
