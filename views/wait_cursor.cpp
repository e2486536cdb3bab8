/*
 * Swaps in the wait cursor and puts the replaced one back.
 */
#include "views/wait_cursor.h"

#include "platform/win/winuser.h"

void CWaitCursor::Show() {
  HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  // A second Show would otherwise keep the wait cursor itself as the previous one.
  if (!active) previousCursor = previous;
  active = true;
}

void CWaitCursor::Restore() {
  if (!active) return;
  SetCursor(previousCursor);
  active = false;
}
