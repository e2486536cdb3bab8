// The wait cursor around slow work (cache generation, building the main popup menu). Show keeps
// the cursor it replaced; the user puts it back with Restore when the work is done, and the
// guard's end puts it back too, so an exception never leaves the wait cursor showing. A local
// object of the UI thread, never on the heap.
#pragma once

#include "platform/types.h"

class CWaitCursor {
 public:
  CWaitCursor() = default;
  ~CWaitCursor() { Restore(); }
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;

  // The system's wait cursor (IDC_WAIT); the current one is kept.
  void Show();
  // The kept cursor back, once; nothing when not shown.
  void Restore();

  bool IsActive() const { return active; }

  HCURSOR previousCursor = nullptr;
  bool active = false;
};
