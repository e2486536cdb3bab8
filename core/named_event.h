// Named manual-reset event that marks a running program across processes.
#pragma once

#include "platform/sys/scoped.h"
#include "platform/types.h"

class CNamedEvent {
 public:
  CNamedEvent() = default;
  ~CNamedEvent();
  CNamedEvent(const CNamedEvent&) = delete;
  CNamedEvent& operator=(const CNamedEvent&) = delete;

  // True when the event already existed (another holder, or creation failed); false at once
  // when this object already holds an event.
  bool Create(const wchar_t* name);
  void Close();

  bool IsOpen() const { return static_cast<bool>(m_event); }
  bool Existed() const { return m_existed; }
  const wchar_t* Name() const { return m_name; }

 private:
  wchar_t* m_name = nullptr;
  plat::ScopedHandle m_event;
  bool m_existed = false;
};

// Create followed at once by Close: whether some program holds the event.
bool ProbeNamedEvent(const wchar_t* name);
