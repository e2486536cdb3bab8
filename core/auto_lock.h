// Scoped guard of a critical section: entered on construction, left by Unlock or at scope exit
// (also when an exception passes).
#pragma once

#include "platform/sys/critical_section.h"

class CAutoLock {
 public:
  explicit CAutoLock(CRITICAL_SECTION* cs);
  explicit CAutoLock(CRITICAL_SECTION& cs) : CAutoLock(&cs) {}
  ~CAutoLock();
  CAutoLock(const CAutoLock&) = delete;
  CAutoLock& operator=(const CAutoLock&) = delete;

  // Leaves the section when still held; later calls and the destructor do nothing.
  void Unlock();
  bool IsHeld() const { return m_held; }

 private:
  CRITICAL_SECTION* m_cs;
  bool m_held;
};
