/*
 * Leaves the section at most once, tracked by m_held; a null section is never entered or left.
 */
#include "core/auto_lock.h"

CAutoLock::CAutoLock(CRITICAL_SECTION* cs) : m_cs(cs), m_held(false) {
  if (m_cs) {
    EnterCriticalSection(m_cs);
    m_held = true;
  }
}

CAutoLock::~CAutoLock() { Unlock(); }

void CAutoLock::Unlock() {
  if (!m_held) return;
  m_held = false;
  LeaveCriticalSection(m_cs);
}
