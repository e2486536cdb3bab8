// A wait on one handle that keeps dispatching the calling thread's window messages.
#pragma once

#include <atomic>

#include "platform/types.h"

// Ends when the handle is signalled, the timeout passes, *stop is set, *run is cleared, or on
// WM_QUIT / "Nimbrel Shutdown Now" / "Nimbrel Abort Download" (consumed, set *stop).
// stop and run may be null.
void WindowsFriendlyMsgWait(std::atomic<bool>* stop, const std::atomic<bool>* run, HANDLE handle,
                            DWORD timeoutMs);
