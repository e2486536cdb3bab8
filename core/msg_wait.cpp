/*
 * Blocks the calling thread until a handle, a timeout or a stop condition ends the wait, and
 * dispatches window messages meanwhile. WindowsFriendlyMsgWait checks flags and time, sleeps, and
 * lets PumpMessages empty the queue when a message woke it. It returns no reason, so callers must
 * look at the handle or the flags themselves.
 */
#include "core/msg_wait.h"

#include <atomic>

#include "core/debug_log.h"
#include "core/window_messages.h"
#include "platform/ipc/message.h"
#include "platform/sys/system_time.h"

namespace {

constexpr DWORD kWakeMask = QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON | QS_POSTMESSAGE | QS_TIMER | QS_PAINT;

UINT Id(const UINT& id) { return std::atomic_ref<UINT>(const_cast<UINT&>(id)).load(); }

bool FlagsEnd(const std::atomic<bool>* stop, const std::atomic<bool>* run) {
  return (stop != nullptr && stop->load()) || (run != nullptr && !run->load());
}

// Takes every waiting message; true when one of them ends the wait (it is not dispatched).
bool PumpMessages(std::atomic<bool>* stop) {
  MSG msg{};
  // The queue is emptied completely because MsgWaitForMultipleObjects wakes for newly arrived
  // input, not for messages an earlier peek left behind.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      Log(L"WindowsFriendlyMsgWait::WM_QUIT message received");
      if (stop != nullptr) stop->store(true);
      return true;
    }
    const UINT shutdown = Id(m_NB_Msg_ShutdownNow);
    const UINT abort = Id(m_NB_Msg_AbortDownload);
    // An id of 0 is not registered yet; without the test a WM_NULL message, also 0, would end the
    // wait.
    if ((shutdown != 0 && msg.message == shutdown) || (abort != 0 && msg.message == abort)) {
      Log(L"WindowsFriendlyMsgWait::m_NB_Msg_ShutdownNow or m_NB_Msg_AbortDownload message received");
      if (stop != nullptr) stop->store(true);
      return true;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return false;
}

}  // namespace

void WindowsFriendlyMsgWait(std::atomic<bool>* stop, const std::atomic<bool>* run, HANDLE handle,
                            DWORD timeoutMs) {
  const DWORD count = handle != nullptr ? 1 : 0;
  DWORD start = GetTickCount();
  for (;;) {
    if (FlagsEnd(stop, run)) return;
    DWORD now = GetTickCount();
    if (now < start) start = now;  // the tick count went back: measure from here
    const DWORD elapsed = now - start;
    if (timeoutMs != INFINITE && elapsed >= timeoutMs) return;
    // A message after 1200 ms of a 5000 ms timeout leaves 3800 ms for the next sleep, so traffic
    // does not extend the wait.
    const DWORD remaining = timeoutMs == INFINITE ? INFINITE : timeoutMs - elapsed;
    const DWORD result =
        MsgWaitForMultipleObjects(count, count ? &handle : nullptr, FALSE, remaining, kWakeMask);
    if (FlagsEnd(stop, run)) return;
    if (result == WAIT_TIMEOUT) continue;
    // Messages report the index after the last handle: WAIT_OBJECT_0 + 1 with a handle,
    // WAIT_OBJECT_0 without one.
    if (result == WAIT_OBJECT_0 + count) {
      if (PumpMessages(stop)) return;
      continue;
    }
    // The handle, an abandoned wait or a failure.
    return;
  }
}
