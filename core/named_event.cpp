/*
 * Marks a running program by holding a named event, whose name lives as long as some process has a
 * handle open.
 */
#include "core/named_event.h"

#include <cwchar>

#include "platform/ipc/sync.h"

CNamedEvent::~CNamedEvent() {
  Close();
  delete[] m_name;
}

bool CNamedEvent::Create(const wchar_t* name) {
  if (m_event) return false;
  const wchar_t* text = name ? name : L"";
  const size_t length = std::wcslen(text);
  delete[] m_name;
  m_name = new wchar_t[length + 1];
  std::wmemcpy(m_name, text, length + 1);
  // CreateEventW reports an existing name only through the last error, so a stale code must not
  // remain.
  SetLastError(0);
  m_event.Reset(CreateEventW(nullptr, TRUE, TRUE, m_name));
  const DWORD error = GetLastError();
  m_existed = !m_event || error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED;
  return m_existed;
}

void CNamedEvent::Close() { m_event.Reset(); }

bool ProbeNamedEvent(const wchar_t* name) {
  CNamedEvent probe;
  const bool existed = probe.Create(name);
  probe.Close();
  return existed;
}
